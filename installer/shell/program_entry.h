// The life of the installer's process: argument scan (in install, the
// version hand-off in its place), the connection to the window system,
// initialisation, the invisible main window, the switch-list entry and the
// message loop.
#ifndef INSTALLER_SHELL_PROGRAM_ENTRY_H
#define INSTALLER_SHELL_PROGRAM_ENTRY_H

#include <zel/types.h>

// The frame of the main window: the standard set without FCF_TASKLIST.
#define MAIN_FRAME_FLAGS                                                                                   \
    (FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_ICON | \
     FCF_ACCELTABLE | FCF_SHELLPOSITION)

// 0 after a normal end of the message loop (or, in install, after the
// hand-off to castor32), 1 when start-up fails.
int InstallerMain(int argc, char* argv[]);

#endif
