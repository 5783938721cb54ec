/*
 * Turns what the host reports into the values callers of the API expect: errno numbers become
 * return codes, and a struct stat becomes packed times, clamped sizes and attribute bits.
 * Comparing, ordering and matching names all go through fold, so letter case counts only as the
 * last tie-break in nameLess. A search matches a name with matchPattern first and then has
 * fillStatus build its record, which uses packTime for the times and attributesOf for the bits.
 * The functions keep no state between calls; only Fd owns something, a host descriptor.
 */
#include "control/fs.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace zel::fs {

APIRET fromErrno(int e) {
    switch (e) {
        case 0: return NO_ERROR;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES: case EPERM: case EEXIST: case EISDIR: case ELOOP: case EXDEV: return ERROR_ACCESS_DENIED;
        case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case ENOSPC: case EDQUOT: case EFBIG: return ERROR_DISK_FULL;
        case EROFS: return ERROR_WRITE_PROTECT;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EPIPE: return ERROR_BROKEN_PIPE;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ESPIPE: return ERROR_SEEK_ON_DEVICE;
        case EINTR: return ERROR_INTERRUPT;
        case EIO: return ERROR_GEN_FAILURE;
        // An errno not listed still becomes an error, so a failure never reads as NO_ERROR.
        default: return ERROR_GEN_FAILURE;
    }
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool nameLess(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes above 0x7F sort after ASCII even where char is signed;
        // sortByName in find.cpp relies on the same order.
        unsigned char x = static_cast<unsigned char>(fold(a[i]));
        unsigned char y = static_cast<unsigned char>(fold(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

namespace {

// Rest of the pattern is "." followed only by stars: it may match the end of
// a name that has no (further) extension.
bool dotStarTail(std::string_view p) {
    if (p.empty() || p[0] != '.') return false;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i] != '*') return false;
    return p.size() > 1;
}

}  // namespace

// On a mismatch the last star takes one more character and matching resumes just after it. For
// "*.c" and "a.b.c", the first "." matches but "c" fails against "b"; the star then grows to "a.b"
// and the rest fits. At the end of the name, leftover stars match nothing, and a leftover ".*"
// lets "readme.*" match "readme".
bool matchPattern(std::string_view p, std::string_view n) {
    // Iterative glob with one backtrack point (the last star).
    size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (true) {
        if (ni == n.size()) {
            while (pi < p.size() && p[pi] == '*') ++pi;
            if (pi == p.size() || dotStarTail(p.substr(pi))) return true;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
            continue;
        } else if (pi < p.size() && (p[pi] == '?' || fold(p[pi]) == fold(n[ni]))) {
            ++pi;
            ++ni;
            continue;
        }
        if (starP == std::string_view::npos || starN >= n.size()) return false;
        pi = starP + 1;
        ni = ++starN;
    }
}

// Must read only the kind and mode bits of st: listFolder passes one with just the kind filled in.
// The FILE_READONLY that results there does not affect its attribute match.
ULONG attributesOf(const struct stat& st, std::string_view name) {
    ULONG a = FILE_NORMAL;
    if (S_ISDIR(st.st_mode)) a |= FILE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_HIDDEN;
    return a;
}

void packTime(const struct timespec& t, FDATE& date, FTIME& time) {
    time_t secs = t.tv_sec;
    struct tm tm {};
    if (!::localtime_r(&secs, &tm)) {
        date.packed = FIRST_DATE;
        time.packed = 0;
        return;
    }
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date.packed = FIRST_DATE;
        time.packed = 0;
        return;
    }
    // The packed year is seven bits counted from 1980, so 2107 is the last it can hold.
    if (year > 2107) {
        date.packed = LAST_DATE;
        time.packed = LAST_CLOCK;
        return;
    }
    date.packed = packDate(year, tm.tm_mon + 1, tm.tm_mday);
    // A leap second is the last second of its minute.
    time.packed = packClock(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

void fillStatus(const struct stat& st, std::string_view name, FILESTATUS3& out) {
    packTime(st.st_mtim, out.fdateCreation, out.ftimeCreation);
    packTime(st.st_atim, out.fdateLastAccess, out.ftimeLastAccess);
    packTime(st.st_mtim, out.fdateLastWrite, out.ftimeLastWrite);
    bool dir = S_ISDIR(st.st_mode);
    uint64_t size = dir ? 0 : static_cast<uint64_t>(st.st_size);
    out.cbFile = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(size);
    // The largest allocation a ULONG holds is its last whole sector.
    constexpr ULONG MAX_ALLOC = 0xFFFFFFFFu / SECTOR_BYTES * SECTOR_BYTES;
    // Rounded up in 64 bits, so passing the ULONG range is seen rather than wrapped; an empty file
    // gets 0, one byte a whole sector.
    uint64_t alloc = (size + SECTOR_BYTES - 1) / SECTOR_BYTES * SECTOR_BYTES;
    out.cbFileAlloc = alloc > 0xFFFFFFFFull ? MAX_ALLOC : static_cast<ULONG>(alloc);
    out.attrFile = attributesOf(st, name);
}

void Fd::reset(int fd) {
    if (fd_ >= 0) {
        // Keeps the caller's errno, such as that of the failed call whose result is being passed
        // in.
        int saved = errno;
        ::close(fd_);
        errno = saved;
    }
    fd_ = fd;
}

int Fd::close() {
    if (fd_ < 0) return 0;
    int rc = ::close(fd_);
    // Given up even when the close fails, so the number is not closed again after the host may
    // have reused it.
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

}  // namespace zel::fs
