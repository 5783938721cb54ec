// Helpers shared by the file, search and copy calls.
#ifndef ZEL_CONTROL_FS_H
#define ZEL_CONTROL_FS_H

#include <zel/dos.h>

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace zel::fs {

// The system error number for a host errno.
APIRET fromErrno(int e);

// Letter case folding of ZEL names (ASCII letters only; other bytes are
// compared as they are).
inline char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool sameName(std::string_view a, std::string_view b);
// Listing order: case-insensitive, then by bytes so the order is total.
bool nameLess(std::string_view a, std::string_view b);
// True when name matches the pattern (* and ?, case-insensitive; a trailing
// ".*" also matches a name without a dot, so "*.*" matches every name).
bool matchPattern(std::string_view pattern, std::string_view name);

// FILE_* attributes of a host file: FILE_DIRECTORY, FILE_READONLY (no owner
// write bit), FILE_HIDDEN (the host's hidden files: names beginning with a
// dot, except "." and "..").
ULONG attributesOf(const struct stat& st, std::string_view name);

// The system's packed date and time (see FDATE and FTIME): the year counts
// from 1980 in 7 bits, so the dates run from FIRST_DATE to LAST_DATE, and the
// seconds count in twos.
inline constexpr USHORT packDate(int year, int month, int day) {
    return static_cast<USHORT>(((year - 1980) << 9) | (month << 5) | day);
}
inline constexpr USHORT packClock(int hours, int minutes, int seconds) {
    return static_cast<USHORT>((hours << 11) | (minutes << 5) | (seconds / 2));
}
inline constexpr USHORT FIRST_DATE = packDate(1980, 1, 1);
inline constexpr USHORT LAST_DATE = packDate(2107, 12, 31);
inline constexpr USHORT LAST_CLOCK = packClock(23, 59, 58);

// Host time as the system's packed date and time (local time; clamped to
// FIRST_DATE 00:00:00 .. LAST_DATE LAST_CLOCK; a time the host cannot
// convert is FIRST_DATE 00:00:00).
void packTime(const struct timespec& t, FDATE& date, FTIME& time);

// FILESTATUS3 fields of a host file. Its allocation is counted in whole
// sectors, as a capacity drive counts the space a file takes.
inline constexpr ULONG SECTOR_BYTES = 512;
void fillStatus(const struct stat& st, std::string_view name, FILESTATUS3& out);

// A host descriptor owned by one scope: closed when the scope ends, unless
// given away with release() (to the handle table, say). Error exits then
// need no close of their own.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor away: this object no longer closes it.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes what is held (errno kept as it was) and takes fd.
    void reset(int fd = -1);
    // Closes now; 0, or the errno of a close that failed (a write the host
    // reports only at close, on some file systems).
    int close();

private:
    int fd_ = -1;
};

}  // namespace zel::fs

#endif
