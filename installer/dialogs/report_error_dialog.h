// The error report dialog (dialog 103) and the error text it shows: the
// worker's sentence start, the group's title, and the system's message for
// the error number from "ZEL001.MSG".
#ifndef INSTALLER_DIALOGS_REPORT_ERROR_DIALOG_H
#define INSTALLER_DIALOGS_REPORT_ERROR_DIALOG_H

#include <zel/win.h>

// The error report is built in a buffer of its own on the main thread.
#define ERROR_TEXT_SIZE 1024

extern "C" MRESULT EXPENTRY REPORTERRORWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// Builds the error text into errorText (ERROR_TEXT_SIZE characters):
// sentence start, group g's title, then ":" CR LF and system message e, or
// "." CR LF when e is 0. Returns errorText.
PCHAR BuildErrorText(PCSZ sentenceStart, USHORT g, USHORT e);

// Builds the error text, sounds the error alarm and shows dialog 103 owned
// by statusDialog; stores its answer in retryAnswer (1 Yes, 0 No; No also
// sets installCancelled). Main thread, inside UM_REPORTERROR.
void ReportError(PCSZ sentenceStart, USHORT g, USHORT e);

#endif
