// The directory catalogue of the transfer: the top-level directories of the
// diskettes, one run per component group, and where each one goes.
#ifndef INSTALLER_ENGINE_GROUP_DIRECTORIES_H
#define INSTALLER_ENGINE_GROUP_DIRECTORIES_H

#include <zel/zel.h>

#define GROUP_DIRECTORY_COUNT 20

// Relative paths (no drive, no leading backslash), in three consecutive
// runs of groupDirectoryCounts[g] entries, in group order. A position
// counts through the whole catalogue, 0 to 19.
extern PCSZ const groupDirectories[GROUP_DIRECTORY_COUNT];
extern const USHORT groupDirectoryCounts[3];

// The first catalogue position of group g's run.
ULONG FirstGroupDirectory(ULONG g);

// The fixed target directory (below the installation directory) of
// position j, for positions 6 to 9, whose files and subdirectories' files
// all go into that one directory; 0 for every other position.
PCSZ FixedTargetDirectory(ULONG j);

// Builds into `target` (PATH_SIZE characters) the target directory of the
// source directory `source` (a path beginning with sourceDrive and "\"),
// walked for group g at catalogue position j: drive letter, ":", installDir
// and either the source's path below the drive or, at positions 6 to 9, the
// fixed directory. The drive is the group's own, except that positions 6 to
// 9 go to LastSelectedDrive when group 2 is selected. FALSE when the path
// would not fit.
BOOL BuildTargetDirectory(PCHAR target, PCSZ source, ULONG g, ULONG j);

#endif
