// Dialogs from templates, their keys and modal loops, message boxes, and the
// input hook inside those loops.
#include "graphics/font.h"
#include "support.h"
#include "window/internal.h"

#include <algorithm>
#include <cstring>

using namespace wintest;

namespace {

const DLGITEM items[] = {
    {WC_STATIC, 10, "Label", WS_VISIBLE | SS_TEXT, 5, 60, 80, 8},
    {WC_BUTTON, 20, "One", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 45, 60, 10},
    {WC_BUTTON, 21, "Two", WS_VISIBLE | BS_AUTOCHECKBOX, 5, 35, 60, 10},
    {WC_BUTTON, 22, "Three", WS_VISIBLE | BS_AUTOCHECKBOX, 5, 25, 60, 10},
    {WC_BUTTON, 30, "OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 5, 5, 38, 13},
    {WC_BUTTON, 31, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 50, 5, 38, 13},
};
const DLGTEMPLATE dialogs[] = {
    {50, "Test dialog", FCF_TITLEBAR | FCF_DLGBORDER, FS_DLGBORDER | WS_SAVEBITS | WS_CLIPSIBLINGS, 20, 20, 120, 80,
     sizeof items / sizeof items[0], items},
};
const RESOURCES res = {0, nullptr, 0, nullptr, 0, nullptr, 1, dialogs, 0, nullptr, 0, nullptr, 0, nullptr};

// The keys the dialog procedure of a test posts at WM_INITDLG.
std::vector<std::pair<USHORT, USHORT>> script;
std::vector<USHORT> focusIds;  // the focus after each key
void* seenData = nullptr;
HWND ownerSeen = 0;
bool ownerEnabledInside = true;

MRESULT EXPENTRY DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            seenData = PVOIDFROMMP(mp2);
            for (auto [vk, ch] : script) {
                // each key goes to whatever has the focus when it is taken
                WinPostMsg(hwnd, WM_USER, MPFROM2SHORT(vk, ch), nullptr);
            }
            WinPostMsg(hwnd, WM_USER + 1, nullptr, nullptr);
            return nullptr;
        case WM_USER:
            postKeyToFocus(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            return nullptr;
        case WM_USER + 1:
            // after the keys and what they posted: note the owner's state, then end
            if (LONGFROMMP(mp1) < 4) {
                WinPostMsg(hwnd, WM_USER + 1, MPFROMLONG(LONGFROMMP(mp1) + 1), nullptr);
                return nullptr;
            }
            ownerSeen = WinQueryWindow(hwnd, QW_OWNER);
            ownerEnabledInside = ownerSeen && WinIsWindowEnabled(ownerSeen);
            WinPostMsg(hwnd, WM_USER + 2, nullptr, nullptr);
            return nullptr;
        case WM_USER + 2: WinDismissDlg(hwnd, 99); return nullptr;
        case WM_CHAR: {
            MRESULT r = WinDefDlgProc(hwnd, msg, mp1, mp2);
            if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) {
                HWND f = WinQueryFocus(HWND_DESKTOP);
                focusIds.push_back(WinQueryWindowUShort(f, QWS_ID));
            }
            return r;
        }
        case WM_COMMAND:
            log.push_back(describe(msg, mp1, mp2));
            return nullptr;  // stays open
        case WM_CONTROL: log.push_back(describe(msg, mp1, mp2)); return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        log.clear();
        focusIds.clear();
        script.clear();
        WinRegisterResources(0, &res);
        WinRegisterClass(hab, "Rec", RecProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "Rec", "Owner", 0, 0, 7, &client);
    }
    void TearDown() override { WinDestroyWindow(frame); }
    HWND frame = 0, client = 0;
};

TEST_F(Dialog, DefaultDialogKeys) {
    struct Case {
        std::vector<std::pair<USHORT, USHORT>> keys;
        std::vector<std::string> commands;
        std::vector<USHORT> focus;  // after each key
    } cases[] = {
        {{{VK_ENTER, '\r'}}, {"WM_COMMAND 30"}, {20}},                 // the default button
        {{{VK_ESC, 0}}, {"WM_COMMAND 2"}, {20}},                       // DID_CANCEL
        {{{VK_TAB, '\t'}, {VK_TAB, '\t'}, {VK_TAB, '\t'}}, {}, {30, 31, 20}},  // tab stops, wrapping
        {{{VK_BACKTAB, 0}}, {}, {31}},
        {{{VK_DOWN, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_UP, 0}}, {}, {21, 22, 20, 22}},  // within the group
        {{{VK_RIGHT, 0}, {VK_TAB, '\t'}, {VK_RIGHT, 0}, {VK_ENTER, '\r'}}, {"WM_COMMAND 31"}, {21, 30, 31, 31}},
        {{{VK_SPACE, ' '}}, {"WM_CONTROL 20 1"}, {}},                  // the check box uses it
    };
    for (const Case& c : cases) {
        log.clear();
        focusIds.clear();
        script = c.keys;
        int data = 5;
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, DlgProc, 0, 50, &data), 99u);
        EXPECT_EQ(seenData, &data);
        EXPECT_EQ(log, c.commands);
        EXPECT_EQ(focusIds, c.focus);
    }
}

TEST_F(Dialog, ModalDialogDisablesItsOwnerUntilItEnds) {
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    WinDlgBox(HWND_DESKTOP, frame, DlgProc, 0, 50, nullptr);
    EXPECT_EQ(ownerSeen, frame);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    // without an owner every other window stays operable
    WinDlgBox(HWND_DESKTOP, 0, DlgProc, 0, 50, nullptr);
    EXPECT_EQ(ownerSeen, 0u);
    EXPECT_TRUE(WinIsWindowEnabled(frame));
}

// A dialog that centres, shows and activates itself at WM_INITDLG, as the
// installer's dialogs do, still starts with the focus on its first tab stop.
MRESULT EXPENTRY SelfActivatingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG)
        WinSetWindowPos(hwnd, HWND_TOP, 30, 30, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    return DlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Dialog, SelfActivatingDialogFocusesItsFirstTabStop) {
    script = {{VK_SPACE, ' '}, {VK_TAB, '\t'}};
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, SelfActivatingProc, 0, 50, nullptr), 99u);
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CONTROL 20 1"}));  // the space reached check box 20
    EXPECT_EQ(focusIds, (std::vector<USHORT>{30}));  // the box uses the space; Tab reaches the dialog
}

TEST_F(Dialog, LoadProcessDismiss) {
    HWND d = WinLoadDlg(HWND_DESKTOP, frame, DlgProc, 0, 50, nullptr);
    ASSERT_NE(d, 0u);
    EXPECT_FALSE(WinIsWindowVisible(d));  // the template is not visible
    EXPECT_EQ(WinWindowFromID(d, 21) != 0, true);
    char t[16];
    EXPECT_EQ(WinQueryDlgItemText(d, 10, sizeof t, t), 5u);
    WinSetDlgItemText(d, 10, "New");
    WinQueryDlgItemText(d, 10, sizeof t, t);
    EXPECT_STREQ(t, "New");
    WinSendDlgItemMsg(d, 22, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(d, 22, BM_QUERYCHECK, nullptr, nullptr)), 1);
    EXPECT_EQ(WinProcessDlg(d), 99u);
    EXPECT_FALSE(WinIsWindowVisible(d));
    EXPECT_TRUE(WinIsWindow(hab, d));  // WinProcessDlg does not destroy it
    WinDestroyWindow(d);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, DlgProc, 0, 4242, nullptr), static_cast<ULONG>(DID_ERROR));
}

TEST_F(Dialog, TitleBarLiesAboveTheTemplatesControls) {
    // The template's top control ends 12 dialog units below its top edge,
    // less than the title bar needs in our font's dialog units.
    HWND d = WinLoadDlg(HWND_DESKTOP, frame, DlgProc, 0, 50, nullptr);
    ASSERT_NE(d, 0u);
    SWP title{}, label{}, dialog{};
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(d, FID_TITLEBAR), &title));
    ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(d, 10), &label));
    ASSERT_TRUE(WinQueryWindowPos(d, &dialog));
    EXPECT_GE(title.y, label.y + label.cy);
    EXPECT_LE(title.y + title.cy, dialog.cy);
    WinDestroyWindow(d);
}

// --- the input hook inside modal loops -------------------------------------
std::vector<std::string> hookSaw;

BOOL EXPENTRY QuitHook(HAB, PQMSG q, ULONG) {
    if (q->msg != WM_QUIT) return FALSE;
    hookSaw.push_back("WM_QUIT");
    // answer whatever box or dialog is active, then discard the quit
    HWND a = WinQueryActiveWindow(HWND_DESKTOP);
    if (WinWindowFromID(a, MBID_YES))
        postKeyToFocus(VK_ENTER, '\r');  // a message box: its default button
    else
        WinPostMsg(a, WM_USER + 9, nullptr, nullptr);
    return TRUE;
}

MRESULT EXPENTRY QuitDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    }
    if (msg == WM_USER + 9) {
        WinDismissDlg(hwnd, 7);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Dialog, HookSeesQuitInDialogAndMessageBoxLoops) {
    hookSaw.clear();
    ASSERT_TRUE(WinSetHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(QuitHook), 0));
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, QuitDlgProc, 0, 50, nullptr), 7u);
    EXPECT_EQ(hookSaw, (std::vector<std::string>{"WM_QUIT"}));
    // A message box: the quit waits in the queue until the box's loop takes
    // it; the hook answers the box by posting Enter to its focus.
    WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);
    ULONG r = WinMessageBox(HWND_DESKTOP, frame, "Quit?", "Caption", 600, MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
    EXPECT_EQ(r, static_cast<ULONG>(MBID_YES));
    EXPECT_EQ(hookSaw.size(), 2u);
    WinReleaseHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(QuitHook), 0);
    // without a hook the quit ends the box's loop and stays for the outer loop
    WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, frame, "x", "y", 1, MB_OK), static_cast<ULONG>(DID_ERROR));
    QMSG q;
    EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
}

// --- message boxes ------------------------------------------------------------
struct BoxCase {
    ULONG style;
    std::vector<USHORT> buttons;
    USHORT def;
};

std::vector<BoxCase> boxCases = {
    {MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE, {MBID_OK}, MBID_OK},
    {MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE, {MBID_YES, MBID_NO}, MBID_YES},
    {MB_YESNO | MB_ICONEXCLAMATION | MB_HELP | MB_MOVEABLE, {MBID_YES, MBID_NO, MBID_HELP}, MBID_YES},
    {MB_ENTER | MB_MOVEABLE, {MBID_ENTER}, MBID_ENTER},
    {MB_OKCANCEL | MB_DEFBUTTON2, {MBID_OK, MBID_CANCEL}, MBID_CANCEL},
};
std::vector<USHORT> found;
std::vector<std::string> helpAsked;

bool boxOpen = false;  // between the box's first message and its return
bool sysMenuSeen = false;
LONG textLines = 0;
bool boxStuck = false;

BOOL EXPENTRY BoxHook(HAB, PQMSG q, ULONG) {
    if (q->msg == WM_USER + 6) {
        // A few rounds after the keys: a box still open did not take them;
        // end it so that the test fails instead of waiting forever.
        if (LONGFROMMP(q->mp1) < 4) {
            WinPostQueueMsg(hmq, WM_USER + 6, MPFROMLONG(LONGFROMMP(q->mp1) + 1), nullptr);
        } else if (boxOpen) {
            boxStuck = true;
            WinDismissDlg(WinQueryActiveWindow(HWND_DESKTOP), MBID_ERROR);
        }
        return TRUE;
    }
    if (q->msg != WM_USER + 5) return FALSE;
    boxOpen = true;
    sysMenuSeen = WinWindowFromID(WinQueryActiveWindow(HWND_DESKTOP), FID_SYSMENU) != 0;
    {
        SWP t;
        WinQueryWindowPos(WinWindowFromID(WinQueryActiveWindow(HWND_DESKTOP), zel::win::MSGBOX_TEXT_ID), &t);
        textLines = t.cy / zel::gfx::systemFont().metrics.lMaxBaselineExt;
    }
    HWND box = WinQueryActiveWindow(HWND_DESKTOP);
    found.clear();
    for (USHORT id : {MBID_OK, MBID_CANCEL, MBID_YES, MBID_NO, MBID_ENTER, MBID_HELP})
        if (WinWindowFromID(box, id)) found.push_back(id);
    // Help first (it must not close the box), then Esc, then Enter.
    HWND help = WinWindowFromID(box, MBID_HELP);
    if (help) postClick(help);
    postKeyToFocus(VK_ESC);
    postKeyToFocus(VK_ENTER, '\r');
    WinPostQueueMsg(hmq, WM_USER + 6, MPFROMLONG(0), nullptr);
    return TRUE;
}

BOOL EXPENTRY HelpHook(HAB, SHORT mode, SHORT topic, SHORT sub, PRECTL) {
    helpAsked.push_back(std::to_string(mode) + " " + std::to_string(topic) + " " + std::to_string(sub));
    return TRUE;
}

TEST_F(Dialog, MessageBoxesAreBuiltFromTheirStyle) {
    EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE, 0x4020);
    EXPECT_EQ(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE, 0x4014);
    EXPECT_EQ(MB_ENTER | MB_MOVEABLE, 0x4007);
    EXPECT_EQ(MB_YESNO | MB_ICONEXCLAMATION | MB_HELP | MB_MOVEABLE, 0x6024);
    WinSetHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(BoxHook), 0);
    WinSetHook(hab, HMQ_CURRENT, HK_HELP, reinterpret_cast<PFN>(HelpHook), 0);
    for (const BoxCase& c : boxCases) {
        helpAsked.clear();
        WinPostQueueMsg(hmq, WM_USER + 5, nullptr, nullptr);
        boxStuck = false;
        ULONG r = WinMessageBox(HWND_DESKTOP, frame,
                                "A text long enough to be wrapped over several lines of the box, since a message "
                                "box is never wider than three fifths of the screen, whatever it says.",
                                "Caption", 610, c.style);
        EXPECT_EQ(sysMenuSeen, (c.style & MB_MOVEABLE) != 0) << std::hex << c.style;  // it can be moved
        EXPECT_GE(textLines, 2) << std::hex << c.style;
        boxOpen = false;
        pump();  // the rest of the WM_USER + 6 rounds, before the next box
        EXPECT_FALSE(boxStuck) << std::hex << c.style;
        std::vector<USHORT> want = c.buttons;
        std::sort(want.begin(), want.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, want) << std::hex << c.style;
        // Esc closes only a box with a Cancel button; otherwise Enter picks the default.
        bool cancel = std::find(c.buttons.begin(), c.buttons.end(), MBID_CANCEL) != c.buttons.end();
        EXPECT_EQ(r, cancel ? static_cast<ULONG>(MBID_CANCEL) : c.def) << std::hex << c.style;
        if (c.style & MB_HELP)
            EXPECT_EQ(helpAsked, (std::vector<std::string>{std::to_string(HLPM_WINDOW) + " 610 610"}));
        else
            EXPECT_TRUE(helpAsked.empty());
        EXPECT_TRUE(WinIsWindowEnabled(frame));
    }
    WinReleaseHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(BoxHook), 0);
    WinReleaseHook(hab, HMQ_CURRENT, HK_HELP, reinterpret_cast<PFN>(HelpHook), 0);
}

// --- a dialog given a reduced system menu at WM_INITDLG ------------------------
const RESMENUITEM sysButton[] = {{"", SC_SYSMENU, MIS_SUBMENU | MIS_BITMAP, 0, 401}};
const RESMENUITEM sysPull[] = {
    {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"~Size\tAlt+F8", SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
};
const RESMENU sysMenus[] = {{400, 1, sysButton}, {401, 2, sysPull}};
const ACCEL sysKeys[] = {
    {AF_CHAR | AF_CONTROL | AF_SYSCOMMAND, '-', SC_SYSMENU},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F7, SC_MOVE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F8, SC_SIZE},
};
const RESACCELTABLE sysAccels[] = {{400, 3, sysKeys}};
const DLGTEMPLATE titled[] = {
    {60, "Titled", FCF_TITLEBAR | FCF_DLGBORDER, FS_DLGBORDER | WS_SAVEBITS | WS_CLIPSIBLINGS, 20, 20, 120, 80,
     sizeof items / sizeof items[0], items},
};
const RESOURCES sysRes = {0, nullptr, 2, sysMenus, 1, sysAccels, 1, titled, 0, nullptr, 0, nullptr, 0, nullptr};
std::vector<std::pair<USHORT, USHORT>> sysKeysToPost;  // (vk, char with Ctrl when vk is 0)

MRESULT EXPENTRY SysMenuDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: {
            HWND m = WinLoadMenu(hwnd, 0, 400);
            WinSetWindowULong(m, QWL_STYLE, WinQueryWindowULong(m, QWL_STYLE) | MS_TITLEBUTTON);
            WinSetWindowUShort(m, QWS_ID, FID_SYSMENU);
            WinSendMsg(m, MM_SETITEMHANDLE, MPFROMSHORT(SC_SYSMENU),
                       MPFROMLONG(WinGetSysBitmap(HWND_DESKTOP, SBMP_SYSMENU)));
            WinSendMsg(hwnd, WM_UPDATEFRAME, MPFROMLONG(FCF_SYSMENU), nullptr);
            WinSetAccelTable(hab, WinLoadAccelTable(hab, 0, 400), hwnd);
            WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
            return nullptr;
        }
        case WM_USER:  // one key at a time, each after the last was handled
            if (sysKeysToPost.empty()) {
                // what the last key posted comes first
                if (LONGFROMMP(mp1) < 2) WinPostMsg(hwnd, WM_USER, MPFROMLONG(LONGFROMMP(mp1) + 1), nullptr);
                else WinDismissDlg(hwnd, 1);
                return nullptr;
            }
            {
                auto [vk, ch] = sysKeysToPost.front();
                sysKeysToPost.erase(sysKeysToPost.begin());
                postKeyToFocus(vk, ch, vk ? (vk == VK_F7 || vk == VK_F8 ? KC_ALT : 0) : KC_CTRL);
            }
            WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
            return nullptr;
        case WM_SYSCOMMAND: log.push_back(describe(msg, mp1, mp2)); break;  // SC_SYSMENU opens the menu
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Dialog, ReducedSystemMenuSitsInTheTitleBarAndGivesItsCommands) {
    WinRegisterResources(0, &sysRes);
    struct Case {
        std::vector<std::pair<USHORT, USHORT>> keys;
        std::vector<std::string> commands;
    } cases[] = {
        {{{VK_F7, 0}}, {"WM_SYSCOMMAND 32769"}},                      // Alt+F7: SC_MOVE
        {{{VK_F8, 0}}, {"WM_SYSCOMMAND 32768"}},                      // Alt+F8: SC_SIZE
        // Ctrl+- (SC_SYSMENU) opens the pull-down on Move; Down goes to Size
        {{{0, '-'}, {VK_DOWN, 0}, {VK_ENTER, '\r'}}, {"WM_SYSCOMMAND 32775", "WM_SYSCOMMAND 32768"}},
        {{{0, '-'}, {VK_ENTER, '\r'}}, {"WM_SYSCOMMAND 32775", "WM_SYSCOMMAND 32769"}},
    };
    for (const Case& c : cases) {
        log.clear();
        sysKeysToPost = c.keys;
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, SysMenuDlgProc, 0, 60, nullptr), 1u);
        EXPECT_EQ(log, c.commands);
    }
    // The layout: the system menu is the left end of the title row.
    HWND d = WinLoadDlg(HWND_DESKTOP, frame, SysMenuDlgProc, 0, 60, nullptr);
    HWND sys = WinWindowFromID(d, FID_SYSMENU);
    HWND title = WinWindowFromID(d, FID_TITLEBAR);
    ASSERT_NE(sys, 0u);
    EXPECT_EQ(WinWindowFromID(d, FID_MENU), 0u);  // it was renamed, not added
    SWP ds, ss, ts;
    WinQueryWindowPos(d, &ds);
    WinQueryWindowPos(sys, &ss);
    WinQueryWindowPos(title, &ts);
    EXPECT_EQ(ss.y, ts.y);
    EXPECT_EQ(ss.x + ss.cx, ts.x);
    EXPECT_EQ(ss.y + ss.cy, ds.cy - 3);  // under the dialog border
    MENUITEM mi;
    ASSERT_TRUE(WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&mi)));
    EXPECT_EQ(mi.hItem, WinGetSysBitmap(HWND_DESKTOP, SBMP_SYSMENU));
    // there is no Close: the menu offers exactly Move and Size
    EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(sys, MM_ISITEMVALID, MPFROM2SHORT(SC_CLOSE, TRUE), nullptr)));
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(sys, MM_ISITEMVALID, MPFROM2SHORT(SC_SIZE, TRUE), nullptr)));
    WinDestroyWindow(d);
    WinRegisterResources(0, &res);
}

}  // namespace
