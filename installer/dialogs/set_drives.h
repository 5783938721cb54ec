// The drive selection dialog (dialog 100): one row per selected group with
// the group's label and a drop-down list of the usable drives. OK stores
// the choices and runs the space check, owned by the dialog; the dialog
// closes only when the check lets the installation go on. Cancel (and Esc)
// restore the targets the groups had when the dialog opened.
#ifndef INSTALLER_DIALOGS_SET_DRIVES_H
#define INSTALLER_DIALOGS_SET_DRIVES_H

#include <zel/win.h>

extern "C" MRESULT EXPENTRY SETDRIVESWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
