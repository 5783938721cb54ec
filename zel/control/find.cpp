// Searches: DosFindFirst, DosFindNext, DosFindClose, and the older
// generation's DosFindFirst2 (older.h).
//
// A search lists one folder: its names are taken whole when the search
// begins. Entries come in name order without regard to letter case (then by
// bytes), so a listing is the same on every host file system; a folder other
// than a drive's root lists "." and ".." first. A name matches its pattern
// case-insensitively with * and ?; a trailing ".*" also matches names without
// a dot.
//
// The status of a plain file or folder (what the host's listing says it is)
// is asked for only when its entry is given out: a walk asks for one entry of
// a folder to learn whether it holds files, and a status for each of its
// hundreds of entries would cost it a host call apiece. The search keeps the
// folder open for that. An entry gone (or turned into something a search does
// not list) by the time it is given out is passed over, as one gone while the
// folder is read; one the host will not tell about ends the search with the
// host's reason. Links and entries of a kind the listing does not tell are
// looked at when the search begins, as the drive's confinement needs.
//
// Attribute matching: an entry is found when its hidden, system and
// directory attributes are all among those asked for, so FILE_NORMAL finds
// plain files only and FILE_DIRECTORY finds folders and files alike.
//
// A search keeps the form of the call that began it: DosFindNext fills
// FILEFINDBUF3 records (4-byte aligned, chained by oNextEntryOffset) for a
// search of DosFindFirst, and FILEFINDBUF16 records (one right after the
// other, each as long as its name needs) for one of DosFindFirst2, whose
// handles fit in 16 bits. Both forms share one table of handles.
#include "control/confinement.h"
#include "control/drives.h"
#include "control/fs.h"
#include "control/machine.h"
#include "control/machine_snapshot.h"
#include "control/paths.h"
#include "control/threads.h"

#include <zel/dos.h>
#include <zel/older.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace zel {
namespace {

struct Found {
    std::string name;
    FILESTATUS3 status;
    bool pending = false;  // status not asked for yet (see above)
};

enum class Form { Newer, Older };

struct Search {
    std::vector<Found> entries;
    size_t next = 0;
    Form form = Form::Newer;
    // While entries are pending: the folder, open, and what their sight needs.
    fs::Fd folder;
    std::string hostPath, root;
    ULONG wanted = 0;
};

constexpr size_t MAX_SEARCHES = 1024;
constexpr HDIR FIRST_CREATED = 2;  // 1 is HDIR_SYSTEM

std::mutex searchLock;
std::map<HDIR, Search> searches;
HDIR nextHandle = FIRST_CREATED;

constexpr size_t NAME_OFFSET = offsetof(FILEFINDBUF3, achName);
static_assert(NAME_OFFSET == 29, "FILEFINDBUF3 packs its name at byte 29");
constexpr size_t NAME_OFFSET16 = offsetof(FILEFINDBUF16, achName);
static_assert(NAME_OFFSET16 == 23, "FILEFINDBUF16 packs its name at byte 23");
constexpr HDIR LAST_HANDLE16 = 0xFFFE;  // 0xFFFF is HDIR_CREATE16

size_t entrySize(const Found& f) { return (NAME_OFFSET + f.name.size() + 1 + 3) & ~static_cast<size_t>(3); }

bool matchesAttributes(ULONG attr, ULONG wanted) {
    ULONG strict = attr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY);
    return (strict & ~wanted) == 0;
}

// Puts out[from, end) in listing order (fs::nameLess). A folder of some
// hundred entries is sorted by each name's folded spelling, made once, and
// the entries are moved once: comparing and moving whole entries at every
// step cost a walk as much as reading the folder.
void sortByName(std::vector<Found>& out, size_t from) {
    size_t n = out.size() - from;
    if (n < 2) return;
    std::vector<std::string> folded(n);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = out[from + i].name;
        folded[i].resize(name.size());
        std::transform(name.begin(), name.end(), folded[i].begin(), fs::fold);
        order[i] = i;
    }
    // Folded spellings first (a shorter one that begins the other first),
    // then the bytes: the order of fs::nameLess.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (int c = folded[a].compare(folded[b])) return c < 0;
        return out[from + a].name < out[from + b].name;
    });
    std::vector<Found> sorted;
    sorted.reserve(n);
    for (size_t i : order) sorted.push_back(std::move(out[from + i]));
    std::move(sorted.begin(), sorted.end(), out.begin() + static_cast<std::ptrdiff_t>(from));
}

// Lists the folder `dir` (host path) for `pattern` into the search, its
// entries in their order. A folder the host will not open or read fails the
// search with the host's reason (a folder that cannot be read is not an empty
// one: a walk taking it for one would pass over its files).
APIRET listFolder(const paths::Resolved& dir, const std::string& pattern, ULONG wanted, Search& s) {
    std::vector<Found>& out = s.entries;
    bool atRoot = dir.hostPath == dir.root;
    confinement::RootReal rootReal(dir.root);
    auto consider = [&](const std::string& name, const struct stat& st) {
        if (!fs::matchPattern(pattern, name)) return;
        Found f;
        f.name = name;
        fs::fillStatus(st, name, f.status);
        if (!matchesAttributes(f.status.attrFile, wanted)) return;
        out.push_back(std::move(f));
    };

    // "." and "..": the folder and the one that holds it, as the
    // resolution of the folder found them.
    struct stat st;
    if (!atRoot) {
        consider(".", dir.status);
        if (dir.folderKnown) {
            consider("..", dir.folderStatus);
        } else {
            std::string parent = dir.hostPath.substr(0, dir.hostPath.rfind('/'));
            if (::stat(parent.c_str(), &st) == 0) consider("..", st);
        }
    }
    size_t dots = out.size();

    // Each entry is asked about relative to the open folder.
    DIR* dp = ::opendir(dir.hostPath.c_str());
    if (!dp) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : fs::fromErrno(errno);
    int fd = ::dirfd(dp);
    int failed = 0;
    bool pending = false, asked = false;
    for (;;) {
        errno = 0;
        dirent* e = ::readdir(dp);
        if (!e) {
            failed = errno;
            break;
        }
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (n.size() > paths::MAX_NAME_CHARS || !fs::matchPattern(pattern, n)) continue;  // no status needed
        // A plain file or folder below the root (the root holds the label
        // file) is judged by its kind and name alone; its status waits. The
        // first is asked about at once: a folder that may be listed but not
        // searched fails the search here, as it always has.
        if (!atRoot && asked && (e->d_type == DT_REG || e->d_type == DT_DIR)) {
            struct stat kind{};
            kind.st_mode = e->d_type == DT_DIR ? S_IFDIR : S_IFREG;
            if (!matchesAttributes(fs::attributesOf(kind, n), wanted)) continue;
            Found f;
            f.name = std::string(n);
            f.pending = pending = true;
            out.push_back(std::move(f));
            continue;
        }
        asked = true;
        confinement::Sight sight = confinement::sightAt(fd, dir.hostPath, n, atRoot, rootReal, st);
        // An entry gone since the folder was read is passed over; one the
        // host will not tell about fails the search like the folder would.
        if (sight == confinement::Sight::Absent && errno != ENOENT) {
            failed = errno;
            break;
        }
        if (sight != confinement::Sight::Visible) continue;
        // Only files and folders: a search lists no pipes, sockets or devices.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        consider(std::string(n), st);
    }
    if (pending && !failed) {
        s.folder.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
        if (!s.folder) failed = errno;
    }
    ::closedir(dp);
    if (failed) return fs::fromErrno(failed);
    sortByName(out, dots);
    s.hostPath = dir.hostPath;
    s.root = dir.root;
    s.wanted = wanted;
    return NO_ERROR;
}

// Makes the next entry to give out one with its status: a pending entry is
// asked about now, and passed over when it is gone or no longer one the
// search lists. NO_ERROR, or the host's reason when it will not tell.
APIRET settleNext(Search& s) {
    while (s.next < s.entries.size() && s.entries[s.next].pending) {
        Found& f = s.entries[s.next];
        confinement::RootReal rootReal(s.root);
        struct stat st;
        confinement::Sight sight = confinement::sightAt(s.folder.get(), s.hostPath, f.name, false, rootReal, st);
        if (sight == confinement::Sight::Absent && errno != ENOENT) return fs::fromErrno(errno);
        if (sight == confinement::Sight::Visible && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            fs::fillStatus(st, f.name, f.status);
            if (matchesAttributes(f.status.attrFile, s.wanted)) {
                f.pending = false;
                break;
            }
        }
        ++s.next;
    }
    if (s.next >= s.entries.size()) s.folder.reset();
    return NO_ERROR;
}

// Copies entries from the search into the buffer: as many as the count and
// the buffer allow, each 4-byte aligned, chained by oNextEntryOffset.
APIRET fill3(Search& s, PVOID buf, ULONG cb, PULONG pcount) {
    ULONG max = *pcount;
    *pcount = 0;
    if (APIRET rc = settleNext(s)) return rc;
    if (s.next >= s.entries.size()) return ERROR_NO_MORE_FILES;
    if (NAME_OFFSET + s.entries[s.next].name.size() + 1 > cb) return ERROR_BUFFER_OVERFLOW;
    char* out = static_cast<char*>(buf);
    size_t used = 0, lastAt = 0;
    ULONG n = 0;
    while (n < max && settleNext(s) == NO_ERROR && s.next < s.entries.size()) {
        const Found& f = s.entries[s.next];
        size_t size = entrySize(f);
        size_t exact = NAME_OFFSET + f.name.size() + 1;
        // The last entry need not carry its alignment padding.
        if (used + exact > cb) break;
        char* at = out + used;
        std::memset(at, 0, std::min(size, cb - used));
        ULONG zero = 0;
        std::memcpy(at, &zero, sizeof zero);
        std::memcpy(at + offsetof(FILEFINDBUF3, fdateCreation), &f.status.fdateCreation, 2);
        std::memcpy(at + offsetof(FILEFINDBUF3, ftimeCreation), &f.status.ftimeCreation, 2);
        std::memcpy(at + offsetof(FILEFINDBUF3, fdateLastAccess), &f.status.fdateLastAccess, 2);
        std::memcpy(at + offsetof(FILEFINDBUF3, ftimeLastAccess), &f.status.ftimeLastAccess, 2);
        std::memcpy(at + offsetof(FILEFINDBUF3, fdateLastWrite), &f.status.fdateLastWrite, 2);
        std::memcpy(at + offsetof(FILEFINDBUF3, ftimeLastWrite), &f.status.ftimeLastWrite, 2);
        std::memcpy(at + offsetof(FILEFINDBUF3, cbFile), &f.status.cbFile, 4);
        std::memcpy(at + offsetof(FILEFINDBUF3, cbFileAlloc), &f.status.cbFileAlloc, 4);
        std::memcpy(at + offsetof(FILEFINDBUF3, attrFile), &f.status.attrFile, 4);
        at[offsetof(FILEFINDBUF3, cchName)] = static_cast<char>(f.name.size());
        std::memcpy(at + NAME_OFFSET, f.name.c_str(), f.name.size() + 1);
        if (n > 0) {
            ULONG offset = static_cast<ULONG>(used - lastAt);
            std::memcpy(out + lastAt, &offset, sizeof offset);
        }
        lastAt = used;
        used += size;
        ++n;
        ++s.next;
    }
    *pcount = n;
    return NO_ERROR;
}

// The same in the older records: each one exactly as long as its name
// needs (the name and its zero), the next one right after it.
APIRET fill16(Search& s, PVOID buf, ULONG cb, PULONG pcount) {
    ULONG max = *pcount;
    *pcount = 0;
    if (APIRET rc = settleNext(s)) return rc;
    if (s.next >= s.entries.size()) return ERROR_NO_MORE_FILES;
    if (NAME_OFFSET16 + s.entries[s.next].name.size() + 1 > cb) return ERROR_BUFFER_OVERFLOW;
    char* out = static_cast<char*>(buf);
    size_t used = 0;
    ULONG n = 0;
    while (n < max && settleNext(s) == NO_ERROR && s.next < s.entries.size()) {
        const Found& f = s.entries[s.next];
        size_t exact = NAME_OFFSET16 + f.name.size() + 1;
        if (used + exact > cb) break;
        FILEFINDBUF16 r;
        std::memset(&r, 0, sizeof r);
        r.fdateCreation = f.status.fdateCreation;
        r.ftimeCreation = f.status.ftimeCreation;
        r.fdateLastAccess = f.status.fdateLastAccess;
        r.ftimeLastAccess = f.status.ftimeLastAccess;
        r.fdateLastWrite = f.status.fdateLastWrite;
        r.ftimeLastWrite = f.status.ftimeLastWrite;
        r.cbFile = f.status.cbFile;
        r.cbFileAlloc = f.status.cbFileAlloc;
        r.attrFile = static_cast<USHORT>(f.status.attrFile);
        r.cchName = static_cast<UCHAR>(f.name.size());
        std::memcpy(r.achName, f.name.c_str(), f.name.size() + 1);
        std::memcpy(out + used, &r, exact);
        used += exact;
        ++n;
        ++s.next;
    }
    *pcount = n;
    return NO_ERROR;
}

APIRET fill(Search& s, PVOID buf, ULONG cb, PULONG pcount) {
    return s.form == Form::Older ? fill16(s, buf, cb, pcount) : fill3(s, buf, cb, pcount);
}

// A free handle for a new search (searchLock held); 0 when the table is full.
// Handles are given in turn; an older search's handle must fit in 16 bits.
HDIR newHandle(Form form) {
    if (searches.size() >= MAX_SEARCHES) return 0;
    HDIR last = form == Form::Older ? LAST_HANDLE16 : HDIR_CREATE - 1;
    if (nextHandle < FIRST_CREATED || nextHandle > last) nextHandle = FIRST_CREATED;
    while (searches.count(nextHandle)) {
        ++nextHandle;
        if (nextHandle > last) nextHandle = FIRST_CREATED;
    }
    return nextHandle++;
}

// DosFindFirst in either form. handle: HDIR_CREATE, HDIR_SYSTEM or a handle
// in use; count: in, the most entries wanted, out, the entries given.
APIRET findFirst(PCSZ pszPattern, HDIR& handle, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, ULONG& count,
                 Form form) {
    if (count == 0) return ERROR_INVALID_PARAMETER;
    HDIR wantedHandle = handle;
    if (wantedHandle != HDIR_CREATE && wantedHandle != HDIR_SYSTEM) {
        std::lock_guard<std::mutex> g(searchLock);
        if (!searches.count(wantedHandle)) return ERROR_INVALID_HANDLE;
    }

    // The folder part is an ordinary path; the last component is the pattern.
    std::string_view request = pszPattern;
    if (request.size() > paths::MAX_PATH_CHARS) return ERROR_FILENAME_EXCED_RANGE;
    size_t cut = request.find_last_of("\\/");
    std::string folder, pattern;
    if (cut != std::string_view::npos) {
        folder = std::string(request.substr(0, cut + 1));
        pattern = std::string(request.substr(cut + 1));
    } else if (request.size() >= 2 && request[1] == ':') {
        folder = std::string(request.substr(0, 2));
        pattern = std::string(request.substr(2));
    } else {
        pattern = std::string(request);
    }
    if (pattern.empty()) return ERROR_NO_MORE_FILES;
    for (unsigned char c : pattern)
        if (c < 0x20 || c == '<' || c == '>' || c == '|' || c == '"' || c == ':') return ERROR_INVALID_NAME;
    if (pattern.size() > paths::MAX_NAME_CHARS) return ERROR_FILENAME_EXCED_RANGE;

    const auto held = machineSnapshot();
    std::string_view folderPath = folder.empty() ? std::string_view(".") : std::string_view(folder);
    if (paths::namesPlainFile(*held, folderPath)) return ERROR_PATH_NOT_FOUND;
    paths::Resolved dir = paths::resolve(*held, folderPath);
    if (dir.error) return dir.error;
    if (!dir.exists || !dir.isDir) return ERROR_PATH_NOT_FOUND;

    Search s;
    s.form = form;
    APIRET rc = listFolder(dir, pattern, flAttribute, s);
    ULONG given = count;
    if (rc == NO_ERROR) rc = fill(s, pfindbuf, cbBuf, &given);
    std::lock_guard<std::mutex> g(searchLock);
    if (rc) {
        // A search that finds nothing holds no handle; one begun again on a
        // handle in use ends the old search there.
        if (wantedHandle != HDIR_CREATE) searches.erase(wantedHandle);
        count = 0;
        return rc;
    }
    HDIR h = wantedHandle;
    if (h == HDIR_CREATE) {
        h = newHandle(form);
        if (h == 0) return ERROR_NO_MORE_SEARCH_HANDLES;
    }
    searches[h] = std::move(s);
    handle = h;
    count = given;
    return NO_ERROR;
}

}  // namespace
}  // namespace zel

using namespace zel;

extern "C" APIRET APIENTRY DosFindFirst(PCSZ pszPattern, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                                        PULONG pcFileNames, ULONG ulInfoLevel) {
    threads::checkpoint();
    if (!pszPattern || !phdir || !pfindbuf || !pcFileNames) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    HDIR h = *phdir;
    ULONG count = *pcFileNames;
    APIRET rc = findFirst(pszPattern, h, flAttribute, pfindbuf, cbBuf, count, Form::Newer);
    *pcFileNames = count;  // unchanged unless entries were looked for
    if (rc == NO_ERROR) *phdir = h;
    return rc;
}

extern "C" APIRET16 APIENTRY DosFindFirst2(PCSZ pszFileName, PHDIR16 phdir, USHORT usAttribute, PVOID pBuf,
                                           USHORT cbBuf, PUSHORT pcSearch, USHORT usInfoLevel, ULONG ulReserved) {
    threads::checkpoint();
    if (!pszFileName || !phdir || !pBuf || !pcSearch || ulReserved != 0) return ERROR_INVALID_PARAMETER;
    if (usInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    HDIR h = *phdir == HDIR_CREATE16 ? HDIR_CREATE : *phdir;
    ULONG count = *pcSearch;
    APIRET rc = findFirst(pszFileName, h, usAttribute, pBuf, cbBuf, count, Form::Older);
    *pcSearch = static_cast<USHORT>(count);  // unchanged unless entries were looked for
    if (rc == NO_ERROR) *phdir = static_cast<HDIR16>(h);
    return static_cast<APIRET16>(rc);
}

extern "C" APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
    threads::checkpoint();
    if (!pfindbuf || !pcFilenames) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(searchLock);
    auto it = searches.find(hDir);
    if (it == searches.end()) return ERROR_INVALID_HANDLE;
    if (*pcFilenames == 0) return ERROR_INVALID_PARAMETER;
    return fill(it->second, pfindbuf, cbfindbuf, pcFilenames);
}

extern "C" APIRET APIENTRY DosFindClose(HDIR hDir) {
    threads::checkpoint();
    std::lock_guard<std::mutex> g(searchLock);
    return searches.erase(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
