// Where the focus goes back to: a frame remembers the window inside it that
// last had the focus, and activation (after a dialog, a message box, or an
// ownerless window hides) gives it back there.
#include "support.h"

#include <string>

using namespace wintest;

namespace {

const DLGITEM items[] = {
    {WC_BUTTON, 20, "Box", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 45, 60, 10},
    {WC_BUTTON, 30, "OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 5, 5, 38, 13},
};
const DLGTEMPLATE dialogs[] = {
    {60, "Focus dialog", FCF_TITLEBAR | FCF_DLGBORDER, FS_DLGBORDER, 20, 20, 120, 80,
     sizeof items / sizeof items[0], items},
};
const RESOURCES res = {0, nullptr, 0, nullptr, 0, nullptr, 1, dialogs, 0, nullptr, 0, nullptr, 0, nullptr};

// The key the dialog is ended with; 0 ends it by WinDismissDlg.
USHORT endKey = 0;

MRESULT EXPENTRY EndingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: WinPostMsg(hwnd, WM_USER, nullptr, nullptr); return nullptr;
        case WM_USER:
            if (endKey)
                postKeyToFocus(endKey, endKey == VK_ENTER ? '\r' : 0);
            else
                WinDismissDlg(hwnd, 5);
            return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The client: its check boxes, and WM_USER + 1 presses Enter in whatever
// then has the focus (a message box's default button).
MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 1) {
        postKeyToFocus(VK_ENTER, '\r');
        return nullptr;
    }
    return RecProc(hwnd, msg, mp1, mp2);
}

class Focus : public ::testing::Test {
protected:
    void SetUp() override {
        log.clear();
        WinRegisterResources(0, &res);
        WinRegisterClass(hab, "FocusClient", ClientProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "FocusClient", "Owner", 0, 0, 8, &client);
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 300, 200, SWP_SIZE | SWP_MOVE);
        first = WinCreateWindow(client, WC_BUTTON, "First", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 100,
                                120, 20, client, HWND_TOP, 1, nullptr, nullptr);
        second = WinCreateWindow(client, WC_BUTTON, "Second", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 60,
                                 120, 20, client, HWND_TOP, 2, nullptr, nullptr);
        WinSetFocus(HWND_DESKTOP, second);
    }
    void TearDown() override { WinDestroyWindow(frame); }
    HWND frame = 0, client = 0, first = 0, second = 0;
};

TEST_F(Focus, EndingADialogGivesTheOwnersControlItsFocusBack) {
    struct Case {
        const char* what;
        USHORT key;
        bool ownerHadFocus;  // the frame itself had it, as when a menu gave it back to its owner
        bool owned;
    } cases[] = {
        {"Enter", VK_ENTER, false, true},
        {"Esc", VK_ESC, false, true},
        {"dismissed", 0, false, true},
        {"Esc, asked from the frame", VK_ESC, true, true},
        {"Enter, without an owner", VK_ENTER, false, false},
        {"Esc, without an owner, asked from the frame", VK_ESC, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WinSetFocus(HWND_DESKTOP, second);
        if (c.ownerHadFocus) {
            // the frame holds the focus itself: it settles on its last control
            WinSetFocus(HWND_DESKTOP, frame);
            EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), second);
        }
        endKey = c.key;
        WinDlgBox(HWND_DESKTOP, c.owned ? frame : 0, EndingProc, 0, 60, nullptr);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), second);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    }
}

TEST_F(Focus, EnterInAMessageBoxThenTheFocusIsBackOnTheControl) {
    WinPostMsg(client, WM_USER + 1, nullptr, nullptr);  // taken inside the box's loop
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, frame, "Text", "Box", 0, MB_OK), static_cast<ULONG>(MBID_OK));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), second);
    // and the keys work there at once: Tab moves on, Space checks
    postKeyToFocus(VK_SPACE, ' ');
    pump();
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(second, BM_QUERYCHECK, nullptr, nullptr)), 1);
}

TEST_F(Focus, HidingTheActiveWindowActivatesItsOwnerWithItsLastFocus) {
    ULONG fcf = FCF_TITLEBAR;
    HWND other = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "", "Other", 0, 0, 9, nullptr);
    WinSetOwner(other, frame);
    WinSetFocus(HWND_DESKTOP, other);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other);
    WinShowWindow(other, FALSE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), second);
    // activating the frame again (a click on its title) also settles there
    WinShowWindow(other, TRUE);
    WinSetFocus(HWND_DESKTOP, other);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), second);
    // a control that can no longer take it is skipped: the frame keeps it
    WinSetFocus(HWND_DESKTOP, other);
    WinEnableWindow(second, FALSE);
    WinSetFocus(HWND_DESKTOP, frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), frame);
    WinDestroyWindow(other);
}

}  // namespace
