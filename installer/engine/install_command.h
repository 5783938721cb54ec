// The install command: the space check, the diskette sequence, one result
// line per group, and the return of the main window to an empty selection.
#ifndef INSTALLER_ENGINE_INSTALL_COMMAND_H
#define INSTALLER_ENGINE_INSTALL_COMMAND_H

#include <zel/win.h>

// Runs on the main thread for the Install menu item and returns when the
// installation has ended (or when the user declined a space warning, which
// leaves the selection as it was).
void RunInstallCommand(void);

// The end of an installation, once the diskette sequence has returned:
// writes result lines 10 to 12 (string 35 or 36 with the group's drive for
// a selected group, empty for the others), sets shutdownNeeded for a group
// that did not fail, lowers the free space of every target drive once by
// the sum of the groups installed on it, and clears the selection: check
// boxes unchecked and enabled again, selected and failed 0, the desktop
// marks cleared, menu items 210 and 220 disabled, selectedCount and
// spaceConfirmed 0.
void FinishInstallation(void);

// Enables or disables the three check boxes; while an installation runs
// they are disabled so the selection cannot change under the worker.
void EnableGroupCheckBoxes(BOOL enable);

#endif
