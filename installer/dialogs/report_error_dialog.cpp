#include "dialogs/report_error_dialog.h"

#include <string.h>

#include "dialogs/dialog_frame.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/group_labels.h"
#include "shell/install_state.h"

namespace {

// The error report of the main thread.
CHAR errorText[ERROR_TEXT_SIZE];

// Appends `tail` to errorText as far as it fits.
void Append(PCSZ tail) {
    size_t length = strlen(errorText);
    size_t room = ERROR_TEXT_SIZE - 1 - length;
    size_t n = strlen(tail);
    if (n > room) n = room;
    memcpy(errorText + length, tail, n);
    errorText[length + n] = 0;
}

}  // namespace

PCHAR BuildErrorText(PCSZ sentenceStart, USHORT g, USHORT e) {
    errorText[0] = 0;
    Append(sentenceStart);
    size_t labelStart = strlen(errorText);
    if (g < GROUP_COUNT) Append(GroupLabel(g));

    // The label is the title, string 34 and "(size)": cut the gap and the
    // size so that the text ends with the title.
    CHAR gap[TEXT_SIZE];
    WinLoadString(installState.anchorBlock, NULLHANDLE, IDS_LABEL_GAP, TEXT_SIZE, gap);
    PCHAR open = strchr(errorText + labelStart, '(');
    size_t gapLength = strlen(gap);
    if (open && static_cast<size_t>(open - errorText) >= labelStart + gapLength) open[-static_cast<long>(gapLength)] = 0;

    if (e == 0) {
        Append(".\r\n");
        return errorText;
    }
    Append(":\r\n");
    size_t length = strlen(errorText);
    // One character stays free for the terminator.
    ULONG messageLength = 0;
    DosGetMessage(nullptr, 0, errorText + length, static_cast<ULONG>(ERROR_TEXT_SIZE - 1 - length), e, "ZEL001.MSG",
                  &messageLength);
    if (messageLength > ERROR_TEXT_SIZE - 1 - length) messageLength = static_cast<ULONG>(ERROR_TEXT_SIZE - 1 - length);
    errorText[length + messageLength] = 0;
    // Without any text from the message file the number itself is shown,
    // in the form the system's messages begin with.
    if (messageLength == 0) {
        CHAR number[16] = "SYS";
        ULONG digits = e < 10000 ? 4 : 5;
        for (ULONG i = 0, rest = e; i < digits; ++i, rest /= 10) number[3 + digits - 1 - i] = static_cast<CHAR>('0' + rest % 10);
        number[3 + digits] = 0;
        Append(number);
    }
    return errorText;
}

void ReportError(PCSZ sentenceStart, USHORT g, USHORT e) {
    BuildErrorText(sentenceStart, g, e);
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    // The status dialog owns the report during a pass; before the first
    // pass (the set's count cannot be read) there is none, and the main
    // window owns it, as it owns the diskette prompts.
    HWND owner = installState.statusDialog ? installState.statusDialog : installState.frameWindow;
    ULONG answer = WinDlgBox(HWND_DESKTOP, owner, REPORTERRORWNDPROC, NULLHANDLE, DLG_REPORTERROR, errorText);
    installState.retryAnswer = answer == 1 ? 1 : 0;
    // A dialog that could not be shown counts as No.
    if (answer != 1 && answer != 0) installState.installCancelled = 1;
}

extern "C" MRESULT EXPENTRY REPORTERRORWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            CenterDialog(dialog);
            AddDialogSystemMenu(dialog);
            WinSetDlgItemText(dialog, DID_ERROR_TEXT, static_cast<PCSZ>(PVOIDFROMMP(mp2)));
            return MRFROMLONG(0);
        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case DID_ERROR_YES:
                    WinDismissDlg(dialog, 1);
                    break;
                case DID_ERROR_NO:
                    installState.installCancelled = 1;
                    WinDismissDlg(dialog, 0);
                    break;
                default:  // Esc among them: the user must choose
                    break;
            }
            return MRFROMLONG(0);
        default:
            return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
