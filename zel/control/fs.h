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
// Host time as the system's packed date and time (local time; clamped to
// 1980-01-01 .. 2107-12-31).
void packTime(const struct timespec& t, FDATE& date, FTIME& time);
// FILESTATUS3 fields of a host file.
void fillStatus(const struct stat& st, std::string_view name, FILESTATUS3& out);

}  // namespace zel::fs

#endif
