/*
 * Reports a failure synchronously to the status dialog.
 */
#include "sysconfig/report_error.h"

#include <zel/win.h>

#include "shell/install_state.h"

void SendReportError(ULONG textId, USHORT group, USHORT error) {
    // Overwrites workerText, so a path built there must be rebuilt before a retry.
    WinLoadString(installState.anchorBlock, NULLHANDLE, textId, WORKER_TEXT_SIZE, installState.workerText);
    WinSendMsg(installState.statusDialog, UM_REPORTERROR, MPFROMP(installState.workerText),
               MPFROM2SHORT(group, error));
}
