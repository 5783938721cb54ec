// The transfer status dialog (dialog 102): open during each pass of the
// worker; releases the worker when it opens, shows its progress in three
// lines, relays its error reports and closes on UM_PASSDONE.
#ifndef INSTALLER_DIALOGS_TRANSFER_STATUS_H
#define INSTALLER_DIALOGS_TRANSFER_STATUS_H

#include <zel/win.h>

extern "C" MRESULT EXPENTRY TRANSFILESWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
