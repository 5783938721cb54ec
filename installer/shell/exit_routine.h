// The exit routine, run by the system when the process ends for any reason:
// the shutdown advice after a successful installation, the removal of the
// files copied to the boot drive at start-up, and the release of the
// window-system resources.
#ifndef INSTALLER_SHELL_EXIT_ROUTINE_H
#define INSTALLER_SHELL_EXIT_ROUTINE_H

#include <zel/dos.h>

#define INSTALLED_HELP_FILE "\\ZEL\\HELP\\INSTALL.HLP"

// Ends with DosExitList(EXLST_EXIT).
void APIENTRY ExitRoutine(ULONG termCode);

#endif
