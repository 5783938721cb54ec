// Start-up of the installer after the connection to the window system (in
// install, first its heap): the worker's event and thread, the input hook,
// the group labels, the exit routine, the main window class, the boot and
// source drives, the drive inventory and the copy of the transfer utility to
// the boot drive.
#ifndef INSTALLER_SHELL_INITIALIZATION_H
#define INSTALLER_SHELL_INITIALIZATION_H

#include <zel/types.h>

#include "build_profile.h"

#define MAIN_WINDOW_CLASS "TKInstWindow"
#define TRANSFER_UTILITY "\\FERRIX.EXE"

// Returns 1 when every step succeeded, 0 at the first failure (the steps
// already done are left as they are).
ULONG InitializeInstaller(char* argv[]);

// Sets sourceDrive from the program's path: its drive, or the current drive
// for a path without one. False when neither can be had.
BOOL FindSourceDrive(const char* programPath);

// True when the installer runs from the boot drive itself: "\FERRIX.EXE" on
// the boot drive is then the source's own file, not a copy of it.
BOOL UtilityIsTheSourcesOwn(void);

// Copies "\FERRIX.EXE" from the root of sourceDrive to the root of bootDrive,
// replacing an existing copy (paths built in messageText and captionText).
// From the boot drive itself nothing is copied: the file only has to be
// there. True on success.
BOOL CopyTransferUtility(void);

// Fills every group's label: its title, two blanks (string 34) and its size
// text in parentheses, for example "Sample Programs  (7.7MB)". FALSE when a
// label cannot be stored (install: its heap has no room).
BOOL BuildGroupLabels(void);

#endif
