#include "dialogs/transfer_status.h"

#include "dialogs/dialog_frame.h"
#include "dialogs/report_error_dialog.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "shell/worker_event.h"

namespace {

// Disables a main menu item, looked for in the submenus as well.
void DisableMenuItem(HWND menu, USHORT id) {
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
}

}  // namespace

extern "C" MRESULT EXPENTRY TRANSFILESWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    InstallState& s = installState;
    switch (msg) {
        case WM_INITDLG: {
            // The dialog stays where its template puts it.
            AddDialogSystemMenu(dialog);
            // Stored before the worker is released, so that every text and
            // message of the pass reaches this dialog.
            s.statusDialog = dialog;
            HWND menu = WinWindowFromID(s.frameWindow, FID_MENU);
            DisableMenuItem(menu, IDM_SETDRIVES);
            DisableMenuItem(menu, IDM_INSTALL);
            ReleaseWorker();
            return MRFROMLONG(0);
        }
        case UM_REPORTERROR:
            // The worker waits in its send; held suspended as well, it goes
            // on only once the answer has been stored.
            DosSuspendThread(s.workerThread);
            ReportError(static_cast<PCSZ>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
            DosResumeThread(s.workerThread);
            return MRFROMLONG(0);
        case UM_PASSDONE:
            WinDismissDlg(dialog, 1);
            return MRFROMLONG(0);
        case WM_COMMAND:  // Enter and Esc do not close the dialog
            return MRFROMLONG(0);
        default:
            return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
