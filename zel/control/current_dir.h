// The current disk and the current directory of each drive, for this
// process. A path without a drive names the current disk; a path without a
// leading "\" starts at its drive's current directory. Until a program sets
// them the current disk is the boot drive and every current directory is
// the drive's root, so a program that never sets them sees every path from
// a root, as before there were current directories.
//
// A child started by DosExecPgm begins in the current disk and directory of
// its parent: the parent's are passed as ZEL_CURDIR=X:\DIR (the directories
// of the other drives begin at their roots).
#ifndef ZEL_CONTROL_CURRENT_DIR_H
#define ZEL_CONTROL_CURRENT_DIR_H

#include <string>

namespace zel {
struct MachineConfig;
}

namespace zel::curdir {

inline constexpr const char* ZEL_CURDIR_ENV = "ZEL_CURDIR";

// The current disk (0 = A); the boot drive while the one set is not a
// drive of the machine.
int drive(const MachineConfig& m);
// Drive d's current directory below its root: "DIR\SUB", "" for the root.
std::string directory(int d);
// Sets them (the callers check that the drive and the directory exist).
void setDrive(int d);
void setDirectory(int d, const std::string& belowRoot);
// ZEL_CURDIR's value for a child: "X:\DIR", or "" while nothing was set.
std::string forChild(const MachineConfig& m);
// Forgets what was set, as at the process's start (ZEL_CURDIR is read again):
// for a process that attaches one fresh machine after another, as tests do.
void forget();

}  // namespace zel::curdir

#endif
