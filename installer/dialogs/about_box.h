// The about dialog (dialog 101): product title and version. Its first
// dismissal sizes and shows the main frame and has the client create its
// contents.
#ifndef INSTALLER_DIALOGS_ABOUT_BOX_H
#define INSTALLER_DIALOGS_ABOUT_BOX_H

#include <zel/win.h>

extern "C" MRESULT EXPENTRY ABOUTBOXWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
