/*
 * Reads a FAT12 diskette image and lays its files out as a host folder. parse checks the boot
 * sector, then walks the directories and cluster chains into a tree of nodes; unpackTo writes that
 * tree and relies on the checks parse made, so it must come second. mount joins the two: it reuses
 * a mount kept in memory while the image file is unchanged, otherwise unpacks into a cache folder
 * named by the image's content, which later mounts and other processes share.
 */
#include "control/diskette_image.h"

#include "control/host_tree.h"
#include "control/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

namespace zel::diskimage {
namespace {

constexpr size_t BOOT_BYTES = 512;
constexpr uint32_t ENTRY_BYTES = 32;
// FAT12 numbers at most this many clusters; a bigger count is FAT16's.
constexpr uint32_t MAX_FAT12_CLUSTERS = 4084;
// Cluster values of the FAT: at least END_OF_CHAIN ends a chain, BAD marks
// a cluster that cannot be read.
constexpr uint32_t BAD_CLUSTER = 0xFF7;
constexpr uint32_t END_OF_CHAIN = 0xFF8;
constexpr uint8_t ATTR_VOLUME = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_LONG_NAME = 0x0F;
constexpr uint8_t DELETED = 0xE5;
// A first name byte of 0x05 stands for 0xE5 (which marks a deleted entry).
constexpr uint8_t KANJI_E5 = 0x05;
// Flags of an entry's byte 12: the name's base, and its extension, are
// shown in lower case.
constexpr uint8_t LOWER_BASE = 0x08;
constexpr uint8_t LOWER_EXTENSION = 0x10;
// Deeper folders than this are taken for damage (each level is at least
// one cluster, so a sound diskette holds far fewer).
constexpr int MAX_DEPTH = 32;

// There is no bounds check: the caller must know that both bytes exist. The casts to unsigned keep
// a byte of 0x80 or more from being sign-extended into the result.
uint16_t le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16; }

bool powerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// What parse walks: the image's bytes and the layout the boot sector gives.
struct Reader {
    // The view and the two references point at the caller's data, which must outlive the reader.
    // bootSector has to succeed before chain, entries or clusterBytes is called, since it fills in
    // the layout they use.
    std::string_view image;
    Volume& v;
    std::string& error;
    uint64_t fatOffset = 0, rootOffset = 0;
    uint32_t clusters = 0;       // data clusters, numbered 2 ... clusters + 1
    std::vector<uint8_t> owner;  // per cluster: taken by a chain already
    std::string fat;             // the first FAT's bytes

    Reader(std::string_view img, Volume& vol, std::string& err) : image(img), v(vol), error(err) {}

    bool fail(const std::string& m) {
        error = m;
        return false;
    }

    // Two 12-bit entries share three bytes. Cluster 2 starts at byte 3 and is the low 12 bits of
    // the pair there; cluster 3 starts at byte 4 and is the high 12 bits. c must be below clusters
    // + 2, the range for which bootSector has checked the FAT's size.
    uint32_t next(uint32_t c) const {
        size_t at = c + c / 2;
        uint16_t pair = le16(fat, at);
        return (c & 1) ? pair >> 4 : pair & 0xFFF;
    }

    bool bootSector() {
        if (image.size() < BOOT_BYTES)
            return fail("it is too small for a diskette (" + std::to_string(image.size()) + " bytes)");
        BootParameters& b = v.bpb;
        b.bytesPerSector = le16(image, 11);
        b.sectorsPerCluster = static_cast<uint8_t>(image[13]);
        b.reservedSectors = le16(image, 14);
        b.fats = static_cast<uint8_t>(image[16]);
        b.rootEntries = le16(image, 17);
        b.sectors = le16(image, 19);
        // The 16-bit count is zero when the number of sectors is held in the 32-bit field instead.
        if (b.sectors == 0) b.sectors = le32(image, 32);
        b.media = static_cast<uint8_t>(image[21]);
        b.sectorsPerFat = le16(image, 22);
        b.sectorsPerTrack = le16(image, 24);
        b.heads = le16(image, 26);
        bool signature = static_cast<uint8_t>(image[510]) == 0x55 && static_cast<uint8_t>(image[511]) == 0xAA;
        // powerOfTwo refuses zero, so neither the sector size nor the cluster size can be a zero
        // divisor in the sums below.
        if (!signature || b.bytesPerSector < 128 || b.bytesPerSector > 4096 || !powerOfTwo(b.bytesPerSector) ||
            !powerOfTwo(b.sectorsPerCluster) || b.reservedSectors == 0 || b.fats == 0 || b.fats > 2 ||
            b.rootEntries == 0 || b.sectorsPerFat == 0 || b.sectors == 0 || b.media < 0xF0 ||
            b.sectorsPerTrack == 0 || b.heads == 0)
            return fail("its boot sector is not a diskette's");
        uint64_t sectorBytes = b.bytesPerSector;
        uint64_t size = uint64_t{b.sectors} * sectorBytes;
        if (image.size() != size)
            return fail("it is " + std::to_string(image.size()) + " bytes, but its boot sector describes " +
                        std::to_string(size));
        // Rounded up to whole sectors. With 224 root entries and 512-byte sectors it is 7168 / 512
        // = 14; with 1 reserved sector and two FATs of 9, data starts at sector 33, and 2880
        // sectors in all leave 2847 one-sector clusters.
        uint64_t rootSectors = (uint64_t{b.rootEntries} * ENTRY_BYTES + sectorBytes - 1) / sectorBytes;
        uint64_t dataStart = b.reservedSectors + uint64_t{b.fats} * b.sectorsPerFat + rootSectors;
        if (dataStart >= b.sectors) return fail("its boot sector leaves no room for data");
        clusters = static_cast<uint32_t>((b.sectors - dataStart) / b.sectorsPerCluster);
        if (clusters == 0 || clusters > MAX_FAT12_CLUSTERS)
            return fail("its boot sector describes no FAT12 diskette");
        fatOffset = b.reservedSectors * sectorBytes;
        // For 2847 clusters the check below asks for 2849 * 3 / 2 + 1 = 4274 bytes, and nine
        // sectors give 4608. The added byte matters because next reads two bytes: for the last
        // cluster, 2848, those are bytes 4272 and 4273.
        uint64_t fatBytes = uint64_t{b.sectorsPerFat} * sectorBytes;
        // Every cluster number (and the two reserved ones) has its 12 bits.
        if ((uint64_t{clusters} + 2) * 3 / 2 + 1 > fatBytes) return fail("its FAT is too small for its clusters");
        fat = std::string(image.substr(fatOffset, fatBytes));
        rootOffset = fatOffset + uint64_t{b.fats} * fatBytes;
        v.dataOffset = dataStart * sectorBytes;
        v.clusterBytes = sectorBytes * b.sectorsPerCluster;
        v.dataBytes = uint64_t{clusters} * v.clusterBytes;
        // The extended boot record: serial number and label.
        if (static_cast<uint8_t>(image[38]) == 0x29) {
            v.serial = le32(image, 39);
            // A volume entry in the root folder, read later by entries, replaces this label.
            v.label = trimmed(image.substr(43, 11));
        }
        // Indexed by the cluster number itself, so slots 0 and 1 exist but stand for no cluster.
        owner.assign(clusters + 2, 0);
        // Only clusters whose FAT entry is zero count as free; bad ones and those of chains no
        // directory entry names do not.
        uint32_t free = 0;
        for (uint32_t c = 2; c < clusters + 2; ++c)
            if (next(c) == 0) ++free;
        v.freeBytes = uint64_t{free} * v.clusterBytes;
        return true;
    }

    static std::string trimmed(std::string_view s) {
        size_t n = s.size();
        while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
        return std::string(s.substr(0, n));
    }

    // The clusters of a chain from first; bytes (for a file) says how many
    // it must have. A chain that leaves the disk, runs into a free or bad
    // cluster, loops or joins another chain is damage.
    bool chain(uint32_t first, const std::string& what, std::vector<uint32_t>& out) {
        // The range check comes first because c indexes both owner and the FAT. Since each
        // accepted cluster is marked, a loop is caught at its second visit and the walk ends after
        // at most `clusters` steps. The marks stay for the whole parse, which is how a chain
        // shared by two files is found.
        for (uint32_t c = first;;) {
            if (c < 2 || c >= clusters + 2) return fail(what + ": its cluster chain leaves the disk");
            if (owner[c]) return fail(what + ": its cluster chain loops or crosses another file's");
            owner[c] = 1;
            out.push_back(c);
            uint32_t n = next(c);
            // A value that is none of these three cases, 1 included, becomes the next cluster and
            // meets the range check at the top.
            if (n >= END_OF_CHAIN) return true;
            if (n == 0) return fail(what + ": its cluster chain runs into a free cluster");
            if (n == BAD_CLUSTER) return fail(what + ": its cluster chain holds a bad cluster");
            c = n;
        }
    }

    // The entries of a directory's bytes.
    bool entries(std::string_view dir, const std::string& at, bool root, int depth, std::vector<Node>& out) {
        // The root is depth 0 and comes from its fixed area, while a subfolder's bytes come from
        // its chain. As chain claims those clusters before the recursion, a folder that points
        // back to one above it fails there.
        if (depth > MAX_DEPTH) return fail(at + ": folders nest too deep");
        std::set<std::string> names;
        for (size_t off = 0; off + ENTRY_BYTES <= dir.size(); off += ENTRY_BYTES) {
            std::string_view e = dir.substr(off, ENTRY_BYTES);
            uint8_t first = static_cast<uint8_t>(e[0]);
            // A zero first byte ends the directory: whatever follows it is not looked at.
            if (first == 0) break;
            uint8_t attr = static_cast<uint8_t>(e[11]);
            // The long-name value includes the volume bit, so it must be tested before the volume
            // test; otherwise a piece of a long name in the root would be taken for the label.
            if (first == DELETED || attr == ATTR_LONG_NAME) continue;
            if (attr & ATTR_VOLUME) {
                if (root) v.label = trimmed(e.substr(0, 11));
                continue;
            }
            std::string base = trimmed(e.substr(0, 8)), ext = trimmed(e.substr(8, 3));
            // This comes after the test for deleted entries, so a name that really begins with
            // 0xE5 is kept.
            if (!base.empty() && static_cast<uint8_t>(base[0]) == KANJI_E5) base[0] = static_cast<char>(DELETED);
            // A subfolder's links to itself and its parent are dropped here; the name check below
            // would otherwise refuse the whole image. In the root they are not expected and do
            // fail that check.
            if (!root && (base == "." || base == "..") && ext.empty()) continue;
            uint8_t caseFlags = static_cast<uint8_t>(e[12]);
            auto lower = [](std::string s) {
                for (char& c : s)
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                return s;
            };
            // The two flags act separately: "README" and "TXT" with only the base flag set become
            // "readme.TXT". Only A to Z change, so bytes of other characters pass through as they
            // are.
            if (caseFlags & LOWER_BASE) base = lower(base);
            if (caseFlags & LOWER_EXTENSION) ext = lower(ext);
            std::string name = ext.empty() ? base : base + "." + ext;
            std::string where = at.empty() ? name : at + "\\" + name;
            // Names become host names below the unpacked folder: nothing that
            // could lead out of it or name the label file.
            bool bad = base.empty() || base == "." || base == ".." || name[0] == '.';
            for (unsigned char c : name)
                if (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) bad = true;
            if (bad)
                return fail((at.empty() ? std::string("the root folder") : at) +
                            ": a directory entry has a name no file can have");
            // Names are compared in upper case because ZEL names ignore letter case: "readme" and
            // "README" would be two files on the host but one name to a program.
            std::string folded;
            for (char c : name) folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            if (!names.insert(folded).second) return fail(where + ": the name is in its folder twice");
            Node n;
            n.name = name;
            n.folder = (attr & ATTR_DIRECTORY) != 0;
            n.time = le16(e, 22);
            n.date = le16(e, 24);
            uint32_t firstCluster = le16(e, 26);
            if (n.folder) {
                if (firstCluster == 0) return fail(where + ": the folder has no clusters");
                if (!chain(firstCluster, where, n.clusters)) return false;
                std::string bytes;
                // A folder's clusters may lie apart in the image, so they are joined before the
                // entries are read in order.
                for (uint32_t c : n.clusters) bytes += std::string(clusterBytes(c));
                if (!entries(bytes, where, false, depth + 1, n.children)) return false;
            } else {
                n.bytes = le32(e, 28);
                if (n.bytes > v.dataBytes) return fail(where + ": its size is larger than the diskette");
                if (n.bytes == 0) {
                    if (firstCluster != 0) return fail(where + ": an empty file has clusters");
                } else {
                    if (!chain(firstCluster, where, n.clusters)) return false;
                    // Rounded up: 1025 bytes in 512-byte clusters need 3. A chain that is longer
                    // is refused as well as one that is shorter, and unpackNodes relies on the
                    // exact count.
                    uint64_t need = (uint64_t{n.bytes} + v.clusterBytes - 1) / v.clusterBytes;
                    if (n.clusters.size() != need)
                        return fail(where + ": its cluster chain does not match its size");
                }
            }
            out.push_back(std::move(n));
        }
        return true;
    }

    // Cluster 2 is the first of the data area, hence the subtraction. c must be a number chain has
    // accepted.
    std::string_view clusterBytes(uint32_t c) const {
        return image.substr(v.dataOffset + uint64_t{c - 2} * v.clusterBytes, v.clusterBytes);
    }
};

// The host time of an entry's local date and time; 0 when it holds none.
time_t hostTime(uint16_t date, uint16_t time) {
    if (date == 0) return 0;
    struct tm t {};
    // Years count from 1980 and seconds in steps of two. Date 0x1E6F is 15, 3, 15, which is 15
    // March 1995; time 0x73CA is 14, 30, 10, which is 14:30:20.
    t.tm_year = 80 + (date >> 9);
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    // Leaves it to mktime to find whether summer time held on that date.
    t.tm_isdst = -1;
    if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday == 0) return 0;
    return std::mktime(&t);
}

void stamp(const std::string& path, const Node& n) {
    time_t when = hostTime(n.date, n.time);
    // An entry without a usable date keeps the time at which the host made the file.
    if (!when) return;
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = when;
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

bool writeAll(const std::string& path, std::string_view data, std::string& error, mode_t mode = 0644) {
    // The file must be new: an existing name, even a symbolic link, makes the open fail, so
    // nothing already there is overwritten or written through.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t w = ::write(fd, data.data() + done, data.size() - done);
        if (w < 0 && errno == EINTR) continue;
        // A short write just goes round again. A write of zero bytes sets no errno, so it is
        // reported as an input/output error rather than looping for ever.
        if (w <= 0) {
            error = path + ": cannot be written: " + std::strerror(w < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(w);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool unpackNodes(std::string_view image, const Volume& v, const std::vector<Node>& nodes, const std::string& dir,
                 std::string& error) {
    for (const Node& n : nodes) {
        std::string path = dir + "/" + n.name;
        if (n.folder) {
            if (::mkdir(path.c_str(), 0755) != 0) {
                error = path + ": cannot be made: " + std::strerror(errno);
                return false;
            }
            if (!unpackNodes(image, v, n.children, path, error)) return false;
        } else {
            std::string data;
            data.reserve(n.bytes);
            for (uint32_t c : n.clusters) {
                uint64_t at = v.dataOffset + uint64_t{c - 2} * v.clusterBytes;
                // The last cluster is cut to the file's size: 1025 bytes in 512-byte clusters are
                // taken as 512, 512 and 1. The subtraction cannot wrap, as parse has matched the
                // chain's length to the size.
                uint64_t take = std::min<uint64_t>(v.clusterBytes, n.bytes - data.size());
                data.append(image.substr(at, take));
            }
            // A ZEL program file is a host program, which the host runs only
            // with its run bits; a FAT directory entry keeps none.
            bool program = data.compare(0, 4,
                                        "\x7f"
                                        "ELF") == 0;
            // The signature above is split into two literals because E is a hexadecimal digit and
            // would otherwise be read as part of the \x escape.
            if (!writeAll(path, data, error, program ? 0755 : 0644)) return false;
            if (program) ::chmod(path.c_str(), 0755);  // whatever the creation mask took away
        }
        // Stamped last: writing a file, or making entries in a folder, would set its modification
        // time anew.
        stamp(path, n);
    }
    return true;
}

// 64-bit FNV-1a over the image, eight bytes at a step: the cache's key.
uint64_t contentHash(std::string_view b) {
    uint64_t h = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        uint64_t w;
        // Copied rather than read through a cast pointer, which could be misaligned. The word is
        // in the host's byte order, and mixing eight bytes at once gives other values than
        // bytewise FNV-1a.
        std::memcpy(&w, b.data() + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < b.size(); ++i) h = (h ^ static_cast<uint8_t>(b[i])) * 1099511628211ull;
    return h;
}

bool readWhole(const std::string& path, std::string& out, struct stat& st, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    // The status is taken from the open file and handed back in st, so mount remembers the stamp
    // of the file it read even if the path was replaced after its first stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is not an image file";
        return false;
    }
    // An image larger than any diskette is refused before it is read.
    constexpr off_t MOST = 64 * 1024 * 1024;
    if (st.st_size > MOST) {
        ::close(fd);
        error = path + ": it is " + std::to_string(st.st_size) + " bytes, larger than any diskette";
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t r = ::read(fd, out.data() + done, out.size() - done);
        if (r < 0 && errno == EINTR) continue;
        // A file that ends early or fails to read leaves out shorter than its status said; the
        // caller then sees only the bytes that arrived.
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    ::close(fd);
    out.resize(done);
    return true;
}

struct Kept {
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime, ctime;
    std::string cache;
    std::shared_ptr<const Mounted> mounted;
};

// The change time is compared as well because a program can set the modification time back after a
// write, but not the change time by the same means.
bool sameStamp(const Kept& k, const struct stat& st) {
    return k.dev == st.st_dev && k.ino == st.st_ino && k.size == st.st_size &&
           k.mtime.tv_sec == st.st_mtim.tv_sec && k.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           k.ctime.tv_sec == st.st_ctim.tv_sec && k.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

std::mutex keptLock;
std::map<std::string, Kept> kept;  // image path -> its mount

}  // namespace

bool parse(std::string_view image, Volume& out, std::string& error) {
    // Starts from an empty volume, so nothing of an earlier parse remains. After a failure out may
    // be partly filled and is not to be used.
    out = Volume{};
    Reader r(image, out, error);
    if (!r.bootSector()) return false;
    std::string_view root = image.substr(r.rootOffset, uint64_t{out.bpb.rootEntries} * ENTRY_BYTES);
    return r.entries(root, "", true, 0, out.root);
}

// The folder must exist already and hold none of the image's names. The label goes into its own
// file at the top; a diskette without one gets no such file.
bool unpackTo(std::string_view image, const Volume& v, const std::string& folder, std::string& error) {
    if (!unpackNodes(image, v, v.root, folder, error)) return false;
    if (!v.label.empty() && !writeAll(folder + "/" + LABEL_FILE, v.label, error)) return false;
    return true;
}

std::string cacheFolderOf(const std::string& machineFolder) { return machineFolder + "/.zel-images"; }

bool isImage(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::shared_ptr<const Mounted> mount(const std::string& path, const std::string& cacheFolder, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    {
        // The lock covers only the lookup, not the reading and unpacking, so a slow image does not
        // hold up other mounts. Two threads may therefore unpack the same image at once, which the
        // steps below allow for.
        std::lock_guard<std::mutex> g(keptLock);
        auto it = kept.find(path);
        if (it != kept.end() && it->second.cache == cacheFolder && sameStamp(it->second, st))
            return it->second.mounted;
    }
    std::string bytes;
    if (!readWhole(path, bytes, st, error)) return nullptr;
    auto m = std::make_shared<Mounted>();
    m->image = path;
    if (!parse(bytes, m->volume, error)) {
        error = path + " is a damaged diskette image: " + error;
        return nullptr;
    }
    char key[40];
    // Sixteen hexadecimal digits and the size, such as "-1474560" at the end for a 1474560-byte
    // image. The path plays no part, so equal images under different names share one folder, and a
    // changed image gets a new one.
    std::snprintf(key, sizeof key, "%016llx-%zu", static_cast<unsigned long long>(contentHash(bytes)),
                  bytes.size());
    m->root = cacheFolder + "/" + key;
    struct stat rs;
    // A folder found under the final name is taken as complete, because it gets that name only
    // after everything has been unpacked.
    if (::stat(m->root.c_str(), &rs) != 0) {
        // Unpacked under a name of this process's own, then renamed: another
        // process unpacking the same image at once renames the same files.
        hosttree::makeFolders(cacheFolder);
        std::string temp = m->root + ".part." + std::to_string(::getpid()) + "." +
                           std::to_string(reinterpret_cast<uintptr_t>(m.get()));
        // Clears what an earlier process with the same number may have left, since mkdir needs the
        // name free. The object's address in the name keeps threads of one process apart.
        hosttree::removeTree(temp);
        if (::mkdir(temp.c_str(), 0755) != 0) {
            error = temp + ": cannot be made: " + std::strerror(errno);
            return nullptr;
        }
        if (!unpackTo(bytes, m->volume, temp, error)) {
            hosttree::removeTree(temp);
            return nullptr;
        }
        if (::rename(temp.c_str(), m->root.c_str()) != 0) {
            // Saved first, since removing the tree may change errno. A rename onto a folder that
            // holds files fails, so the one who comes second drops its own copy and uses the
            // folder already there.
            int err = errno;
            hosttree::removeTree(temp);
            // Another process was first.
            if (::stat(m->root.c_str(), &rs) != 0) {
                error = m->root + ": cannot be made: " + std::strerror(err);
                return nullptr;
            }
        }
    }
    std::lock_guard<std::mutex> g(keptLock);
    // Replaces the entry of an older state of the image. Callers still holding the earlier mount
    // keep it alive through their shared pointer.
    kept[path] = Kept{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, cacheFolder, m};
    return m;
}

}  // namespace zel::diskimage
