/*
 * Places a dialog on the screen and fits it with a system menu. CenterDialog gathers the window
 * positions, the screen size and the main frame's visibility, lets CenterDialogPosition do the
 * arithmetic, and applies the result. AddDialogSystemMenu does not depend on the placement.
 */
#include "dialogs/dialog_frame.h"

#include "resources/tk32dlg.h"
#include "shell/install_state.h"

void CenterDialogPosition(const SWP& dialog, const SWP& owner, BOOL frameVisible, LONG screenWidth,
                          LONG screenHeight, SHORT* x, SHORT* y) {
    // Halving is a signed division truncated toward zero.
    SHORT cx = static_cast<SHORT>(dialog.cx);
    SHORT cy = static_cast<SHORT>(dialog.cy);
    SHORT screenCx = static_cast<SHORT>(screenWidth);
    SHORT screenCy = static_cast<SHORT>(screenHeight);
    SHORT px, py;
    if (frameVisible) {
        // An owner at x 100, 400 wide, and a dialog 201 wide give 100 + 200 - 100 = 200.
        px = static_cast<SHORT>(owner.x + owner.cx / 2 - cx / 2);
        py = static_cast<SHORT>(owner.y + owner.cy / 2 - cy / 2);
    } else {
        px = static_cast<SHORT>(screenCx / 2 - cx / 2);
        py = static_cast<SHORT>(screenCy / 2 - cy / 2);
    }
    if (px < 0) px = 0;
    if (py < 0) py = 0;
    // Comes after the clamp to zero and so wins over it: a dialog 700 wide on a 640 screen starts
    // at -30, is raised to 0 and ends at -60.
    if (px + cx > screenCx) px = static_cast<SHORT>(screenCx - cx);
    if (py + cy > screenCy) py = static_cast<SHORT>(screenCy - cy);
    *x = px;
    *y = py;
}

void CenterDialog(HWND dialog) {
    SWP dialogPos = {};
    SWP ownerPos = {};
    WinQueryWindowPos(dialog, &dialogPos);
    HWND owner = WinQueryWindow(dialog, QW_OWNER);
    if (owner) WinQueryWindowPos(owner, &ownerPos);
    LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // The test is on the main frame, not the owner: the about dialog at
    // start-up is owned by the still invisible main window and so lands in
    // the middle of the screen.
    BOOL frameVisible = installState.frameWindow && WinIsWindowVisible(installState.frameWindow);
    SHORT x, y;
    CenterDialogPosition(dialogPos, ownerPos, frameVisible, screenWidth, screenHeight, &x, &y);
    // Without SWP_SIZE the two zero sizes are ignored and the dialog keeps its own.
    WinSetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

void AddDialogSystemMenu(HWND dialog) {
    HWND menu = WinLoadMenu(dialog, NULLHANDLE, ID_DLGSYSMENU);
    if (!menu) return;
    WinSetWindowULong(menu, QWL_STYLE, WinQueryWindowULong(menu, QWL_STYLE) | MS_TITLEBUTTON);
    // The frame finds its system menu by this id, so it must be set before WM_UPDATEFRAME is sent.
    WinSetWindowUShort(menu, QWS_ID, FID_SYSMENU);
    WinSendMsg(menu, MM_SETITEMHANDLE, MPFROMSHORT(SC_SYSMENU),
               MPFROMLONG(WinGetSysBitmap(HWND_DESKTOP, SBMP_SYSMENU)));
    WinSendMsg(dialog, WM_UPDATEFRAME, MPFROMLONG(FCF_SYSMENU), MPVOID);
    HACCEL accel = WinLoadAccelTable(installState.anchorBlock, NULLHANDLE, ID_DLGSYSMENU);
    WinSetAccelTable(installState.anchorBlock, accel, dialog);
}
