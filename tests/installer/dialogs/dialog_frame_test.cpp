// CenterDialog, AddDialogSystemMenu and the about dialog on the real window
// system.
#include <gtest/gtest.h>

#include "dialogs/about_box.h"
#include "dialogs/dialog_frame.h"
#include "resources/tk32dlg.h"
#include "window_fixture.h"

namespace shell_test {
namespace {

// The structure is cleared first, so a query that fails gives zeros and not leftover values.
// Positions count from the bottom left corner, with y growing upwards.
SWP PositionOf(HWND hwnd) {
    SWP swp = {};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

class DialogFrame : public WindowTest {
protected:
    // The dialog is owned by the main window, so it goes before the base class takes its own
    // things down. A test that loaded none leaves the handle at 0.
    void TearDown() override {
        if (dialog) WinDestroyWindow(dialog);
        WindowTest::TearDown();
    }
    // The dialog procedure has already handled WM_INITDLG when WinLoadDlg returns, so tests see
    // the dialog as its start-up code left it. The handle is kept for TearDown, and a second call
    // overwrites it: a test that loads twice must destroy the first dialog itself.
    HWND Load(ULONG id, PFNWP proc = WinDefDlgProc) {
        dialog = WinLoadDlg(HWND_DESKTOP, installState.frameWindow, proc, NULLHANDLE, id, nullptr);
        EXPECT_NE(dialog, 0u);
        return dialog;
    }
    HWND dialog = 0;
};

TEST_F(DialogFrame, AboutDialogAtStartUpLandsInTheMiddleOfTheScreen) {
    CreateMainWindow();  // invisible, as at start-up
    // The hidden frame sits in a corner, with its middle at 100, 75. The expected middle of 320,
    // 240 is that of the 640 by 480 screen, so a dialog centred on the hidden frame would fail.
    WinSetWindowPos(installState.frameWindow, HWND_TOP, 0, 0, 200, 150, SWP_MOVE | SWP_SIZE);
    Load(DLG_ABOUT, ABOUTBOXWNDPROC);
    SWP d = PositionOf(dialog);
    EXPECT_EQ(d.x, 320 - d.cx / 2);
    EXPECT_EQ(d.y, 240 - d.cy / 2);
    EXPECT_TRUE(WinIsWindowVisible(dialog));
}

TEST_F(DialogFrame, OverTheVisibleMainWindowAndBackOnTheScreen) {
    CreateMainWindow();
    WinSetWindowPos(installState.frameWindow, HWND_TOP, 100, 50, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // This dialog runs with the default procedure, so that the calls to CenterDialog alone decide
    // where it ends up.
    Load(DLG_SETDRIVES);
    SWP d = PositionOf(dialog);
    CenterDialog(dialog);
    SWP c = PositionOf(dialog);
    EXPECT_EQ(c.x, 100 + 200 - d.cx / 2);
    EXPECT_EQ(c.y, 50 + 150 - d.cy / 2);

    // The owner hangs off the bottom left corner: the dialog stays on the screen.
    WinSetWindowPos(installState.frameWindow, HWND_TOP, -350, -250, 400, 300, SWP_MOVE);
    CenterDialog(dialog);
    c = PositionOf(dialog);
    // The owner's middle is now at -150, -100, so plain centring would put the dialog's corner
    // below zero on both axes.
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    // ... and off the top right corner.
    WinSetWindowPos(installState.frameWindow, HWND_TOP, 560, 420, 400, 300, SWP_MOVE);
    CenterDialog(dialog);
    c = PositionOf(dialog);
    // The owner's middle is at 760, 570, beyond the screen. The dialog is held with its right and
    // top edges on the screen's edges.
    EXPECT_EQ(c.x, 640 - d.cx);
    EXPECT_EQ(c.y, 480 - d.cy);
}

TEST_F(DialogFrame, SystemMenuOffersMoveAndSizeOnly) {
    CreateMainWindow();
    Load(DLG_REPORTERROR);
    AddDialogSystemMenu(dialog);
    HWND menu = WinWindowFromID(dialog, FID_SYSMENU);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(WinQueryWindowULong(menu, QWL_STYLE) & MS_TITLEBUTTON);
    MENUITEM mi = {};
    // FALSE looks for the item in the menu itself; the queries with TRUE below also search its
    // submenus, where the move and size items are.
    ASSERT_TRUE(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&mi))));
    EXPECT_TRUE(mi.afStyle & MIS_BITMAP);
    EXPECT_EQ(mi.hItem, WinGetSysBitmap(HWND_DESKTOP, SBMP_SYSMENU));
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_MOVE, TRUE), MPFROMP(&mi))));
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_SIZE, TRUE), MPFROMP(&mi))));
    EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROMP(&mi))));

    // Alt+F7 and Alt+F8 give the items' commands.
    HACCEL accel = WinQueryAccelTable(installState.anchorBlock, dialog);
    ASSERT_NE(accel, 0u);
    const struct {
        USHORT vk;
        USHORT command;
    } keys[] = {{VK_F7, SC_MOVE}, {VK_F8, SC_SIZE}};
    for (const auto& k : keys) {
        // The keystroke is built by hand. WinTranslateAccel rewrites the message in place, so the
        // same structure then holds the system command, with its number in the low half of mp1.
        QMSG msg = {};
        msg.hwnd = dialog;
        msg.msg = WM_CHAR;
        msg.mp1 = MPFROMSH2CH(KC_VIRTUALKEY | KC_ALT, 1, 0);
        msg.mp2 = MPFROM2SHORT(0, k.vk);
        ASSERT_TRUE(WinTranslateAccel(installState.anchorBlock, dialog, accel, &msg));
        EXPECT_EQ(msg.msg, static_cast<ULONG>(WM_SYSCOMMAND));
        EXPECT_EQ(SHORT1FROMMP(msg.mp1), k.command);
    }
}

TEST_F(DialogFrame, AboutDialogHasNoSystemMenu) {
    CreateMainWindow();
    Load(DLG_ABOUT, ABOUTBOXWNDPROC);
    EXPECT_EQ(WinWindowFromID(dialog, FID_SYSMENU), 0u);
}

TEST_F(DialogFrame, FirstDismissalShowsTheMainWindowOnce) {
    CreateMainWindow();
    QMSG msg;
    // Empties the queue first, so that a UM_CREATECONTROLS found later can only come from the
    // dismissal.
    while (WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE)) {
    }
    Load(DLG_ABOUT, ABOUTBOXWNDPROC);
    // The command is sent, not posted, so the dialog has dealt with it when the call returns and
    // the window's state can be checked at once. The request to create the controls waits in the
    // queue, which is why it is looked for there.
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_ABOUT_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    EXPECT_TRUE(WinIsWindowVisible(installState.frameWindow));
    SWP f = PositionOf(installState.frameWindow);
    EXPECT_EQ(f.cx, 497);
    EXPECT_EQ(f.cy, 320);
    EXPECT_EQ(installState.aboutFirstTime, 0);
    bool createControls = false;
    while (WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE))
        if (msg.hwnd == installState.clientWindow && msg.msg == UM_CREATECONTROLS) createControls = true;
    EXPECT_TRUE(createControls);
    // The next Load overwrites the handle, and TearDown destroys only the last one.
    WinDestroyWindow(dialog);

    // A later dismissal changes nothing else.
    WinSetWindowPos(installState.frameWindow, HWND_TOP, 0, 0, 300, 200, SWP_SIZE);
    Load(DLG_ABOUT, ABOUTBOXWNDPROC);
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, 0));
    EXPECT_EQ(PositionOf(installState.frameWindow).cx, 300);
    createControls = false;
    while (WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE))
        if (msg.msg == UM_CREATECONTROLS) createControls = true;
    EXPECT_FALSE(createControls);
}

}  // namespace
}  // namespace shell_test
