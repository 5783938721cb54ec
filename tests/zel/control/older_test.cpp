// The older generation's calls (older.h) against their newer counterparts
// on the same machine: drives, file system information, directories,
// searches, country information and far pointers.
#include "api_helpers.h"
#include "control/fs.h"
#include "control/segments.h"
#include "test_machine.h"

#include <zel/older.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

namespace zel::test {
namespace {

// Sets just the boot letter and the two drive lists; the other fields keep MachineLayout's
// defaults. The lists come in by value and are moved on, so the brace lists at the call sites are
// not copied again.
MachineLayout layoutOf(char boot, std::vector<FixedDrive> fixed, std::vector<DisketteDrive> diskettes) {
    MachineLayout s;
    s.boot = boot;
    s.fixed = std::move(fixed);
    s.diskettes = std::move(diskettes);
    return s;
}

// ----- DosQCurDisk -----

TEST(OlderDrives, CurrentDiskAndMapAsDosQueryCurrentDisk) {
    // Both calls are asked on the same machine and compared with each other. The layouts differ in
    // the boot drive and in which letters exist; Z is the last letter a drive can have.
    const struct {
        const char* what;
        MachineLayout layout;
    } cases[] = {
        {"default machine", MachineLayout{}},
        {"boot D with empty diskette drives", layoutOf('D', {{'C'}, {'D'}, {'E'}}, {{'A', 35, false}, {'B', 525, false}})},
        {"a Z drive", layoutOf('Z', {{'Z'}}, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine m(c.layout);
        ULONG disk = 0, map = 0;
        ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), 0u);
        USHORT disk16 = 0;
        ULONG map16 = 0;
        ASSERT_EQ(DosQCurDisk(&disk16, &map16), 0u);
        EXPECT_EQ(disk16, disk);
        EXPECT_EQ(map16, map);
    }
    // A fresh machine, since those of the loop ended with its scope. In each of the two calls one
    // pointer is null and the other good, so each is seen to be required on its own.
    TestMachine m;
    ULONG map = 0;
    USHORT disk = 0;
    EXPECT_EQ(DosQCurDisk(nullptr, &map), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQCurDisk(&disk, nullptr), ERROR_INVALID_PARAMETER);
}

// ----- DosQFSInfo -----

class OlderFSInfo : public testing::Test {
protected:
    // Static, because the member initializer of m calls it while the fixture object is still being
    // built.
    static MachineLayout layout() {
        // C: the host's space, D: a capacity drive, A: a labelled 3.5"
        // diskette, B: a 5.25" diskette without a label, E: empty.
        MachineLayout s;
        // Drive numbers in the tests below count letters from A as 1, whatever the kind of drive:
        // A is 1, B 2, C 3, D 4 and E 5. A drive number of 0 asks for the current drive, here C.
        s.fixed = {{'C'}, {'D', 3000000, "DATA"}};
        s.diskettes = {{'A', 35, true, "ZEL TLKT 1"}, {'B', 525, true, ""}, {'E', 35, false}};
        return s;
    }
    void SetUp() override {
        // The 100000 bytes on D are what the free space figure in the allocation test is worked
        // out from.
        m.write('D', "DIR/big.bin", std::string(100000, 'x'));
        m.write('A', "one.txt", std::string(1500, 'a'));
    }
    TestMachine m{layout()};
};

// Asks both calls about the same drive and compares field by field, as the two records differ in
// layout. D is then checked against worked out figures, so two calls that agree on a wrong number
// still fail.
TEST_F(OlderFSInfo, AllocationAsDosQueryFSInfo) {
    const struct {
        const char* what;
        USHORT drive;
        bool hostSpace;  // the host's free space may move between the two calls
    } cases[] = {
        {"current drive (boot C)", 0, true}, {"C: host space", 3, true}, {"D: capacity drive", 4, false},
        {"A: 3.5-inch diskette", 1, false},  {"B: 5.25-inch diskette", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FSALLOCATE a{};
        ASSERT_EQ(DosQueryFSInfo(c.drive, FSIL_ALLOC, &a, sizeof a), 0u);
        FSALLOCATE16 a16;
        // Filled with 0xEE so that a field the older call leaves unwritten shows up as a wrong
        // value and does not pass as a zero.
        std::memset(&a16, 0xEE, sizeof a16);
        ASSERT_EQ(DosQFSInfo(c.drive, FSIL_ALLOC, reinterpret_cast<PBYTE>(&a16), sizeof a16), 0u);
        EXPECT_EQ(a16.idFileSystem, a.idFileSystem);
        EXPECT_EQ(a16.cSectorUnit, a.cSectorUnit);
        EXPECT_EQ(a16.cUnit, a.cUnit);
        EXPECT_EQ(a16.cbSector, a.cbSector);
        if (!c.hostSpace) {
            EXPECT_EQ(a16.cUnitAvail, a.cUnitAvail);
        }
    }
    // The capacity drive's figures are its own, not the host's.
    FSALLOCATE16 d{};
    ASSERT_EQ(DosQFSInfo(4, FSIL_ALLOC, reinterpret_cast<PBYTE>(&d), sizeof d), 0u);
    // The capacity is cut to whole 512-byte sectors: 3000000 / 512 is 5859, and 5859 * 512 gives
    // 2999808 bytes. The first factor is widened so that the product is formed in 64 bits.
    EXPECT_EQ(uint64_t{d.cUnit} * d.cSectorUnit * d.cbSector, 3000000u / 512 * 512);
    // The file's bytes are taken off before the rounding: 2900000 / 512 is 5664 sectors, or
    // 2899968 bytes. Rounding the file up to 196 sectors first would leave 5663, and the check
    // would fail.
    EXPECT_EQ(uint64_t{d.cUnitAvail} * d.cSectorUnit * d.cbSector, (3000000u - 100000u) / 512 * 512);
}

// The label is compared with the newer call's and with the text given in the layout. The date has
// no counterpart in the comparison with the newer record, so it is worked out from the host's file
// times.
TEST_F(OlderFSInfo, VolumeLabelAsDosQueryFSInfoWithTheVolumesDate) {
    const struct {
        const char* what;
        USHORT drive;
        char letter;
        const char* label;
    } cases[] = {
        {"A: labelled diskette", 1, 'A', "ZEL TLKT 1"},
        {"B: diskette without a label", 2, 'B', ""},
        {"D: labelled fixed drive", 4, 'D', "DATA"},
        {"current drive (C)", 0, 'C', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FSINFO info{};
        ASSERT_EQ(DosQueryFSInfo(c.drive, FSIL_VOLSER, &info, sizeof info), 0u);
        FSINFO16 i16;
        std::memset(&i16, 0xEE, sizeof i16);
        ASSERT_EQ(DosQFSInfo(c.drive, FSIL_VOLSER, reinterpret_cast<PBYTE>(&i16), sizeof i16), 0u);
        EXPECT_EQ(i16.vol.cch, info.vol.cch);
        EXPECT_STREQ(i16.vol.szVolLabel, info.vol.szVolLabel);
        EXPECT_STREQ(i16.vol.szVolLabel, c.label);
        // The date is the label's (or, without one, the root folder's).
        std::string root = m.root(c.letter);
        struct stat st {};
        // A failed stat means that there is no label file, and st is then filled from the root
        // folder. If that fails too the test stops, as there would be no time to compare with.
        if (::stat((root + "/" + LABEL_FILE).c_str(), &st) != 0) {
            ASSERT_EQ(::stat(root.c_str(), &st), 0);
        }
        FDATE date{};
        FTIME time{};
        // The modification time is the one that counts. It goes through the same packing as file
        // dates, so both sides have the same resolution and can be compared for equality.
        fs::packTime(st.st_mtim, date, time);
        EXPECT_EQ(i16.fdateCreation.packed, date.packed);
        EXPECT_EQ(i16.ftimeCreation.packed, time.packed);
        // The upper seven bits of a packed date hold the years since 1980, so 2024 is stored as
        // 44. Demanding at least 40 keeps a date of zero, which reads as 1980, from passing.
        EXPECT_GE(i16.fdateCreation.packed >> 9, 2020 - 1980);
    }
}

// Each row has one buffer size per call, because the records of the two generations differ in size
// and "one byte short" means a different number for each.
TEST_F(OlderFSInfo, ErrorsAsDosQueryFSInfo) {
    constexpr ULONG A3 = sizeof(FSALLOCATE), I3 = sizeof(FSINFO);
    constexpr USHORT A16 = sizeof(FSALLOCATE16), I16 = sizeof(FSINFO16);
    // Rows for a bad level pass 64 bytes so that the size cannot be the reason for the error. The
    // last row has two things wrong, an empty drive and a one-byte buffer, and fixes which of them
    // is reported.
    const struct {
        const char* what;
        USHORT drive;
        USHORT level;
        ULONG cbNewer;  // the buffer of each call
        USHORT cbOlder;
        APIRET16 rc;
    } cases[] = {
        {"empty diskette drive", 5, FSIL_ALLOC, A3, A16, ERROR_NOT_READY},
        {"empty diskette drive, label", 5, FSIL_VOLSER, I3, I16, ERROR_NOT_READY},
        {"no such drive", 26, FSIL_ALLOC, A3, A16, ERROR_INVALID_DRIVE},
        {"past Z", 27, FSIL_VOLSER, I3, I16, ERROR_INVALID_DRIVE},
        {"level 3", 4, 3, 64, 64, ERROR_INVALID_LEVEL},
        {"level 0", 4, 0, 64, 64, ERROR_INVALID_LEVEL},
        {"short allocation buffer", 4, FSIL_ALLOC, A3 - 1, A16 - 1, ERROR_BUFFER_OVERFLOW},
        {"short label buffer", 1, FSIL_VOLSER, I3 - 1, I16 - 1, ERROR_BUFFER_OVERFLOW},
        {"an empty drive comes before a short buffer", 5, FSIL_ALLOC, 1, 1, ERROR_NOT_READY},
    };
    // With hard errors disabled, the empty drive's error comes back to the caller as a return
    // code. The setting outlives a single call, so it is put back at the end; only EXPECTs stand
    // in between, so a failed check does not skip that.
    DosError(FERR_DISABLEHARDERR);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BYTE buf[64];
        EXPECT_EQ(DosQueryFSInfo(c.drive, c.level, buf, c.cbNewer), APIRET{c.rc});
        EXPECT_EQ(DosQFSInfo(c.drive, c.level, buf, c.cbOlder), c.rc);
    }
    BYTE buf[64];
    // Drive 1 holds a diskette and the level is valid, which leaves the null buffer as the one
    // reason to refuse.
    EXPECT_EQ(DosQueryFSInfo(1, FSIL_ALLOC, nullptr, 64), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DosQFSInfo(1, FSIL_ALLOC, nullptr, 64), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQFSInfo(1, FSIL_ALLOC, buf, A16), NO_ERROR);  // the exact size is enough
    EXPECT_EQ(DosQFSInfo(1, FSIL_VOLSER, buf, I16), NO_ERROR);
    DosError(FERR_ENABLEHARDERR);
}

// ----- DosMkDir2 -----

TEST(OlderMkDir, AsDosCreateDir) {
    // The rows share this machine and run in order: the last one makes Sub inside the New1 and
    // New2 folders that the first one created.
    TestMachine m;
    m.mkdir('D', "Existing");
    m.write('D', "file.txt", "f");
    // Puts a label file in the root, so that creating a folder of that name meets an existing file
    // in both spellings.
    m.write('D', ".zel-label", "DATA");
    // Each case runs the newer call on one path and the older on the other,
    // in the same situation.
    const struct {
        const char* what;
        const char* newer;
        const char* older;
        APIRET rc;
    } cases[] = {
        {"a new folder", "D:\\New1", "D:\\New2", NO_ERROR},
        {"an existing folder", "D:\\Existing", "d:\\EXISTING", ERROR_ACCESS_DENIED},
        {"an existing file", "D:\\file.txt", "D:\\FILE.TXT", ERROR_ACCESS_DENIED},
        {"the label file's name", "D:\\.zel-label", "D:\\.ZEL-LABEL", ERROR_ACCESS_DENIED},
        {"a missing parent", "D:\\No\\New", "D:\\NO\\NEW", ERROR_PATH_NOT_FOUND},
        {"no such drive", "Q:\\New", "Q:\\New", ERROR_INVALID_DRIVE},
        {"a folder inside a new one", "D:\\New1\\Sub", "D:\\New2\\Sub", NO_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The two calls get separate paths where they succeed; on a shared one the first call
        // would create the folder and the second would find it there. Several of the older paths
        // are also spelled in another case, and must still find the same entry.
        EXPECT_EQ(DosCreateDir(c.newer, nullptr), c.rc);
        EXPECT_EQ(DosMkDir2(c.older, nullptr, 0), c.rc);
    }
    EXPECT_TRUE(m.exists('D', "New2/Sub"));
    FILESTATUS3 st{};
    // Looks the folder up in capitals although it was made as New2. Only the directory bit is
    // tested, so other attribute bits do not matter.
    ASSERT_EQ(DosQueryPathInfo("D:\\NEW2", FIL_STANDARD, &st, sizeof st), 0u);
    EXPECT_EQ(st.attrFile & FILE_DIRECTORY, ULONG(FILE_DIRECTORY));

    // No extended attributes, nothing reserved.
    EXPECT_EQ(DosMkDir2("D:\\New3", reinterpret_cast<PEAOP2>(&st), 0), ERROR_INVALID_PARAMETER);
    // The path is good and its parent exists, so the nonzero reserved value is what gets refused.
    // The check that follows makes sure a refused call has left no folder behind.
    EXPECT_EQ(DosMkDir2("D:\\New3", nullptr, 1), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(m.exists('D', "New3"));
    EXPECT_EQ(DosMkDir2(nullptr, nullptr, 0), ERROR_INVALID_PARAMETER);
}

// ----- DosFindFirst2, DosFindNext, DosFindClose -----

struct Entry {
    std::string name;
    // Wide enough for the attributes of either generation, so entries from both can be compared
    // directly.
    ULONG attr;
    ULONG size;
    // The packed date of the last write, without its time.
    USHORT written;
    // Compares all four members. Vectors of entries are compared as a whole, so the order of a
    // search's results counts as well.
    bool operator==(const Entry&) const = default;
};

// GoogleTest picks this up by argument-dependent lookup when a comparison fails. The date is not
// printed, so entries that differ in nothing else look alike in the message.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.name << " attr=" << e.attr << " size=" << e.size; }

// The outcome of one whole search. When the first call fails, entries stays empty, while count
// still tells what that call left in its count argument.
struct Listing {
    APIRET error = 0;  // of the first call
    ULONG count = 0;   // its count afterwards
    std::vector<Entry> entries;
};

// One entry per call, newer form.
Listing listNewer(const std::string& query, ULONG attr) {
    Listing l;
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf;
    ULONG count = 1;
    l.error = DosFindFirst(query.c_str(), &h, attr, &buf, sizeof buf, &count, FIL_STANDARD);
    l.count = count;
    // A failed first call has opened no search, so there is nothing to close.
    if (l.error) return l;
    do {
        l.entries.push_back({buf.achName, buf.attrFile, buf.cbFile, buf.fdateLastWrite.packed});
        // The count is input and output: it is set to 1 again before each call, to ask for one
        // entry, and read afterwards. The loop tests at its end because DosFindFirst has already
        // delivered the first entry.
        count = 1;
    } while (DosFindNext(h, &buf, sizeof buf, &count) == NO_ERROR && count == 1);
    EXPECT_EQ(DosFindClose(h), 0u);
    return l;
}

Entry entryOf(const FILEFINDBUF16& b) {
    // The length in the record leaves out the terminating zero: "A.c" has cchName 3. Since each
    // older record read in the find tests' listings comes through here, the check covers them all.
    EXPECT_EQ(b.cchName, std::strlen(b.achName));
    return {b.achName, b.attrFile, b.cbFile, b.fdateLastWrite.packed};
}

// One entry per call, older form.
Listing listOlder(const std::string& query, USHORT attr) {
    Listing l;
    HDIR16 h = HDIR_CREATE16;
    FILEFINDBUF16 buf;
    USHORT count = 1;
    l.error = DosFindFirst2(query.c_str(), &h, attr, &buf, sizeof buf, &count, FIL_STANDARD, 0);
    l.count = count;
    if (l.error) {
        // A failed call must leave the handle variable as it was, still asking for a new handle.
        EXPECT_EQ(h, HDIR_CREATE16);
        return l;
    }
    EXPECT_NE(h, HDIR_CREATE16);
    // DosFindFirst2 counts in a USHORT, but the search goes on through the DosFindNext shared with
    // the newer form, which takes a ULONG. Hence the second variable.
    ULONG next = 1;
    do {
        // DosFindNext fills the 16-bit record here and FILEFINDBUF3 in listNewer; the handle is
        // what tells it which form the search was begun in.
        l.entries.push_back(entryOf(buf));
        next = 1;
    } while (DosFindNext(h, &buf, sizeof buf, &next) == NO_ERROR && next == 1);
    EXPECT_EQ(DosFindClose(h), 0u);
    return l;
}

class OlderFind : public testing::Test {
protected:
    // Dir gets six files and a folder, with "." and ".." nine entries. The name with a leading dot
    // counts as hidden, and the file of mode 0444 is there to be listed as read-only.
    void SetUp() override {
        m.write('D', "Dir/b.txt", "bb");
        m.write('D', "Dir/A.c", "a");
        m.write('D', "Dir/Zeta", std::string(700, 'z'));
        m.write('D', "Dir/.hidden", "h");
        m.write('D', "Dir/ro.dat", "r", 0444);
        m.write('D', "Dir/A long name with blanks.text", "long");
        m.mkdir('D', "Dir/Sub");
        m.mkdir('D', "Empty");
        m.write('D', "top.txt", "t");
        m.write('D', ".zel-label", "DATA");
    }
    TestMachine m;
};

TEST_F(OlderFind, SameNamesAndAttributesAsDosFindFirst) {
    // The counts follow from SetUp. A normal search of Dir gives 5, its files without .hidden;
    // with FILE_DIRECTORY come Sub, "." and "..", making 8, and with FILE_HIDDEN also .hidden,
    // making 9. The root gives 3: Dir, Empty and top.txt, with no dot entries and no label file.
    // The pattern *.C finds A.c, as case does not matter.
    const struct {
        const char* query;
        USHORT attr;
        APIRET rc;
        size_t count;  // entries expected (a check that the case lists something)
    } cases[] = {
        {"D:\\Dir\\*", FILE_DIRECTORY, NO_ERROR, 8},
        {"D:\\Dir\\*", FILE_NORMAL, NO_ERROR, 5},
        {"D:\\Dir\\*.*", FILE_NORMAL, NO_ERROR, 5},
        {"d:\\dir\\*.C", FILE_NORMAL, NO_ERROR, 1},
        {"D:\\Dir\\*", FILE_DIRECTORY | FILE_HIDDEN, NO_ERROR, 9},
        {"D:\\Dir\\Sub\\*", FILE_DIRECTORY, NO_ERROR, 2},  // "." and ".."
        {"D:\\Dir\\Sub\\*", FILE_NORMAL, ERROR_NO_MORE_FILES, 0},
        {"D:\\DIR\\SUB", FILE_DIRECTORY, NO_ERROR, 1},
        {"D:\\*", FILE_DIRECTORY, NO_ERROR, 3},
        {"D:*", FILE_NORMAL, NO_ERROR, 1},
        {"\\*", FILE_NORMAL, NO_ERROR, 1},
        {"D:\\Missing\\*", FILE_DIRECTORY, ERROR_PATH_NOT_FOUND, 0},
        {"D:\\top.txt\\*", FILE_NORMAL, ERROR_PATH_NOT_FOUND, 0},
        {"D:\\Dir\\nothing*", FILE_NORMAL, ERROR_NO_MORE_FILES, 0},
        {"D:\\Dir\\", FILE_NORMAL, ERROR_NO_MORE_FILES, 0},
        {"D:\\Dir\\a|b", FILE_NORMAL, ERROR_INVALID_NAME, 0},
        {"Q:\\*", FILE_NORMAL, ERROR_INVALID_DRIVE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Listing newer = listNewer(c.query, c.attr);
        Listing older = listOlder(c.query, c.attr);
        // Each side is checked against the table as well as against the other; two listings that
        // are wrong in the same way would otherwise pass as equal.
        EXPECT_EQ(newer.error, c.rc);
        EXPECT_EQ(older.error, c.rc);
        EXPECT_EQ(older.count, newer.count);
        EXPECT_EQ(older.entries, newer.entries);
        EXPECT_EQ(older.entries.size(), c.count);
    }
    // The table compares the order of the two forms with each other; this fixes where the dot
    // entries stand, which the later tests on open searches rely on.
    Listing dots = listOlder("D:\\Dir\\*", FILE_DIRECTORY);
    ASSERT_GE(dots.entries.size(), 2u);
    EXPECT_EQ(dots.entries[0].name, ".");
    EXPECT_EQ(dots.entries[1].name, "..");
    EXPECT_EQ(dots.entries[0].attr, ULONG(FILE_DIRECTORY));
}

// Several entries a call: one record right after the other, each as long
// as its name needs.
TEST_F(OlderFind, RecordsFollowEachOtherInTheBuffer) {
    Listing newer = listNewer("D:\\Dir\\*", FILE_DIRECTORY | FILE_HIDDEN);
    ASSERT_EQ(newer.error, 0u);
    // Length of the fixed part of a record. A record takes this much plus the name and its
    // terminating zero, so "." needs NAME + 2 bytes and ".." needs NAME + 3.
    constexpr size_t NAME = offsetof(FILEFINDBUF16, achName);
    // Room for exactly the first four records.
    size_t room = 0;
    for (size_t i = 0; i < 4; ++i) room += NAME + newer.entries[i].name.size() + 1;
    // The shortest possible record, with a one-letter name, takes NAME + 2 bytes, so the NAME
    // bytes left over cannot hold another.
    std::vector<char> buf(room + NAME);  // not enough for a fifth
    HDIR16 h = HDIR_CREATE16;
    // More than the folder has, so that the size of the buffer and not the count ends the call.
    USHORT count = 100;
    ASSERT_EQ(DosFindFirst2("D:\\Dir\\*", &h, FILE_DIRECTORY | FILE_HIDDEN, buf.data(),
                            static_cast<USHORT>(buf.size()), &count, FIL_STANDARD, 0),
              0u);
    ASSERT_EQ(count, 4u);
    size_t at = 0;
    std::vector<Entry> got;
    for (USHORT i = 0; i < count; ++i) {
        FILEFINDBUF16 r;
        std::memset(&r, 0, sizeof r);
        // A record in the buffer is shorter than the struct, and near the end fewer than sizeof r
        // bytes remain; the smaller of the two keeps the copy inside the buffer. Copying also
        // avoids reading a record through a pointer that may not be aligned for it.
        std::memcpy(&r, buf.data() + at, std::min(sizeof r, buf.size() - at));
        got.push_back(entryOf(r));
        at += NAME + r.cchName + 1;
    }
    // The steps add up to the exact sum of the four records, so there is no padding between them.
    EXPECT_EQ(at, room);
    // The rest come through DosFindNext in the same records.
    std::vector<char> all(4096);
    ULONG more = 100;
    ASSERT_EQ(DosFindNext(h, all.data(), static_cast<ULONG>(all.size()), &more), 0u);
    at = 0;
    for (ULONG i = 0; i < more; ++i) {
        FILEFINDBUF16 r;
        std::memcpy(&r, all.data() + at, sizeof r);
        got.push_back(entryOf(r));
        at += NAME + r.cchName + 1;
    }
    // The four entries of the first call and those of the second make up the newer listing in the
    // same order, with none lost or repeated where the buffer ended.
    EXPECT_EQ(got, newer.entries);
    more = 1;
    // A search that has run out sets the count to 0 but keeps its handle. Only DosFindClose gives
    // it up, and after that both calls refuse it as invalid.
    EXPECT_EQ(DosFindNext(h, all.data(), static_cast<ULONG>(all.size()), &more), ULONG(ERROR_NO_MORE_FILES));
    EXPECT_EQ(more, 0u);
    EXPECT_EQ(DosFindClose(h), 0u);
    EXPECT_EQ(DosFindNext(h, all.data(), static_cast<ULONG>(all.size()), &more), ULONG(ERROR_INVALID_HANDLE));
    EXPECT_EQ(DosFindClose(h), ULONG(ERROR_INVALID_HANDLE));
}

// Covers what Entry leaves out: the times, the creation and access dates and the allocated size.
// Both searches name the same file, and each can be closed at once because its record has already
// been filled.
TEST_F(OlderFind, EntryFieldsAsDosFindFirst) {
    HDIR h3 = HDIR_CREATE;
    FILEFINDBUF3 b3;
    ULONG c3 = 1;
    ASSERT_EQ(DosFindFirst("D:\\Dir\\Zeta", &h3, FILE_NORMAL, &b3, sizeof b3, &c3, FIL_STANDARD), 0u);
    DosFindClose(h3);
    HDIR16 h = HDIR_CREATE16;
    FILEFINDBUF16 b;
    USHORT c = 1;
    ASSERT_EQ(DosFindFirst2("D:\\Dir\\Zeta", &h, FILE_NORMAL, &b, sizeof b, &c, FIL_STANDARD, 0), 0u);
    DosFindClose(h);
    EXPECT_EQ(b.fdateCreation.packed, b3.fdateCreation.packed);
    EXPECT_EQ(b.ftimeCreation.packed, b3.ftimeCreation.packed);
    EXPECT_EQ(b.fdateLastAccess.packed, b3.fdateLastAccess.packed);
    EXPECT_EQ(b.ftimeLastAccess.packed, b3.ftimeLastAccess.packed);
    EXPECT_EQ(b.fdateLastWrite.packed, b3.fdateLastWrite.packed);
    EXPECT_EQ(b.ftimeLastWrite.packed, b3.ftimeLastWrite.packed);
    EXPECT_EQ(b.cbFile, 700u);
    EXPECT_EQ(b.cbFileAlloc, b3.cbFileAlloc);
    EXPECT_EQ(b.attrFile, b3.attrFile);
    EXPECT_STREQ(b.achName, "Zeta");
    EXPECT_EQ(b.cchName, 4u);
}

// In the first group each call has one wrong argument, so the error can be laid to it. The handle
// is checked after them all: none may have stored a new one.
TEST_F(OlderFind, ArgumentsHandlesAndBuffers) {
    FILEFINDBUF16 b;
    USHORT c = 1;
    HDIR16 h = HDIR_CREATE16;
    // Level 1 only, nothing reserved, a count of at least one.
    EXPECT_EQ(DosFindFirst2("D:\\*", &h, FILE_NORMAL, &b, sizeof b, &c, FIL_QUERYEASIZE, 0), ERROR_INVALID_LEVEL);
    EXPECT_EQ(DosFindFirst2("D:\\*", &h, FILE_NORMAL, &b, sizeof b, &c, FIL_STANDARD, 1), ERROR_INVALID_PARAMETER);
    // A count of zero is refused. It goes back to 1 afterwards, so that the null path is the only
    // thing wrong with the next call.
    c = 0;
    EXPECT_EQ(DosFindFirst2("D:\\*", &h, FILE_NORMAL, &b, sizeof b, &c, FIL_STANDARD, 0), ERROR_INVALID_PARAMETER);
    c = 1;
    EXPECT_EQ(DosFindFirst2(nullptr, &h, FILE_NORMAL, &b, sizeof b, &c, FIL_STANDARD, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(h, HDIR_CREATE16);
    // A buffer too small for the first record, as for DosFindFirst.
    char small[offsetof(FILEFINDBUF16, achName) + 4];  // "top.txt" needs 8 more
    EXPECT_EQ(DosFindFirst2("D:\\top.txt", &h, FILE_NORMAL, small, sizeof small, &c, FIL_STANDARD, 0),
              ERROR_BUFFER_OVERFLOW);
    // The caller is told that no entry was stored; the count had been 1 on the way in.
    EXPECT_EQ(c, 0u);
    HDIR h3 = HDIR_CREATE;
    ULONG c3 = 1;
    char small3[offsetof(FILEFINDBUF3, achName) + 4];
    EXPECT_EQ(DosFindFirst("D:\\top.txt", &h3, FILE_NORMAL, small3, sizeof small3, &c3, FIL_STANDARD),
              ULONG(ERROR_BUFFER_OVERFLOW));
    // A handle that is no search; HDIR_SYSTEM (1) is always there to use.
    h = 0x7777;
    // The buffer error above left the count at 0, which would be an error of its own here and hide
    // the one about the handle.
    c = 1;
    EXPECT_EQ(DosFindFirst2("D:\\*", &h, FILE_NORMAL, &b, sizeof b, &c, FIL_STANDARD, 0), ERROR_INVALID_HANDLE);
    h = 1;
    ASSERT_EQ(DosFindFirst2("D:\\*", &h, FILE_NORMAL, &b, sizeof b, &c, FIL_STANDARD, 0), 0u);
    // An existing handle passed in is used as it is, and no new one is given out.
    EXPECT_EQ(h, 1u);
    EXPECT_STREQ(b.achName, "top.txt");
    // Begun again on the same handle: the new search replaces the old one.
    ASSERT_EQ(DosFindFirst2("D:\\Dir\\*.c", &h, FILE_NORMAL, &b, sizeof b, &c, FIL_STANDARD, 0), 0u);
    EXPECT_STREQ(b.achName, "A.c");
    EXPECT_EQ(DosFindClose(1), 0u);
}

// The handles of older searches fit in 16 bits, however many searches the
// process made before, in either form.
TEST_F(OlderFind, HandlesFitInSixteenBits) {
    // Uses up newer handles until one no longer fits in 16 bits. The limit of 0x10080 rounds, 128
    // more than 65536, ends the loop should the numbers never get that far.
    FILEFINDBUF3 b3;
    HDIR newest = 0;
    for (int i = 0; i < 0x10080 && newest <= 0xFFFF; ++i) {
        HDIR h = HDIR_CREATE;
        ULONG c = 1;
        ASSERT_EQ(DosFindFirst("D:\\top.txt", &h, FILE_NORMAL, &b3, sizeof b3, &c, FIL_STANDARD), 0u);
        ASSERT_EQ(DosFindClose(h), 0u);
        newest = h;
    }
    // Without a newer handle above 0xFFFF the rest would prove nothing, so the test stops here.
    ASSERT_GT(newest, 0xFFFFu) << "the newer handles did not pass 16 bits";
    std::vector<HDIR16> open;
    // Fifty searches are held open together, and each handle is compared with those before it.
    // Values below 2 are not to be handed out: 1 is HDIR_SYSTEM.
    for (int i = 0; i < 50; ++i) {
        HDIR16 h = HDIR_CREATE16;
        FILEFINDBUF16 b;
        USHORT c = 1;
        ASSERT_EQ(DosFindFirst2("D:\\Dir\\*", &h, FILE_DIRECTORY, &b, sizeof b, &c, FIL_STANDARD, 0), 0u);
        EXPECT_NE(h, HDIR_CREATE16);
        EXPECT_GE(h, 2u);
        for (HDIR16 other : open) EXPECT_NE(h, other);
        open.push_back(h);
    }
    // Each goes on with its own search.
    for (HDIR16 h : open) {
        FILEFINDBUF16 b;
        ULONG c = 1;
        ASSERT_EQ(DosFindNext(h, &b, sizeof b, &c), 0u);
        // The first call on each handle delivered ".", so the next entry is "..". Searches that
        // shared a position would be further on by now.
        EXPECT_STREQ(b.achName, "..");
        EXPECT_EQ(DosFindClose(h), 0u);
    }
}

// ----- DosGetCtryInfo -----

TEST(OlderCountry, AsDosQueryCtryInfo) {
    // Run with both decimal signs, so that a value which ignores the machine's setting fails in
    // one of the two rounds.
    for (char decimal : {'.', ','}) {
        SCOPED_TRACE(decimal);
        MachineLayout layout;
        layout.decimal = decimal;
        TestMachine m(layout);
        COUNTRYCODE cc = {0, 0};
        COUNTRYINFO ci;
        ULONG got = 0;
        ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), 0u);
        COUNTRYCODE16 cc16 = {0, 0};
        COUNTRYINFO16 c16;
        std::memset(&c16, 0xEE, sizeof c16);
        USHORT got16 = 0;
        ASSERT_EQ(DosGetCtryInfo(sizeof c16, &cc16, &c16, &got16), 0u);
        // Written as a number, so that a change in the length of the older record is noticed here.
        EXPECT_EQ(got16, 38u);
        EXPECT_EQ(c16.country, ci.country);
        EXPECT_EQ(c16.codepage, ci.codepage);
        EXPECT_EQ(c16.fsDateFmt, ci.fsDateFmt);
        // The texts are fixed-size fields, and memcmp compares them whole, including the
        // terminating zero and whatever follows it.
        EXPECT_EQ(0, std::memcmp(c16.szCurrency, ci.szCurrency, 5));
        EXPECT_EQ(0, std::memcmp(c16.szThousandsSeparator, ci.szThousandsSeparator, 2));
        EXPECT_EQ(0, std::memcmp(c16.szDecimal, ci.szDecimal, 2));
        EXPECT_EQ(0, std::memcmp(c16.szDateSeparator, ci.szDateSeparator, 2));
        EXPECT_EQ(0, std::memcmp(c16.szTimeSeparator, ci.szTimeSeparator, 2));
        EXPECT_EQ(c16.fsCurrencyFmt, ci.fsCurrencyFmt);
        EXPECT_EQ(c16.cDecimalPlace, ci.cDecimalPlace);
        EXPECT_EQ(c16.fsTimeFmt, ci.fsTimeFmt);
        EXPECT_EQ(0, std::memcmp(c16.szDataSeparator, ci.szDataSeparator, 2));
        EXPECT_EQ(c16.szDecimal[0], decimal);
        // Without a country code: the machine's own country as well.
        COUNTRYINFO16 again{};
        ASSERT_EQ(DosGetCtryInfo(sizeof again, nullptr, &again, &got16), 0u);
        // One record started out as zeros and the other as 0xEE, so they can be equal only if the
        // call writes every byte, including those between or after the named fields.
        EXPECT_EQ(0, std::memcmp(&again, &c16, sizeof c16));
    }
}

TEST(OlderCountry, AShortBufferReceivesWhatFits) {
    MachineLayout layout;
    layout.decimal = ',';
    TestMachine m(layout);
    COUNTRYINFO16 full{};
    USHORT got = 0;
    ASSERT_EQ(DosGetCtryInfo(sizeof full, nullptr, &full, &got), 0u);
    COUNTRYINFO16 part;
    std::memset(&part, 0xEE, sizeof part);
    // A short buffer is no error: the call succeeds, copies the first 13 bytes and reports that
    // number. The byte at index 13, the first beyond the stated size, must still hold its filler.
    ASSERT_EQ(DosGetCtryInfo(13, nullptr, &part, &got), 0u);
    EXPECT_EQ(got, 13u);
    EXPECT_EQ(0, std::memcmp(&part, &full, 13));
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&part)[13], 0xEE);
    // The record and the returned length are both required, unlike the country code, which is null
    // in all the calls of this test.
    EXPECT_EQ(DosGetCtryInfo(sizeof full, nullptr, nullptr, &got), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosGetCtryInfo(sizeof full, nullptr, &full, nullptr), ERROR_INVALID_PARAMETER);
}

// ----- the machine's heap setting ([system] heap, machine.h) -----

TEST(OlderMachineFile, HeapSetting) {
    // Gives the cases a place for their folders; the machine files under test are written by hand
    // below.
    TestMachine tm;
    const struct {
        const char* value;  // nullptr: no heap line
        int heap;           // -1: the file is refused
    } cases[] = {
        {nullptr, 65535}, {"0", 0}, {"40", 40}, {"65535", 65535}, {"\"130\"", 130},
        {"65536", -1},    {"-1", -1}, {"", -1},  {"4k", -1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        // A folder of its own for each case, m0, m1 and so on, so that no case reads a file that
        // an earlier one wrote or saved.
        std::string folder = tm.folder() + "/m" + std::to_string(n++);
        ::mkdir(folder.c_str(), 0755);
        std::string text = "[system]\nboot = C\n";
        if (c.value) text += std::string("heap = ") + c.value + "\n";
        text += "[drive C]\nkind = fixed\n";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before loadMachine reads it.
        std::ofstream(folder + "/machine.ini", std::ios::binary) << text;
        std::string error;
        auto m = loadMachine(folder, error);
        if (c.heap < 0) {
            EXPECT_FALSE(m);
            // The heap line is the third of the text built above, after the section header and the
            // boot line, and the message must point there.
            EXPECT_NE(error.find("machine.ini:3: heap must be a number of bytes from 0 to 65535"), std::string::npos)
                << error;
            continue;
        }
        ASSERT_TRUE(m) << error;
        EXPECT_EQ(m->heap, c.heap);
        // Saved and read back the same; the default is not written out.
        ASSERT_TRUE(saveMachine(*m, error)) << error;
        std::ifstream in(folder + "/machine.ini");
        std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Goes by the value and not by how it was given: an explicit heap = 65535 is dropped on
        // saving just as a missing line is, and both read back as 65535.
        EXPECT_EQ(saved.find("heap = ") != std::string::npos, c.heap != DEFAULT_HEAP) << saved;
        auto back = loadMachine(folder, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->heap, c.heap);
    }
}

// ----- ZelFarToFlat -----

TEST(FarPointers, InformationSegmentsAreSegments) {
    MachineLayout layout;
    layout.version = 10;
    layout.minor = 30;
    TestMachine m(layout);
    SEL global = 0, local = 0;
    // Hands out bare selectors. MAKEFARPTR16 joins one with an offset, and ZelFarToFlat turns the
    // pair into an address, or null where the segment does not reach.
    ASSERT_EQ(DosGetInfoSeg(&global, &local), 0u);
    auto* major = static_cast<UCHAR*>(ZelFarToFlat(MAKEFARPTR16(global, offsetof(GINFOSEG, uchMajorVersion))));
    ASSERT_NE(major, nullptr);
    EXPECT_EQ(*major, 10);
    EXPECT_EQ(major[1], 30);  // uchMinorVersion follows
    // The field's address less its offset is the segment's start, so offsets are plain byte
    // distances from one base.
    EXPECT_EQ(static_cast<void*>(major - offsetof(GINFOSEG, uchMajorVersion)), ZelFarToFlat(MAKEFARPTR16(global, 0)));
    auto* tid = static_cast<USHORT*>(ZelFarToFlat(MAKEFARPTR16(local, offsetof(LINFOSEG, tidCurrent))));
    ASSERT_NE(tid, nullptr);
    // MAKEPLINFOSEG reaches the same field another way, and the two must agree.
    EXPECT_EQ(*tid, MAKEPLINFOSEG(local)->tidCurrent);
    // The last byte of each, and not one past it.
    EXPECT_NE(ZelFarToFlat(MAKEFARPTR16(global, sizeof(GINFOSEG) - 1)), nullptr);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(global, sizeof(GINFOSEG))), nullptr);
    EXPECT_NE(ZelFarToFlat(MAKEFARPTR16(local, sizeof(LINFOSEG) - 1)), nullptr);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(local, sizeof(LINFOSEG))), nullptr);
}

TEST(FarPointers, NullUnknownSelectorsAndOffsetsPastTheEnd) {
    // Selector 0 is null at any offset. An unknown selector gives null as well, so callers can
    // tell by the result alone.
    EXPECT_EQ(ZelFarToFlat(0), nullptr);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(0, 0x10)), nullptr);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(0x1234, 0)), nullptr);
    // The selector is the upper half of a far pointer and the offset the lower; the two macros
    // after this take it apart again.
    EXPECT_EQ(MAKEFARPTR16(0x1234, 0x5678), 0x12345678u);
    EXPECT_EQ(SELECTOROF16(0x12345678u), 0x1234u);
    EXPECT_EQ(OFFSETOF16(0x12345678u), 0x5678u);

    SEL sel = segments::allocate(100);
    ASSERT_NE(sel, 0u);
    size_t size = 0;
    BYTE* base = segments::find(sel, &size);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(sel, 0)), base);
    // In a segment of 100 bytes, offset 99 is the last valid one; 100 already gives null.
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(sel, 99)), base + 99);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(sel, 100)), nullptr);
    // New segments come filled with zeros.
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(base[i], 0) << i;
    // A whole 64 KB segment reaches every offset.
    SEL big = segments::allocate(segments::MAX_SEGMENT);
    ASSERT_NE(big, 0u);
    EXPECT_NE(big, sel);
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(big, 0xFFFF)), segments::find(big) + 0xFFFF);
    // A size over the maximum or of zero is answered with selector 0, the same value that is null
    // as a far pointer.
    EXPECT_EQ(segments::allocate(segments::MAX_SEGMENT + 1), 0u);
    EXPECT_EQ(segments::allocate(0), 0u);
    EXPECT_TRUE(segments::release(sel));
    // A selector can be released once; the second attempt reports false. Far pointers made from it
    // turn to null from then on.
    EXPECT_FALSE(segments::release(sel));
    EXPECT_EQ(ZelFarToFlat(MAKEFARPTR16(sel, 0)), nullptr);
    // A freed selector is not the next one given.
    SEL after = segments::allocate(10);
    // Keeps an old far pointer from reaching into the segment allocated right after its own was
    // freed.
    EXPECT_NE(after, sel);
    EXPECT_TRUE(segments::release(after));
    EXPECT_TRUE(segments::release(big));
}

}  // namespace
}  // namespace zel::test
