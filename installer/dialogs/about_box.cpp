#include "dialogs/about_box.h"

#include "dialogs/dialog_frame.h"
#include "shell/install_state.h"

namespace {

// Sizes and shows the main frame (497 x 320 on a 640 x 480 screen, scaled
// with the screen) where the shell placed it, and has the client create its
// contents.
void ShowMainWindowFirstTime() {
    float xScale = static_cast<float>(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN)) / 640.0f;
    float yScale = static_cast<float>(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)) / 480.0f;
    SHORT width = static_cast<SHORT>(497.0f * xScale);
    SHORT height = static_cast<SHORT>(320.0f * yScale);
    WinSetWindowPos(installState.frameWindow, HWND_TOP, 0, 0, width, height, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    WinPostMsg(installState.clientWindow, UM_CREATECONTROLS, MPVOID, MPVOID);
    installState.aboutFirstTime = 0;
}

}  // namespace

extern "C" MRESULT EXPENTRY ABOUTBOXWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            CenterDialog(dialog);
            return MRFROMLONG(0);
        case WM_COMMAND:  // the OK button, Enter and Esc alike
            WinDismissDlg(dialog, TRUE);
            if (installState.aboutFirstTime) ShowMainWindowFirstTime();
            return MRFROMLONG(0);
        default:
            return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
