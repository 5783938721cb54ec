// Start-up of castor32 after the connection to the window system: the
// worker's event and thread, the input hook, the group labels, the exit
// routine, the main window class, the boot and source drives, the drive
// inventory and the copy of the transfer utility to the boot drive.
#ifndef INSTALLER_SHELL_INITIALIZATION_H
#define INSTALLER_SHELL_INITIALIZATION_H

#include <zel/types.h>

#define MAIN_WINDOW_CLASS "TKInstWindow"
#define WORKER_STACK_SIZE 32768
#define TRANSFER_UTILITY "\\FERRIX.EXE"

// Returns 1 when every step succeeded, 0 at the first failure (the steps
// already done are left as they are).
ULONG InitializeInstaller(char* argv[]);

// Fills every group's label: its title, two blanks (string 34) and its size
// text in parentheses, for example "Sample Programs  (7.7MB)".
void BuildGroupLabels(void);

#endif
