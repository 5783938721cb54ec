// The configuration phase's way of telling the user about a failed row.
#ifndef INSTALLER_SYSCONFIG_REPORT_ERROR_H
#define INSTALLER_SYSCONFIG_REPORT_ERROR_H

#include <zel/zel.h>

// Loads string textId (the start of the error sentence) into workerText and
// sends UM_REPORTERROR to the open transfer status dialog, with workerText
// as the first parameter and, as the second, group in the low 16 bits and
// error in the high 16 bits (0: no system message). Returns once the user
// has answered; the answer is then in installState.retryAnswer (and a No
// has set installCancelled).
void SendReportError(ULONG textId, USHORT group, USHORT error);

#endif
