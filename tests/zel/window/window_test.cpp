// Frames, controls, menus, accelerators, resources and fonts, on one thread.
#include "graphics/font.h"
#include "support.h"
#include "window/observe.h"

#include <cstring>
#include <functional>
#include <string>

using namespace wintest;

namespace {

// Drives real windows with posted input and sent messages, then compares the log, the focus and
// what the windows answer. The tables below are registered as the resources of module 0, and the
// Frame fixture builds its standard window from the entries with id 1. Frame tests post to that
// window, drain the queue and check the result; the tests after them need no frame and set up what
// they use. Many expectations rest on the order, ids and attributes in these tables, so a change
// here reaches far. The log is cleared before the frame is built, so anything recorded during
// construction would show up in a test's comparison.
const RESSTRING strings[] = {{1, "Window title"}, {2, "A longer text for the limit"}};
// The last number of an entry names the menu it opens: File (100) opens menu 101 and Help (300)
// opens menu 301. Tests ask the bar for items 100 and 300 to get at the pull-down windows.
const RESMENUITEM barItems[] = {
    {"~File", 100, MIS_TEXT | MIS_SUBMENU, 0, 101},
    {"~Help", 300, MIS_TEXT | MIS_SUBMENU, 0, 301},
};
// The order counts: keyboard tests reach Save with a fixed number of Down keys, and the mouse test
// works out its height from the rows above it. Open... starts disabled, which several tests rely
// on.
const RESMENUITEM fileItems[] = {
    {"~Open...", 110, MIS_TEXT, MIA_DISABLED, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Save", 120, MIS_TEXT, 0, 0},
    {"E~xit\tF3", 130, MIS_TEXT, 0, 0},
};
const RESMENUITEM helpItems[] = {{"~About", 310, MIS_TEXT, 0, 0}};
// Each entry is id, item count, items. The counts are written by hand and must follow the arrays:
// 2 for the bar, 4 for File with its separator, 1 for Help.
const RESMENU menus[] = {{1, 2, barItems}, {101, 4, fileItems}, {301, 1, helpItems}};
// 130 and 110 are also menu items, so the state of the item decides whether the key gives its
// command. 131 is in no menu and is given all the same.
const ACCEL keys[] = {
    {AF_VIRTUALKEY, VK_F3, 130},
    {AF_VIRTUALKEY, VK_F5, 110},  // the item is disabled: never given
    {AF_CHAR | AF_CONTROL | AF_SYSCOMMAND, '-', SC_SYSMENU},
    {AF_CHAR, 'q', 131},
};
const RESACCELTABLE accels[] = {{1, sizeof keys / sizeof keys[0], keys}};
// Pairs of count and table: 2 strings, 3 menus, 1 accelerator table; the remaining kinds are
// empty.
const RESOURCES res = {2, strings, 3, menus, 1, accels, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr};

// Gives each test a new active frame of 400 x 300 with a recording client, and an emptied queue.
// Commands, control notices and keys that end up at the client are read from log.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        log.clear();
        // Must come before the frame is created: FCF_MENU and FCF_ACCELTABLE load menu 1 and
        // accelerator table 1 from these resources during WinCreateStdWindow.
        WinRegisterResources(0, &res);
        WinRegisterClass(hab, "Rec", RecProc, CS_SIZEREDRAW, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                    FCF_ICON | FCF_ACCELTABLE | FCF_SHELLPOSITION;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "Rec", "Window title", 0, 0, 1, &client);
        ASSERT_NE(frame, 0u);
        // FCF_SHELLPOSITION leaves the first size and place to the system, so the size is fixed
        // here. Without SWP_MOVE the two zeros are ignored; a test that needs the frame's place on
        // the screen has to query it.
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 400, 300, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        menu = WinWindowFromID(frame, FID_MENU);
        // Takes out what creation and activation posted, so that the first message a test gets
        // from the queue is its own.
        pump();
    }
    // The client, the frame controls and any boxes made by child() are descendants of the frame
    // and go with it.
    void TearDown() override { WinDestroyWindow(frame); }
    HWND child(USHORT id, ULONG style) {
        // Each id gets its own row: id 0 at y 10, id 1 at 40, id 2 at 70, with 10 free between
        // boxes of height 20. The client is parent and owner, so notices and keys the box does not
        // use reach RecProc.
        return WinCreateWindow(client, WC_BUTTON, "box", WS_VISIBLE | style, 10, 10 + id * 30, 100, 20, client,
                               HWND_TOP, id, nullptr, nullptr);
    }
    HWND frame = 0, client = 0, menu = 0;
};

TEST_F(Frame, StandardFrameHasItsControlsAndTree) {
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 1);
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
    EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
    for (USHORT id : {FID_TITLEBAR, FID_SYSMENU, FID_MINMAX, FID_MENU, FID_CLIENT})
        EXPECT_NE(WinWindowFromID(frame, id), 0u) << id;
    SWP fs, cs;
    WinQueryWindowPos(frame, &fs);
    WinQueryWindowPos(client, &cs);
    EXPECT_EQ(fs.cx, 400);
    EXPECT_EQ(fs.cy, 300);
    EXPECT_TRUE(fs.fl & SWP_SHOW);
    EXPECT_GT(cs.cx, 300);  // the client fills what the frame controls leave
    // y counts from the bottom, so y + cy is the client's top edge. It must be below 276: what
    // stands above the client takes more than 24 of the 300.
    EXPECT_LT(cs.cy + cs.y, 300 - 2 * 12);
    char title[64];
    WinQueryWindowText(frame, sizeof title, title);
    EXPECT_STREQ(title, "Window title");
    // the system menu offers Close
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    // The search flag TRUE is needed because Close sits in the pull-down of the system menu, not
    // in its top level.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sys, MM_ISITEMVALID, MPFROM2SHORT(SC_CLOSE, TRUE), nullptr)), TRUE);
}

TEST_F(Frame, CloseBecomesQuitOnTheWindowsQueue) {
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    QMSG q;
    ASSERT_TRUE(WinGetMsg(hab, &q, 0, 0, 0));
    WinDispatchMsg(hab, &q);  // frame -> WM_CLOSE to the client -> default: WM_QUIT
    // WinGetMsg returns FALSE for WM_QUIT and waits on an empty queue, so a quit that was never
    // posted would show as a hang here, not as a failed check.
    EXPECT_FALSE(WinGetMsg(hab, &q, 0, 0, 0));
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CLOSE"}));
}

// The keys are posted as WM_CHAR and turned into commands while they are taken from the queue, so
// the loop below sees WM_SYSCOMMAND in q itself. An accelerator whose item is disabled uses up the
// key: F5 leaves neither a command nor a WM_CHAR in the log.
TEST_F(Frame, AcceleratorsAreTranslatedBeforeDispatch) {
    // The numbers are the decimal forms of the SC_ values: 0x8007 (SC_SYSMENU) is 32775 and 0x8001
    // (SC_MOVE) is 32769.
    struct Case {
        USHORT vk, ch, mods;
        std::vector<std::string> expect;
    } cases[] = {
        {VK_F3, 0, 0, {"WM_COMMAND 130"}},
        {VK_F5, 0, 0, {}},                                   // its menu item is disabled
        {0, '-', KC_CTRL, {"WM_SYSCOMMAND 32775"}},          // AF_SYSCOMMAND: SC_SYSMENU
        {0, 'Q', 0, {"WM_COMMAND 131"}},                     // AF_CHAR ignores case
        {VK_F7, 0, KC_ALT, {"WM_SYSCOMMAND 32769"}},         // the system table: SC_MOVE
        {VK_F6, 0, 0, {"WM_CHAR 37"}},                       // no accelerator: to the focus
    };
    for (const Case& c : cases) {
        log.clear();
        WinSetFocus(HWND_DESKTOP, client);
        // a client that records WM_SYSCOMMAND would not see the frame's: watch the frame
        postKey(client, c.vk, c.ch, c.mods);
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
            if (q.msg == WM_SYSCOMMAND) {
                log.push_back(describe(q.msg, q.mp1, q.mp2));
                EXPECT_EQ(q.hwnd, frame);
                // The message is dropped instead of dispatched: SC_MOVE or SC_SYSMENU would put
                // the frame into a move or menu mode that lasts into the next case.
                continue;
            }
            WinDispatchMsg(hab, &q);
        }
        EXPECT_EQ(log, c.expect) << "vk " << c.vk << " ch " << c.ch;
    }
}

TEST_F(Frame, MenuAttributesReachSubmenusOnlyWhenAsked) {
    // Looks through the submenus as well and masks the answer, so the result is either
    // MIA_DISABLED or 0.
    auto disabled = [&](USHORT id) {
        return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED)));
    };
    EXPECT_EQ(disabled(110), MIA_DISABLED);
    // without the include-submenus flag the bar does not find the item
    EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(110, FALSE),
                                         MPFROM2SHORT(MIA_DISABLED, 0))));
    EXPECT_EQ(disabled(110), MIA_DISABLED);
    // The second parameter is a mask and the new value of the masked bits: (MIA_DISABLED, 0)
    // enables the item, (MIA_DISABLED, MIA_DISABLED) disables it.
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(110, TRUE),
                                        MPFROM2SHORT(MIA_DISABLED, 0))));
    EXPECT_EQ(disabled(110), 0);
    // Save was enabled, so this is the opposite change, again made through the bar; its neighbour
    // 130 must stay as it was.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(120, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    EXPECT_EQ(disabled(120), MIA_DISABLED);
    EXPECT_EQ(disabled(130), 0);
}

TEST_F(Frame, KeyboardMenuChoosesEnabledItemsOnly) {
    // F10 goes to the bar, the first Down opens File on Open..., and a second Down lands on Save.
    // Enter therefore gives nothing after one Down and 120 after two. Right moves to Help first,
    // where one Down reaches About (310).
    struct Case {
        std::vector<std::pair<USHORT, USHORT>> keys;  // vk, char
        std::vector<std::string> expect;
    } cases[] = {
        {{{VK_F10, 0}, {VK_DOWN, 0}, {VK_ENTER, '\r'}}, {}},                // Open... is disabled
        {{{VK_F10, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_ENTER, '\r'}}, {"WM_COMMAND 120"}},  // skips the separator
        {{{VK_F10, 0}, {VK_DOWN, 0}, {0, 'x'}}, {"WM_COMMAND 130"}},        // mnemonic
        {{{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_ENTER, '\r'}}, {"WM_COMMAND 310"}},
        {{{VK_F10, 0}, {VK_DOWN, 0}, {VK_ESC, 0}, {VK_ESC, 0}, {VK_F6, 0}}, {"WM_CHAR 37"}},  // back to the client
        // Alt alone, like F10 (its press reaches the client as any key does)
        {{{VK_ALT, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_ENTER, '\r'}}, {"WM_CHAR 11", "WM_COMMAND 120"}},
    };
    for (const Case& c : cases) {
        log.clear();
        WinSetFocus(HWND_DESKTOP, client);
        for (auto [vk, ch] : c.keys) {
            if (vk == VK_ALT) {  // pressed and released with no other key between
                HWND f = WinQueryFocus(HWND_DESKTOP);
                // Built by hand because postKey does not set KC_LONEKEY. That flag on the release
                // says that Alt was pressed alone, which is what makes it act as the menu key.
                WinPostMsg(f, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_ALT, 1, 0), MPFROM2SHORT(0, VK_ALT));
                WinPostMsg(f, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_KEYUP | KC_PREVDOWN | KC_LONEKEY, 1, 0),
                           MPFROM2SHORT(0, VK_ALT));
            } else {
                postKeyToFocus(vk, ch);
            }
            // Menus move the focus, and the next key is posted to whichever window has it then.
            // Posting all keys at once would send them to the client.
            pump();
        }
        EXPECT_EQ(log, c.expect);
        // Closes whatever the case left open, so the next one starts outside the menu; the check
        // after it shows that the client has the focus again.
        WinSendMsg(menu, MM_ENDMENUMODE, nullptr, nullptr);
        pump();
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    }
    // Alt+mnemonic opens the menu from the client
    log.clear();
    // No virtual key, just the character 'h' with Alt held. About is the first item of Help and is
    // already selected when the menu opens, so Enter alone gives 310.
    postKeyToFocus(0, 'h', KC_ALT);
    pump();
    postKeyToFocus(VK_ENTER, '\r');
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"WM_COMMAND 310"}));
}

TEST_F(Frame, MouseOpensPullDownAndChoosesItem) {
    MENUITEM mi;
    // Fills mi with the item of the bar; hwndSubMenu is the pull-down's window, which can be asked
    // for while it is still hidden.
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(100, FALSE), MPFROMP(&mi)));
    postClick(menu);  // the centre of the bar is on an item, and stays in the bar
    pump();
    // Click "File" by its position (the first item starts at x 0).
    WinPostMsg(menu, WM_BUTTON1DOWN, MPFROM2SHORT(4, 4), nullptr);
    WinPostMsg(menu, WM_BUTTON1UP, MPFROM2SHORT(4, 4), nullptr);
    pump();
    ASSERT_TRUE(WinIsWindowVisible(mi.hwndSubMenu));
    // second row of the pull-down after the disabled first one and the separator: Save
    RECTL r;
    WinQueryWindowRect(mi.hwndSubMenu, &r);
    // This row height and the 2 and 6 below repeat the menu's own layout and have to change
    // together with it.
    LONG row = zel::gfx::systemFont().metrics.lMaxBaselineExt + 4;
    // Goes down from the top: the edge (2), the row of Open..., the separator (6) and half of
    // Save's row. With a row of 20 and yTop 80 that is 80 - 2 - 20 - 6 - 10 = 42.
    LONG y = r.yTop - 2 - row - 6 - row / 2;
    WinPostMsg(mi.hwndSubMenu, WM_BUTTON1DOWN, MPFROM2SHORT(10, y), nullptr);
    WinPostMsg(mi.hwndSubMenu, WM_BUTTON1UP, MPFROM2SHORT(10, y), nullptr);
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"WM_COMMAND 120"}));
    EXPECT_FALSE(WinIsWindowVisible(mi.hwndSubMenu));
}

// The screen point at the centre of a menu item (the bar's or a shown
// pull-down's), and the id of the item a menu shows selected (0: none).
POINTL itemCentre(HWND menuWindow, SHORT id) {
    // Item rectangles are relative to their menu window, so the window's own corner is added. For
    // a window at x 20 and an item from 10 to 50 the result is 20 + 30 = 50. The snapshot is taken
    // anew at each call because opening a menu changes it.
    for (const auto& v : zel::win::observe::snapshot()) {
        if (v.hwnd != menuWindow) continue;
        for (const auto& it : v.menuItems)
            if (it.id == id)
                return {v.rc.xLeft + (it.rc.xLeft + it.rc.xRight) / 2, v.rc.yBottom + (it.rc.yBottom + it.rc.yTop) / 2};
    }
    // Marks the test as failed but does not stop it; the caller goes on with the point (0, 0).
    ADD_FAILURE() << "no item " << id;
    return {0, 0};
}
// Takes the first selected item it finds. The answer is 0 as well when the snapshot does not hold
// the window, so a closed menu looks like one with nothing selected.
SHORT selectedItem(HWND menuWindow) {
    for (const auto& v : zel::win::observe::snapshot())
        if (v.hwnd == menuWindow)
            for (const auto& it : v.menuItems)
                if (it.selected) return it.id;
    return 0;
}

TEST_F(Frame, MenusFollowThePointer) {
    MENUITEM file{}, help{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(100, FALSE), MPFROMP(&file));
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(300, FALSE), MPFROMP(&help));
    using zel::win::observe::postMouse;
    // The point is in screen coordinates and no window is named. Pumping after each event lets a
    // menu open or close before the next step looks for its items.
    auto at = [](ULONG msg, POINTL p) {
        postMouse(msg, p.x, p.y);
        pump();
    };
    POINTL outside{200, 100};  // the client, below the menus
    struct Step {
        ULONG msg;
        HWND menu;  // where: an item of this menu, or outside when 0
        SHORT item;
    };
    // fileOpen and helpOpen say which pull-downs are still shown after the last step;
    // selectedInFile is compared just when File should be open. Releasing on the disabled Open...
    // gives no command and leaves File open with 110 highlighted, while releasing on Save gives
    // 120 and closes it.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> commands;
        bool fileOpen, helpOpen;
        SHORT selectedInFile;
    } cases[] = {
        {"press on the bar, drag onto an item, release",
         {{WM_BUTTON1DOWN, menu, 100}, {WM_MOUSEMOVE, file.hwndSubMenu, 120}, {WM_BUTTON1UP, file.hwndSubMenu, 120}},
         {"WM_COMMAND 120"}, false, false, 0},
        {"drag along the bar to the next pull-down",
         {{WM_BUTTON1DOWN, menu, 100}, {WM_MOUSEMOVE, menu, 300}, {WM_MOUSEMOVE, help.hwndSubMenu, 310},
          {WM_BUTTON1UP, help.hwndSubMenu, 310}},
         {"WM_COMMAND 310"}, false, false, 0},
        {"release off every menu closes it",
         {{WM_BUTTON1DOWN, menu, 100}, {WM_MOUSEMOVE, file.hwndSubMenu, 130}, {WM_BUTTON1UP, 0, 0}},
         {}, false, false, 0},
        {"a click opens it; the item under the pointer is highlighted",
         {{WM_BUTTON1DOWN, menu, 100}, {WM_BUTTON1UP, menu, 100}, {WM_MOUSEMOVE, file.hwndSubMenu, 130},
          {WM_MOUSEMOVE, file.hwndSubMenu, 120}},
         {}, true, false, 120},
        {"a disabled item is highlighted but not chosen",
         {{WM_BUTTON1DOWN, menu, 100}, {WM_MOUSEMOVE, file.hwndSubMenu, 110}, {WM_BUTTON1UP, file.hwndSubMenu, 110}},
         {}, true, false, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // The point is looked up as the step runs, not when the table is built: item 120 can be
        // found once the press on File has opened its pull-down.
        for (const Step& st : c.steps) at(st.msg, st.menu ? itemCentre(st.menu, st.item) : outside);
        EXPECT_EQ(log, c.commands);
        EXPECT_EQ(WinIsWindowVisible(file.hwndSubMenu) != 0, c.fileOpen);
        EXPECT_EQ(WinIsWindowVisible(help.hwndSubMenu) != 0, c.helpOpen);
        if (c.fileOpen) {
            EXPECT_EQ(selectedItem(file.hwndSubMenu), c.selectedInFile);
        }
        // Two of the cases end with File still open, so menu mode is ended before the next press
        // on the bar.
        WinSendMsg(menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), nullptr);
        pump();
    }
}

TEST_F(Frame, MinimizedFrameIsAnIconThatADoubleClickRestores) {
    HWND box = child(1, BS_AUTOCHECKBOX);
    // Puts the focus on a control inside the client, so that the end of the test can tell whether
    // restoring gives it back to that control and not merely to the frame.
    WinSetFocus(HWND_DESKTOP, box);
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    // Restore lies in the pull-down of the system menu, hence the search flag. It is disabled
    // while the frame has its normal size and enabled while it is an icon or maximized.
    auto restoreDisabled = [&] {
        return (SHORT1FROMMR(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(SC_RESTORE, TRUE),
                                        MPFROMSHORT(MIA_DISABLED))) &
                MIA_DISABLED) != 0;
    };
    EXPECT_TRUE(restoreDisabled());  // nothing to restore
    // The place and size to compare with after restoring; they are read here because the system
    // chose the place.
    SWP before{};
    WinQueryWindowPos(frame, &before);
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pump();
    SWP icon{};
    WinQueryWindowPos(frame, &icon);
    EXPECT_TRUE(icon.fl & SWP_MINIMIZE);
    EXPECT_EQ(icon.x, 0);  // at the bottom left
    EXPECT_EQ(icon.y, 0);
    EXPECT_LT(icon.cx, before.cx);
    EXPECT_FALSE(restoreDisabled());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), frame);  // the icon holds it
    // the icon takes the clicks itself: one opens the system menu, the
    // second of a double click closes it and restores the frame
    using zel::win::observe::postMouse;
    // The frame's parent is the desktop, so its position is already a screen position. An icon 40
    // wide at x 0 is clicked at x 20.
    POINTL at{icon.x + icon.cx / 2, icon.y + icon.cy / 2};
    postMouse(WM_BUTTON1DOWN, at.x, at.y);
    postMouse(WM_BUTTON1UP, at.x, at.y);
    pump();
    MENUITEM sm{};
    // The system menu's top level holds the item SC_SYSMENU, whose submenu is the window that
    // opens on the first click. No search flag is needed for it.
    WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&sm));
    EXPECT_TRUE(WinIsWindowVisible(sm.hwndSubMenu));
    // The second press of a double click arrives as WM_BUTTON1DBLCLK, not as another
    // WM_BUTTON1DOWN. The queue was drained in between so that the open menu could be checked
    // first.
    postMouse(WM_BUTTON1DBLCLK, at.x, at.y);
    postMouse(WM_BUTTON1UP, at.x, at.y);
    pump();
    EXPECT_FALSE(WinIsWindowVisible(sm.hwndSubMenu));
    SWP after{};
    WinQueryWindowPos(frame, &after);
    EXPECT_FALSE(after.fl & SWP_MINIMIZE);
    EXPECT_EQ(std::vector<LONG>({after.x, after.y, after.cx, after.cy}),
              std::vector<LONG>({before.x, before.y, before.cx, before.cy}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), box);  // back on the control
    EXPECT_TRUE(restoreDisabled());
    // maximized, it fills the screen
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pump();
    WinQueryWindowPos(frame, &after);
    EXPECT_EQ(std::vector<LONG>({after.x, after.y, after.cx, after.cy}),
              std::vector<LONG>({0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                                 WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)}));
    EXPECT_FALSE(restoreDisabled());
}

TEST_F(Frame, AClickOutsideAnOpenMenuClosesIt) {
    MENUITEM file{};
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(100, FALSE), MPFROMP(&file));
    WinPostMsg(menu, WM_BUTTON1DOWN, MPFROM2SHORT(4, 4), nullptr);
    WinPostMsg(menu, WM_BUTTON1UP, MPFROM2SHORT(4, 4), nullptr);
    pump();
    ASSERT_TRUE(WinIsWindowVisible(file.hwndSubMenu));
    // on the client, as the display posts it (this used to hang the program)
    SWP p{};
    WinQueryWindowPos(frame, &p);
    // postMouse wants screen coordinates, so the frame's corner is added. 50 in from the lower
    // left is inside the client of a 400 x 300 frame and away from the bar at the top.
    zel::win::observe::postMouse(WM_BUTTON1DOWN, p.x + 50, p.y + 50);
    zel::win::observe::postMouse(WM_BUTTON1UP, p.x + 50, p.y + 50);
    pump();
    EXPECT_FALSE(WinIsWindowVisible(file.hwndSubMenu));
    // Closing the menu this way must not choose an item, so no command was recorded.
    EXPECT_TRUE(log.empty());
}

TEST_F(Frame, CheckBoxClickThenDoubleClick) {
    HWND box = child(0, BS_AUTOCHECKBOX);
    std::vector<USHORT> states;
    // Posts four messages: down, up, double click, up. The loop below dispatches them one by one
    // and asks for the check state after each.
    postClick(box, true);
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(hab, &q);
        states.push_back(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)));
    }
    // Id 0, then the notice code: 1 for the click and 2 for the double click. Both change an
    // automatic check box, so it is checked by the first and cleared by the second.
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CONTROL 0 1", "WM_CONTROL 0 2"}));
    EXPECT_EQ(states.back(), 0);  // toggled twice
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), box);
}

TEST_F(Frame, SpaceTogglesFocusedCheckBoxOtherKeysGoToOwner) {
    HWND box = child(1, BS_AUTOCHECKBOX);
    WinSetFocus(HWND_DESKTOP, box);
    // Nothing is dispatched before pump(), so all three keys are posted to the box. It uses Space
    // itself and reports a click; Tab and Down go on to its owner, the client, which records them
    // as WM_CHAR.
    postKeyToFocus(VK_SPACE, ' ');
    postKeyToFocus(VK_TAB, '\t');
    postKeyToFocus(VK_DOWN);
    pump();
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CONTROL 1 1", "WM_CHAR " + std::to_string(VK_TAB),
                                             "WM_CHAR " + std::to_string(VK_DOWN)}));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 1);
    WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(0), nullptr);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, nullptr, nullptr)), 0);
}

TEST_F(Frame, DisabledFrameTakesNoClicks) {
    HWND box = child(2, BS_AUTOCHECKBOX);
    // The box itself stays enabled; disabling the frame above it is enough to keep the click away.
    WinEnableWindow(frame, FALSE);
    postClick(box);
    pump();
    EXPECT_TRUE(log.empty());
    WinEnableWindow(frame, TRUE);
    postClick(box);
    pump();
    // One entry for two clicks: the first was dropped, not held back until the frame was enabled.
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CONTROL 2 1"}));
}

TEST_F(Frame, DropDownListTextSelectsAnEntry) {
    HWND list = WinCreateWindow(client, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 10, 100, 40, 60, client,
                                HWND_TOP, 7, nullptr, nullptr);
    for (const char* d : {"C", "D", "E"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(d));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 3);
    // Setting the text of this kind of list selects the entry with that text: "D" gives index 1.
    // The control refuses a text that matches no entry and keeps its selection.
    EXPECT_TRUE(WinSetWindowText(list, "D"));
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr))), 1);
    EXPECT_FALSE(WinSetWindowText(list, "Q"));  // not an entry: nothing changes
    char t[2];
    EXPECT_EQ(WinQueryWindowText(list, 2, t), 1);
    EXPECT_STREQ(t, "D");
    // a click drops the list; a click on an entry chooses it
    postClick(list);
    pump();
    WinSetFocus(HWND_DESKTOP, list);
    // Down moves the selection from D to the next entry, E, and the control's text follows it.
    postKeyToFocus(VK_DOWN);
    pump();
    EXPECT_EQ(WinQueryWindowText(list, 2, t), 1);
    EXPECT_STREQ(t, "E");
    EXPECT_EQ(log, (std::vector<std::string>{"WM_CONTROL 7 2", "WM_CONTROL 7 1"}));
}

// The entry messages of a drop-down list, one after another: what each
// answers, and the entries, selection and text after it.
TEST_F(Frame, DropDownListEntryMessagesKeepSelectionAndText) {
    HWND list = WinCreateWindow(client, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 10, 100, 40, 60, client,
                                HWND_TOP, 8, nullptr, nullptr);
    // The cast to SHORT keeps negative answers readable: an empty selection comes back as -1, not
    // as 65535.
    auto send = [&](ULONG msg, SHORT index, MPARAM mp2) {
        return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, msg, MPFROMSHORT(index), mp2)));
    };
    auto text = [](const char* t) { return MPFROMP(t); };
    // "B C D | 1 C": the entries, the selection and the control's text
    auto state = [&] {
        std::string s;
        SHORT n = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)));
        for (SHORT i = 0; i < n; ++i) {
            char t[16];
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof t), MPFROMP(t));
            s += std::string(t) + " ";
        }
        char t[16];
        WinQueryWindowText(list, sizeof t, t);
        SHORT sel = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, nullptr, nullptr)));
        return s + "| " + std::to_string(sel) + " " + t;
    };
    // The steps share one list, so each "after" is the starting point of the next step; adding or
    // moving one changes the ones below it. An insert answers the new index and a successful
    // delete the number of entries left. The selection stays with its entry: D at 2 moves to 3
    // when A is inserted at 0, and back to 2 when that entry is deleted. Deleting the selected
    // entry leaves none selected.
    struct Step {
        const char* what;
        ULONG msg;
        SHORT index;
        const char* text;
        SHORT answer;
        const char* after;
    } steps[] = {
        {"sorted into an empty list", LM_INSERTITEM, LIT_SORTASCENDING, "D", 0, "D | -1 "},
        {"sorted before", LM_INSERTITEM, LIT_SORTASCENDING, "B", 0, "B D | -1 "},
        {"sorted between", LM_INSERTITEM, LIT_SORTASCENDING, "C", 1, "B C D | -1 "},
        {"at the end", LM_INSERTITEM, LIT_END, "E", 3, "B C D E | -1 "},
        {"selected", LM_SELECTITEM, 2, nullptr, TRUE, "B C D E | 2 D"},
        {"inserted before the selection", LM_INSERTITEM, 0, "A", 0, "A B C D E | 3 D"},
        {"the selection renamed", LM_SETITEMTEXT, 3, "d", TRUE, "A B C d E | 3 d"},
        {"another entry renamed", LM_SETITEMTEXT, 0, "a", TRUE, "a B C d E | 3 d"},
        {"no such entry to rename", LM_SETITEMTEXT, 9, "x", FALSE, "a B C d E | 3 d"},
        {"deleted before the selection", LM_DELETEITEM, 0, nullptr, 4, "B C d E | 2 d"},
        {"the selection deleted", LM_DELETEITEM, 2, nullptr, 3, "B C E | -1 "},
        {"no such entry to delete", LM_DELETEITEM, 7, nullptr, 0, "B C E | -1 "},
        {"all deleted", LM_DELETEALL, 0, nullptr, TRUE, "| -1 "},
    };
    for (const Step& st : steps) {
        // LM_SELECTITEM takes a flag in its last parameter, where the other messages take a text
        // or nothing.
        if (st.msg == LM_SELECTITEM)
            EXPECT_EQ(send(st.msg, st.index, MPFROMSHORT(TRUE)), st.answer) << st.what;
        else
            EXPECT_EQ(send(st.msg, st.index, st.text ? text(st.text) : nullptr), st.answer) << st.what;
        EXPECT_EQ(state(), st.after) << st.what;
        // Runs after the one step that inserts at the end, when the list is B C D E. A buffer of 2
        // holds one character and the closing zero.
        if (st.msg == LM_INSERTITEM && st.index == LIT_END) {
            // an entry's text, cut to the buffer, and its whole length
            char two[2];
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof two), MPFROMP(two))), 1);
            EXPECT_STREQ(two, "B");
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(3), nullptr)), 1);
        }
    }
}

// Items added, renamed and removed by message, in a pull-down and through
// the bar (with the include-submenus flag): what each answers, and the
// pull-down's items after it.
TEST_F(Frame, MenuItemMessagesChangeTheRightMenu) {
    MENUITEM file;
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(100, FALSE), MPFROMP(&file)));
    // Messages sent to this window act on the pull-down itself; those sent to the bar reach its
    // items just with the search flag.
    HWND pull = file.hwndSubMenu;
    // "110 ~Open... / 0  / 120 ~Save": each item's id and text, in order
    auto items = [&] {
        std::string s;
        SHORT n = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(pull, MM_QUERYITEMCOUNT, nullptr, nullptr)));
        for (SHORT i = 0; i < n; ++i) {
            USHORT id = SHORT1FROMMR(WinSendMsg(pull, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr));
            char t[32] = "";
            WinSendMsg(pull, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof t), MPFROMP(t));
            s += (s.empty() ? "" : " / ") + std::to_string(id) + " " + t;
        }
        return s;
    };
    auto insert = [&](SHORT pos, USHORT id, const char* text) {
        // Zeroed first, so the new item has no attributes and no submenu. The answer is the
        // position it got: at MIT_END behind five items that is 5.
        MENUITEM mi{};
        mi.iPosition = pos;
        mi.afStyle = MIS_TEXT;
        mi.id = id;
        return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(pull, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text))));
    };
    auto send = [](HWND m, ULONG msg, USHORT id, bool submenus, const char* text = nullptr) {
        return static_cast<SHORT>(SHORT1FROMMR(
            WinSendMsg(m, msg, MPFROM2SHORT(id, submenus ? TRUE : FALSE), text ? MPFROMP(text) : nullptr)));
    };
    const std::string start = "110 ~Open... / 0  / 120 ~Save / 130 E~xit\tF3";
    EXPECT_EQ(items(), start);
    // The actions run in table order on one menu, each starting from the items the last one left.
    // 115 and 140 are added and later taken out again, so the last steps must find the same items
    // as the beginning.
    struct Step {
        const char* what;
        std::function<SHORT()> act;
        SHORT answer;
        std::string after;
    } steps[] = {
        {"inserted at a position", [&] { return insert(1, 115, "~Print"); }, 1,
         "110 ~Open... / 115 ~Print / 0  / 120 ~Save / 130 E~xit\tF3"},
        {"inserted at the end", [&] { return insert(MIT_END, 140, "Quit"); }, 5,
         "110 ~Open... / 115 ~Print / 0  / 120 ~Save / 130 E~xit\tF3 / 140 Quit"},
        {"renamed in its own menu", [&] { return send(pull, MM_SETITEMTEXT, 115, false, "~Print..."); }, TRUE,
         "110 ~Open... / 115 ~Print... / 0  / 120 ~Save / 130 E~xit\tF3 / 140 Quit"},
        {"not renamed through the bar", [&] { return send(menu, MM_SETITEMTEXT, 115, false, "x"); }, FALSE,
         "110 ~Open... / 115 ~Print... / 0  / 120 ~Save / 130 E~xit\tF3 / 140 Quit"},
        // the answer is the number of items left in the menu that held it
        {"deleted through the bar", [&] { return send(menu, MM_DELETEITEM, 115, true); }, 5,
         "110 ~Open... / 0  / 120 ~Save / 130 E~xit\tF3 / 140 Quit"},
        // not found without the flag: the bar's own count
        {"not removed through the bar", [&] { return send(menu, MM_REMOVEITEM, 140, false); }, 2,
         "110 ~Open... / 0  / 120 ~Save / 130 E~xit\tF3 / 140 Quit"},
        {"removed from its own menu", [&] { return send(pull, MM_REMOVEITEM, 140, false); }, 4, start},
        {"no item at that position",
         [&] { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(pull, MM_ITEMIDFROMPOSITION, MPFROMSHORT(9), nullptr))); },
         MIT_ERROR, start},
    };
    for (const Step& st : steps) {
        // The action has to run before items() is called, as that reads the menu it changed.
        EXPECT_EQ(st.act(), st.answer) << st.what;
        EXPECT_EQ(items(), st.after) << st.what;
    }
}

TEST(Resources, LoadStringHonoursTheLimit) {
    // This test does not use the fixture, so it registers the resources itself.
    WinRegisterResources(0, &res);
    char buf[8];
    // The limit includes the closing zero: of 8 bytes, 7 are left for text, and the answer is the
    // number of characters copied.
    EXPECT_EQ(WinLoadString(hab, 0, 2, sizeof buf, buf), 7);
    EXPECT_STREQ(buf, "A longe");
    // An unknown id answers 0 and also empties the buffer, which still held "A longe" from the
    // call before.
    EXPECT_EQ(WinLoadString(hab, 0, 99, sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "");
    char big[512];
    EXPECT_EQ(WinLoadString(hab, 0, 1, sizeof big, big), 12);
    EXPECT_STREQ(big, "Window title");
    EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, 0, 42), 0u);
    EXPECT_EQ(WinLoadAccelTable(hab, 0, 42), 0u);
}

TEST(Windows, PositionVisibilityWordsAndSystemValues) {
    // The last number reserves 4 extra bytes in each window; QWL_USER is stored there, so the test
    // of that word below needs them.
    WinRegisterClass(hab, "Plain", nullptr, 0, 4);
    HWND a = WinCreateWindow(HWND_DESKTOP, "Plain", "a", 0, 10, 20, 30, 40, 0, HWND_TOP, 5, nullptr, nullptr);
    HWND b = WinCreateWindow(a, "Plain", "b", WS_VISIBLE | WS_TABSTOP, 1, 2, 3, 4, a, HWND_TOP, 6, nullptr, nullptr);
    EXPECT_FALSE(WinIsWindowVisible(b));  // its parent is hidden
    WinShowWindow(a, TRUE);
    EXPECT_TRUE(WinIsWindowVisible(b));
    WinSetWindowPos(a, HWND_TOP, 50, 60, 70, 80, SWP_MOVE | SWP_SIZE);
    SWP swp;
    WinQueryWindowPos(a, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{50, 60, 70, 80}));
    EXPECT_EQ(WinQueryWindowUShort(b, QWS_ID), 6);
    WinSetWindowUShort(b, QWS_ID, 9);
    // The search uses the id as it is now: after the change from 6 to 9, b is found under 9.
    EXPECT_EQ(WinWindowFromID(a, 9), b);
    EXPECT_TRUE(WinQueryWindowULong(b, QWL_STYLE) & WS_TABSTOP);
    WinSetWindowULong(a, QWL_USER, 77);
    EXPECT_EQ(WinQueryWindowULong(a, QWL_USER), 77u);
    // The font test below fits its dialog into this same 640 x 480 screen.
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 640);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 480);
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_WARNING));
    EXPECT_NE(WinGetSysBitmap(HWND_DESKTOP, SBMP_SYSMENU), 0u);
    SWCNTRL sw{};
    sw.hwnd = a;
    EXPECT_NE(WinAddSwitchEntry(&sw), 0u);
    EXPECT_TRUE(WinDestroyWindow(a));
    // b was not destroyed by name: it is a child of a and goes with it.
    EXPECT_FALSE(WinIsWindow(hab, b));
}

TEST(Fonts, SystemFontMetricsAndDialogUnitsFitTheScreen) {
    HWND d = HWND_DESKTOP;
    HPS ps = WinGetPS(d);
    FONTMETRICS fm;
    std::memset(&fm, 0, sizeof fm);
    ASSERT_TRUE(GpiQueryFontMetrics(ps, sizeof fm, &fm));
    WinReleasePS(ps);
    EXPECT_FALSE(GpiQueryFontMetrics(ps, sizeof fm, &fm));  // released
    EXPECT_GT(fm.lMaxBaselineExt, 8);
    // The line height has to be exactly the part above the baseline plus the part below it.
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_GT(fm.lAveCharWidth, 2);
    EXPECT_STRNE(fm.szFamilyname, "");
    // the widest installer dialog, 300 x 67 units at (200, 100), fits 640 x 480
    EXPECT_LE((200 + 300) * fm.lAveCharWidth / 4, 640);
    // 192 units come to 24 times the line height, and 24 pixels are added. A height of 19 gives
    // exactly 480, and 20 would give 504.
    EXPECT_LE((192 * fm.lMaxBaselineExt) / 8 + 24, 480);
}

TEST(Fonts, WrapBreaksBetweenWordsAndAtLineFeeds) {
    // Measured with the font instead of written as a number, so the limit is exactly two words
    // wide. Text that just reaches the limit stays on its line, and "cccc" goes to the next.
    int w = zel::gfx::textWidth("aaaa bbbb");
    auto lines = zel::gfx::wrapText("aaaa bbbb cccc\r\ndd\n\nee", w);
    // "\r\n" counts as one line end, and two line feeds in a row leave an empty line between them.
    EXPECT_EQ(lines, (std::vector<std::string>{"aaaa bbbb", "cccc", "dd", "", "ee"}));
    // A word wider than the limit is not cut; it gets a line of its own.
    EXPECT_EQ(zel::gfx::wrapText("toolongword x", 1), (std::vector<std::string>{"toolongword", "x"}));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    // Env::SetUp runs inside this call, ahead of the first test. Until then hab and hmq are 0, so
    // nothing that needs a queue can be done earlier in main.
    return RUN_ALL_TESTS();
}
