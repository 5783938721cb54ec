// Diskette images in a drive: what the drive reports of them, reading their
// files, the write protection, and damaged images (each a small change to a
// sound image the test lays out byte by byte) refused whole.
#include "api_helpers.h"
#include "control/diskette_image.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

namespace zel::test {
namespace {

// A diskette image of the 1.44 MB or the 1.2 MB layout (1 sector a
// cluster, 224 root entries), holding:
//
//   label "TEST DISK", serial 0x12345678
//   READ.ME    600 bytes, clusters 2 and 3
//   SUB\       folder, cluster 4: ".", "..", DATA.BIN (10 bytes, cluster 5)
//   EMPTY.TXT  0 bytes, no cluster
struct Fat12 {
    // Sectors per track and sectors per FAT. They depend on the layout, 18 and 9 for the large one
    // or 15 and 7 for the small one, and root() and cluster() derive their offsets from spf.
    uint16_t spt, spf;
    uint32_t sectors;
    // Declared after sectors because its initialiser uses that count: members are initialised in
    // declaration order, so moving it up would size the string from an unset value.
    std::string img;

    // Builds the image in place over zero bytes: first the boot sector, then the FAT entries
    // together with the directory entries and data they describe. A byte not set here stays 0,
    // which the FAT reads as a free cluster and a directory as the end of its entries.
    explicit Fat12(bool large = true)
        : spt(large ? 18 : 15), spf(large ? 9 : 7), sectors(large ? 2880 : 2400), img(sectors * 512, '\0') {
        put16(11, 512);
        img[13] = 1;
        put16(14, 1);
        img[16] = 2;
        put16(17, 224);
        // Both totals, 2880 and 2400, fit the 16-bit count, so the 32-bit count at offset 32 can
        // stay 0.
        put16(19, static_cast<uint16_t>(sectors));
        img[21] = static_cast<char>(large ? 0xF0 : 0xF9);
        put16(22, spf);
        put16(24, spt);
        put16(26, 2);
        img[38] = 0x29;
        put32(39, 0x12345678);
        // Eleven bytes padded with blanks and without a terminator, as the boot sector stores a
        // label. The same text goes into the root entry written below.
        std::memcpy(&img[43], "TEST DISK  ", 11);
        img[510] = 0x55;
        img[511] = static_cast<char>(0xAA);
        // Entry 0 repeats the media byte under 0xF. The cast to an unsigned byte matters: where
        // char is signed, 0xF0 would widen to a negative value and spill into entry 1.
        fat(0, 0xF00 | static_cast<uint8_t>(img[21]));
        fat(1, 0xFFF);
        entry(root(0), "TEST DISK  ", 0x08, 0, 0);
        // Blanks pad the name to 8 and the extension to 3 characters, so this is READ.ME. Its 600
        // bytes need two clusters, chained 2 to 3 by the next two FAT entries.
        entry(root(1), "READ    ME ", 0x20, 2, 600);
        fat(2, 3);
        fat(3, 0xFFF);
        std::memset(&img[cluster(2)], 'r', 512);
        // The second cluster holds the remaining 600 - 512 = 88 bytes. The different letter shows
        // whether the clusters are read in chain order.
        std::memset(&img[cluster(3)], 'R', 88);
        // A folder's entry carries size 0; its extent follows from its cluster chain alone.
        entry(root(2), "SUB        ", 0x10, 4, 0);
        fat(4, 0xFFF);
        entry(cluster(4), ".          ", 0x10, 4, 0);
        // First cluster 0 stands for the root folder, which has no cluster number of its own.
        entry(cluster(4) + 32, "..         ", 0x10, 0, 0);
        entry(cluster(4) + 64, "DATA    BIN", 0x20, 5, 10);
        fat(5, 0xFFF);
        std::memcpy(&img[cluster(5)], "0123456789", 10);
        // An empty file owns no cluster, so its first cluster is 0 and no FAT entry is set for it.
        entry(root(3), "EMPTY   TXT", 0x20, 0, 0);
    }
    // Stores the low byte first, the byte order of FAT structures, whatever the order of the host:
    // 0x1234 becomes 34 12. The caller keeps at + 1 inside the image.
    void put16(size_t at, uint16_t v) {
        img[at] = static_cast<char>(v & 0xFF);
        img[at + 1] = static_cast<char>(v >> 8);
    }
    // Writes the low half before the high half, so 0x12345678 is stored as 78 56 34 12.
    void put32(size_t at, uint32_t v) {
        put16(at, static_cast<uint16_t>(v));
        put16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    // Sets FAT entry c in both FATs.
    void fat(uint32_t c, uint32_t v) {
        for (size_t f = 0; f < 2; ++f) {
            // Entries are 12 bits wide, so entry c begins at byte c * 3 / 2 of its FAT. Entry 3 of
            // the first FAT, for example, lies at 512 + 3 + 1 = 516.
            size_t at = 512 + f * spf * 512 + c + c / 2;
            uint16_t pair =
                static_cast<uint16_t>(static_cast<uint8_t>(img[at]) | static_cast<uint8_t>(img[at + 1]) << 8);
            // Two neighbouring entries share a byte, so the neighbour's four bits are kept. An odd
            // entry takes the upper 12 bits of the pair and an even one the lower 12: entries 2 =
            // 0x003 and 3 = 0xFFF give the bytes 03 F0 FF.
            pair = (c & 1) ? static_cast<uint16_t>((pair & 0x000F) | v << 4)
                           : static_cast<uint16_t>((pair & 0xF000) | v);
            put16(at, pair);
        }
    }
    // The root folder follows the boot sector and the two FATs. In the large layout it starts at
    // (1 + 18) * 512 = 9728, and slot i lies i * 32 bytes further on.
    size_t root(int i) const { return (1 + 2 * spf) * 512 + static_cast<size_t>(i) * 32; }
    // The 224 root entries of 32 bytes fill 14 sectors, and cluster numbers begin at 2. Cluster 2
    // is therefore sector 33 in the large layout and sector 29 in the small one. A c below 2 has
    // no place here.
    size_t cluster(uint32_t c) const { return (1 + 2 * spf + 14 + (c - 2)) * 512; }
    // Fills one 32-byte directory slot. The name must have at least 11 characters, already split
    // and padded, since 11 bytes are copied without a length check. The damage cases patch the
    // fields at +26 (first cluster) and +28 (size) afterwards.
    void entry(size_t at, const char* name11, uint8_t attr, uint16_t first, uint32_t size) {
        std::memcpy(&img[at], name11, 11);
        img[at + 11] = static_cast<char>(attr);
        put16(at + 22, 0x6000);                     // 12:00
        put16(at + 24, (46 << 9) | (3 << 5) | 15);  // 2026-03-15
        put16(at + 26, first);
        put32(at + 28, size);
    }
    // Offsets of the entries (in the root, in SUB).
    static constexpr int README = 1, SUB = 2, EMPTY = 3;
    // DATA.BIN is the third slot of SUB, behind the two dot entries of 32 bytes.
    size_t dataEntry() const { return cluster(4) + 64; }
};

// The stream is a temporary, so it is flushed and closed before the function returns and a drive
// can read the full contents straight away. An existing file is replaced.
void spitFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads through stream buffer iterators, which skip no white space, so binary contents come back
// byte for byte. A file that cannot be opened gives an empty string.
std::string slurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Applies one damage at a time to a fresh sound image and expects parse() to refuse it for that
// reason, not merely to fail.
TEST(DisketteImageDamage, EachDamageIsRefusedWithItsMessage) {
    const struct {
        const char* what;
        // Changes the image in place. Apart from the damage meant, the rest has to stay sound, or
        // an earlier check could answer with another message.
        std::function<void(Fat12&)> damage;
        // A part of the expected message. Where a file is named, the text also proves that the
        // right entry was blamed: two files on one cluster are reported at DATA.BIN, the later
        // one, because READ.ME already holds cluster 3.
        const char* says;
    } cases[] = {
        {"a sector short", [](Fat12& f) { f.img.resize(f.img.size() - 512); }, "but its boot sector describes"},
        {"too small for a boot sector", [](Fat12& f) { f.img.resize(100); }, "too small"},
        {"empty", [](Fat12& f) { f.img.clear(); }, "too small"},
        {"no boot signature", [](Fat12& f) { f.img[510] = 0; }, "boot sector is not a diskette's"},
        {"three sectors a cluster", [](Fat12& f) { f.img[13] = 3; }, "boot sector is not a diskette's"},
        {"no FAT", [](Fat12& f) { f.put16(22, 0); }, "boot sector is not a diskette's"},
        {"FATs past the end", [](Fat12& f) { f.put16(22, 3000); }, "leaves no room for data"},
        {"more clusters than FAT12 numbers",
         [](Fat12& f) {
             // A 16-bit count of 0 sends the reader to the 32-bit count at offset 32.
             f.put16(19, 0);
             // 9000 sectors leave 9000 - 33 = 8967 clusters, beyond the 4084 that FAT12 can
             // number.
             f.put32(32, 9000);
             // The image grows with the count; otherwise the check of its length against the boot
             // sector could refuse it first.
             f.img.resize(9000 * 512);
         },
         "no FAT12 diskette"},
        {"a FAT too small for its clusters", [](Fat12& f) { f.put16(22, 1); }, "FAT is too small"},
        {"a chain that loops", [](Fat12& f) { f.fat(3, 2); }, "READ.ME: its cluster chain loops"},
        {"a chain that leaves the disk", [](Fat12& f) { f.fat(2, 0xF00); },
         "READ.ME: its cluster chain leaves the disk"},
        {"an entry that points outside", [](Fat12& f) { f.put16(f.root(Fat12::README) + 26, 4000); },
         "READ.ME: its cluster chain leaves the disk"},
        {"an entry that points at a reserved cluster", [](Fat12& f) { f.put16(f.root(Fat12::README) + 26, 1); },
         "leaves the disk"},
        {"a chain into a free cluster", [](Fat12& f) { f.fat(2, 40); }, "runs into a free cluster"},
        {"a bad cluster in a chain", [](Fat12& f) { f.fat(2, 0xFF7); }, "holds a bad cluster"},
        {"a size its chain does not have", [](Fat12& f) { f.put32(f.root(Fat12::README) + 28, 5000); },
         "does not match its size"},
        {"a size beyond the disk", [](Fat12& f) { f.put32(f.root(Fat12::README) + 28, 0xFFFFFFFF); },
         "larger than the diskette"},
        {"two files on one cluster", [](Fat12& f) { f.put16(f.dataEntry() + 26, 3); },
         "SUB\\DATA.BIN: its cluster chain loops or crosses"},
        {"a folder inside itself", [](Fat12& f) { f.entry(f.cluster(4) + 96, "AGAIN      ", 0x10, 4, 0); },
         "SUB\\AGAIN: its cluster chain loops"},
        {"a folder without clusters", [](Fat12& f) { f.put16(f.root(Fat12::SUB) + 26, 0); }, "no clusters"},
        {"an empty file with clusters", [](Fat12& f) { f.put16(f.root(Fat12::EMPTY) + 26, 9); },
         "empty file has clusters"},
        {"a name that leads up", [](Fat12& f) { std::memcpy(&f.img[f.root(Fat12::EMPTY)], "..         ", 11); },
         "a name no file can have"},
        {"a name with a slash", [](Fat12& f) { std::memcpy(&f.img[f.root(Fat12::EMPTY)], "A/B     TXT", 11); },
         "a name no file can have"},
        {"a name twice", [](Fat12& f) { std::memcpy(&f.img[f.root(Fat12::EMPTY)], "READ    ME ", 11); },
         "READ.ME: the name is in its folder twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so damages do not add up.
        Fat12 f;
        c.damage(f);
        diskimage::Volume v;
        std::string error;
        EXPECT_FALSE(diskimage::parse(f.img, v, error));
        // The whole message is printed on a mismatch, which shows which check answered instead.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// The undamaged counterpart of the damage cases: without it, a parser that refused everything
// would pass them all.
TEST(DisketteImage, ASoundImageReadsWhole) {
    Fat12 f;
    diskimage::Volume v;
    std::string error;
    ASSERT_TRUE(diskimage::parse(f.img, v, error)) << error;
    EXPECT_EQ(v.label, "TEST DISK");
    EXPECT_EQ(v.serial, 0x12345678u);
    EXPECT_EQ(v.bpb.sectorsPerTrack, 18);
    // 2880 sectors less the boot sector, 18 FAT sectors and 14 root sectors leave 2847 clusters of
    // one sector.
    EXPECT_EQ(v.dataBytes, 2847u * 512);
    // Clusters 2 to 5 are taken: two by READ.ME, one by SUB and one by DATA.BIN.
    EXPECT_EQ(v.freeBytes, (2847u - 4) * 512);
    // The root holds four entries on the disk, but the volume label is not listed as a file.
    ASSERT_EQ(v.root.size(), 3u);
    EXPECT_EQ(v.root[0].name, "READ.ME");
    EXPECT_EQ(v.root[0].bytes, 600u);
    EXPECT_TRUE(v.root[1].folder);
    // The entries "." and ".." are left out of the children. Keeping them would lead a walk of the
    // tree round in circles.
    ASSERT_EQ(v.root[1].children.size(), 1u);
    EXPECT_EQ(v.root[1].children[0].name, "DATA.BIN");
    EXPECT_EQ(v.root[2].name, "EMPTY.TXT");
}

// Puts images into drive A of a test machine, so that the tests below go through the Dos calls
// instead of calling the parser.
class ImageInDrive : public testing::Test {
protected:
    // Declared before image, whose initialiser asks it for the folder.
    TestMachine m;
    std::string image = m.folder() + "/DISK.img";
    // Writes the image first and then points the first drive at it and saves the configuration, so
    // the drive does not refer to a file that is still to come. The file is a copy: later changes
    // to f reach the drive only when written out again.
    void Insert(const Fat12& f) {
        spitFile(image, f.img);
        m.config().drives[0].diskette = image;
        m.save();
    }
};

TEST_F(ImageInDrive, ReadsLikeAFolderDisketteWithItsOwnLabelGeometryAndFreeSpace) {
    // The second round writes the small image over the large one under the same path, so it also
    // needs the drive to drop what it knew of the first.
    for (bool large : {true, false}) {
        SCOPED_TRACE(large ? "1.44 MB" : "1.2 MB");
        Fat12 f(large);
        Insert(f);
        FSINFO info{};
        // Drives are numbered from 1 for A in this call.
        ASSERT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &info, sizeof info), 0u);
        EXPECT_EQ(std::string(info.vol.szVolLabel, info.vol.cch), "TEST DISK");
        ULONG serial = info.ulVSN;
        EXPECT_EQ(serial, 0x12345678u);
        FSALLOCATE a{};
        ASSERT_EQ(DosQueryFSInfo(1, FSIL_ALLOC, &a, sizeof a), 0u);
        // Data sectors of the two layouts: 2880 - 33 and 2400 - 29.
        uint64_t data = large ? 2847 : 2371;
        // Compares the product of the three figures, so the test does not care how the capacity is
        // divided into units.
        EXPECT_EQ(uint64_t{a.cUnit} * a.cSectorUnit * a.cbSector, data * 512);
        EXPECT_EQ(uint64_t{a.cUnitAvail} * a.cSectorUnit * a.cbSector, (data - 4) * 512);

        HFILE dev = 0;
        ULONG action = 0;
        // Opens the drive itself and not a file on it, which the device request below needs.
        ASSERT_EQ(DosOpen("A:", &dev, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_FLAGS_DASD | OPEN_SHARE_DENYNONE, nullptr),
                  0u);
        BIOSPARAMETERBLOCK b{};
        BYTE params[4] = {};
        ULONG plen = 4, dlen = sizeof b;
        ASSERT_EQ(DosDevIOCtl(dev, IOCTL_DISK, DSK_GETDEVICEPARAMS, params, 4, &plen, &b, sizeof b, &dlen), 0u);
        DosClose(dev);
        // The block is packed: its fields are compared by value.
        USHORT sectorsPerTrack = b.usSectorsPerTrack, sectors = b.cSectors, cylinders = b.cCylinders;
        EXPECT_EQ(sectorsPerTrack, large ? 18 : 15);
        EXPECT_EQ(sectors, large ? 2880 : 2400);
        // Both layouts have 80 cylinders with two heads: 2880 / (18 * 2) and 2400 / (15 * 2).
        EXPECT_EQ(cylinders, 80);

        // Lower case in the path must still find the upper-case names of the image.
        EXPECT_EQ(fileText("a:\\sub\\data.bin"), "0123456789");
        // Covers a chain of two clusters and the cut at 600 bytes; the unused rest of cluster 3
        // must not show up.
        EXPECT_EQ(fileText("A:\\Read.Me"), std::string(512, 'r') + std::string(88, 'R'));
        APIRET rc = 0;
        EXPECT_EQ(fileText("A:\\EMPTY.TXT", &rc), "");
        // The return code tells an empty file from one that could not be read, as both give an
        // empty text.
        EXPECT_EQ(rc, 0u);
        fileText("A:\\.zel-label", &rc);  // the label file stays invisible
        EXPECT_NE(rc, 0u);
        FILESTATUS3 st{};
        ASSERT_EQ(DosQueryPathInfo("A:\\SUB", FIL_STANDARD, &st, sizeof st), 0u);
        EXPECT_TRUE(st.attrFile & FILE_DIRECTORY);
    }
}

TEST_F(ImageInDrive, EveryChangeFailsWriteProtectedAndTheImageStaysAsItWas) {
    Fat12 f;
    Insert(f);
    // The source of the copy case below has to exist, so that the copy fails for its target and
    // not for a missing file.
    ASSERT_EQ(putFile("D:\\X.TXT", "x"), 0u);
    // Drops what the setup may have logged, because the hard errors are counted further down.
    m.clearTranscript();
    // Shared by the open cases. They are all expected to fail, so there is no handle to close.
    HFILE h = 0;
    const struct {
        const char* what;
        std::function<APIRET()> change;
    } cases[] = {
        {"open for writing", [&] { return openFile("A:\\READ.ME", h, OPEN_EXISTING, READWRITE); }},
        {"replace", [&] { return openFile("A:\\READ.ME", h, REPLACE_OR_CREATE, READ); }},
        {"create", [&] { return openFile("A:\\NEW.TXT", h, OPEN_OR_CREATE, READWRITE); }},
        {"delete", [] { return DosDelete("A:\\READ.ME"); }},
        {"make a folder", [] { return DosCreateDir("A:\\NEWDIR", nullptr); }},
        {"remove a folder", [] { return DosDeleteDir("A:\\SUB"); }},
        {"rename", [] { return DosMove("A:\\READ.ME", "A:\\OTHER.ME"); }},
        {"copy onto it", [] { return DosCopy("D:\\X.TXT", "A:\\X.TXT", DCPY_EXISTING); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.change(), ERROR_WRITE_PROTECT);
    }
    std::vector<std::string> lines = m.transcript();
    // One hard error for each case above, with 19 as the number of ERROR_WRITE_PROTECT. A case
    // added to the table needs this count raised as well.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ZEL harderror A: 19"), 8) << ::testing::PrintToString(lines);
    EXPECT_EQ(fileText("A:\\READ.ME").size(), 600u);
    EXPECT_FALSE(m.exists('A', "NEW.TXT"));
    // Compares inside EXPECT_TRUE, so a failure does not print two images of more than a megabyte.
    EXPECT_TRUE(slurpFile(image) == f.img);
    // Reading and copying from it still work.
    EXPECT_EQ(DosCopy("A:\\SUB\\DATA.BIN", "D:\\DATA.BIN", DCPY_EXISTING), 0u);
    EXPECT_EQ(fileText("D:\\DATA.BIN"), "0123456789");
}

TEST_F(ImageInDrive, ADamagedImageLeavesTheDriveNotReady) {
    Fat12 f;
    // Cluster 3 points back to 2, so the chain of READ.ME runs 2, 3, 2 without an end.
    f.fat(3, 2);
    Insert(f);
    FSINFO info{};
    // The label itself is intact, yet the query fails: one bad chain makes the whole diskette
    // unusable, not just its file.
    EXPECT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &info, sizeof info), ERROR_NOT_READY);
    APIRET rc = 0;
    fileText("A:\\READ.ME", &rc);
    EXPECT_EQ(rc, ERROR_NOT_READY);
}

TEST_F(ImageInDrive, AChangedImageIsReadAfresh) {
    Fat12 f;
    Insert(f);
    EXPECT_EQ(fileText("A:\\SUB\\DATA.BIN"), "0123456789");
    // Changes the contents but not the length, so a comparison of file sizes alone could not
    // notice it.
    std::memcpy(&f.img[f.cluster(5)], "abcdefghij", 10);
    // Rewrites the file without saving the configuration again; the drive has to notice the change
    // from the image itself.
    spitFile(image, f.img);
    EXPECT_EQ(fileText("A:\\SUB\\DATA.BIN"), "abcdefghij");
}

// A drive remembers that its diskette is a folder until machine.ini
// changes: the same name put in again as an image is read as the image.
TEST_F(ImageInDrive, AFolderDisketteReplacedByAnImageOfItsNameIsReadAsTheImageOnceInserted) {
    // The folder takes the very path that Insert() writes to later.
    ASSERT_EQ(::mkdir(image.c_str(), 0755), 0);
    spitFile(image + "/READ.ME", "a folder");
    m.config().drives[0].diskette = image;
    m.save();
    EXPECT_EQ(fileText("A:\\READ.ME"), "a folder");
    // rmdir removes only an empty folder, and the path must be free before an image file can be
    // written there.
    ASSERT_EQ(::unlink((image + "/READ.ME").c_str()), 0);
    ASSERT_EQ(::rmdir(image.c_str()), 0);
    // Saves the configuration as well as writing the image, and that save is what makes the drive
    // look again at what its diskette is.
    Insert(Fat12());
    EXPECT_EQ(fileText("A:\\SUB\\DATA.BIN"), "0123456789");
}

}  // namespace
}  // namespace zel::test
