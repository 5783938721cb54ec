// The installer's side of help: the copy of the help library onto the boot
// drive, the help instance over it with help table 1000, and its end.
#ifndef INSTALLER_SHELL_HELP_H
#define INSTALLER_SHELL_HELP_H

#include <zel/help.h>
#include <zel/win.h>

// The help library on the source diskette, below sourceDrive.
#define SOURCE_HELP_FILE "\\INSTALL.HLP"

// Copies the help library from the source drive into the system's help
// directory on the boot drive and creates the help instance over it.
// Leaves helpInstance non-zero when help is available, 0 otherwise (after
// telling the user why, in a message box owned by the desktop).
void InitializeHelp(void);

// Ends the help instance, if there is one; helpInstance is 0 afterwards and
// stays 0 for the rest of the process.
void EndHelp(void);

#endif
