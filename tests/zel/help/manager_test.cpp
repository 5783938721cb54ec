// The help manager in-process on a test machine: instances, the help table
// lookups for menus, windows and message boxes, the help messages, errors
// reported to the application, and the help window.
#include <zel/help.h>

#include "help/library.h"
#include "help/placement.h"
#include "window/query.h"
#include "test_machine.h"
#include "window/internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each row holds a window id, the subtable for its items and its extended help panel, so window 1
// leads to subtable 2000 and panel 2100. Panel 3999 of window 101 is in neither test library, and
// a lookup through that row fails at the panel.
const RESHELPITEM windowItems[] = {{1, 2000, 2100}, {610, 6000, 6100}, {101, 3000, 3999}};
// Item 220 leads to panel 2130 and item 230 to 2140. Both test libraries leave 2140 out, so item
// 230 is found in the table and still has no panel to show.
const RESHELPSUBITEM mainItems[] = {{220, 2130}, {230, 2140}};
// The 3 is the number of rows in windowItems, a count kept by hand: a new row needs it raised too.
const RESHELPTABLE tables[] = {{1000, 3, windowItems}};
// A subtable without rows sends the lookup on to the window's extended panel: item 610 of window
// 610 finds nothing in 6000 and gets panel 6100.
const RESHELPSUBTABLE subTables[] = {{2000, 2, mainItems}, {6000, 0, nullptr}, {3000, 0, nullptr}};
// The two counts have to match the arrays above; the fields not set here stay zero.
RESOURCES resources() {
    RESOURCES r{};
    r.cHelpTables = 1;
    r.helpTables = tables;
    r.cHelpSubTables = 3;
    r.helpSubTables = subTables;
    return r;
}
// SetUp registers this by address for each test, so it lives at namespace scope and outlasts the
// fixtures.
const RESOURCES RES = resources();

// appProc is a plain function that cannot reach the fixture, so the codes go to a global, which
// SetUp empties before the test body runs.
std::vector<ULONG> errors;

// The window procedure of the class HelpTestApp. It keeps the error codes in the order they
// arrive, and leaves what it does not handle to WinDefWindowProc.
MRESULT EXPENTRY appProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == HM_ERROR) {
        errors.push_back(LONGFROMMP(mp1));
        return nullptr;
    }
    // The application chooses its own keys help panel: HM_KEYS_HELP asks with this message, and
    // 7000 is the panel titled Keys.
    if (msg == HM_QUERY_KEYS_HELP) return MRFROMSHORT(7000);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Gives each test a machine with a help library on drive C and one application window, but no help
// instance: a test makes that itself, through create() or by hand, and leaves its handle in the
// member instance for TearDown.
class Help : public ::testing::Test {
protected:
    // The resources and the window class have to be registered before the window and the help
    // instance that use them are made.
    void SetUp() override {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterResources(0, &RES);
        WinRegisterClass(hab, "HelpTestApp", appProc, 0, 0);
        zel::help::Library lib;
        std::string error;
        ASSERT_TRUE(zel::help::parseSource(".title Test Help\n"
                                           ".panel 2100 Main window\nAbout the main window.\n"
                                           ".panel 2130 Install\nStarts the installation.\n\nSecond paragraph.\n"
                                           ".panel 6100 Not enough space\nWhy.\n"
                                           ".panel 7000 Keys\nF1 Help\n",
                                           lib, error))
            << error;
        machine.write('C', "ZEL/HELP/TEST.HLP", zel::help::encodeLibrary(lib));
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
        // The window id 1 is what ties this frame to the first row of windowItems, and so to
        // subtable 2000 and panel 2100.
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "HelpTestApp", "App", 0, 0, 1, &client);
        // Cleared last, so that a test sees just the errors and transcript lines it caused, not
        // those of the start-up above.
        errors.clear();
        machine.clearTranscript();
    }
    // Undoes SetUp from the newest to the oldest: the instance goes first, while its frame, queue
    // and anchor block still exist. A zero instance means that the test made none or has destroyed
    // it already.
    void TearDown() override {
        if (instance) WinDestroyHelpInstance(instance);
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    // Fills a valid HELPINIT, which a test may then spoil in one place to provoke one error. The
    // structure keeps the pointer to the library name, so that string must outlive it; the tests
    // pass literals.
    HELPINIT init(const char* library, USHORT table = 1000) {
        HELPINIT hi{};
        hi.cb = sizeof hi;
        hi.phtHelpTable = HELPTABLE_FROM_ID(table);
        hi.pszHelpWindowTitle = const_cast<PSZ>("Test Help Window");
        hi.pszHelpLibraryName = const_cast<PSZ>(library);
        return hi;
    }
    // The usual start of a test: one instance, associated with the frame. The frame's client then
    // finds it too, without an association of its own.
    void create() {
        HELPINIT hi = init("C:\\ZEL\\HELP\\test.hlp");  // case-insensitive, as every ZEL path
        instance = WinCreateHelpInstance(hab, &hi);
        ASSERT_NE(instance, 0u);
        ASSERT_EQ(hi.ulReturnCode, 0u);
        ASSERT_TRUE(WinAssociateHelpInstance(instance, frame));
    }
    // Goes through the desktop's children from the top and picks the one with the help window's
    // id. A hidden help window is found as well, so callers check visibility themselves; 0 means
    // there is none.
    static HWND helpFrame() {
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (WinQueryWindowUShort(h, QWS_ID) == HELPWINDOW_ID) return h;
        return 0;
    }
    // The panel title is the text of child 1 of the help client. The empty string stands for no
    // help window or a hidden one, so a comparison with a title also proves that the window is
    // visible.
    static std::string shownTitle() {
        HWND f = helpFrame();
        if (!f || !WinIsWindowVisible(f)) return "";
        char buf[256] = "";
        WinQueryWindowText(WinWindowFromID(WinWindowFromID(f, FID_CLIENT), 1), sizeof buf, buf);
        return buf;
    }
    // Picks the transcript lines about help and cuts off what stands before the word: a line
    // ending in " help 2130" becomes "help 2130". The + 1 drops the space that the search matched.
    std::vector<std::string> helpLines() const {
        std::vector<std::string> out;
        for (const std::string& l : machine.transcript())
            if (l.find(" help ") != std::string::npos) out.push_back(l.substr(l.find(" help ") + 1));
        return out;
    }

    // gtest builds a new fixture object, and with it a new machine, for each test.
    zel::test::TestMachine machine;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0, client = 0, instance = 0;
};

// A failed creation returns 0 and puts the reason in ulReturnCode of the caller's structure.
TEST_F(Help, CreationFailuresSayWhy) {
    // The file is there but does not hold a library, which must give another code than a file that
    // cannot be opened.
    machine.write('C', "ZEL/HELP/BAD.HLP", "ZELHELP\x1A garbage");
    // Each row has one thing wrong: the first two spoil the library and keep table 1000, the third
    // has a good library and a table, 1001, that is not among the registered resources.
    struct Case {
        const char* library;
        USHORT table;
        ULONG code;
    } cases[] = {
        {"C:\\ZEL\\HELP\\NONE.HLP", 1000, HMERR_OPEN_LIB_FILE},
        {"C:\\ZEL\\HELP\\BAD.HLP", 1000, HMERR_INVALID_LIB_FILE},
        {"C:\\ZEL\\HELP\\TEST.HLP", 1001, HMERR_LOAD_HELP_TABLE},
    };
    for (const Case& c : cases) {
        HELPINIT hi = init(c.library, c.table);
        EXPECT_EQ(WinCreateHelpInstance(hab, &hi), 0u) << c.library;
        EXPECT_EQ(hi.ulReturnCode, c.code) << c.library;
    }
    HELPINIT hi = init("C:\\ZEL\\HELP\\TEST.HLP");
    // Library and table are right here, so the size that differs from sizeof hi is the one cause
    // left for the refusal.
    hi.cb = 12;
    EXPECT_EQ(WinCreateHelpInstance(hab, &hi), 0u);
    EXPECT_EQ(hi.ulReturnCode, static_cast<ULONG>(HMERR_INVALID_INIT));
}

// Follows a request from the window id and item to the panel on the screen. The tests of the
// failing lookups use the same tables.
TEST_F(Help, F1AndHelpButtonsFindTheirPanels) {
    create();
    using zel::win::askHelp;
    // F1 on menu item 220 of frame 1: the item's panel of subtable 2000.
    EXPECT_TRUE(askHelp(frame, HLPM_MENU, 220, 1));
    // The library has a title for each panel, so the title shown tells which panel the lookup
    // reached.
    EXPECT_EQ(shownTitle(), "Install");
    // F1 in the frame with the focus on an item the subtable lacks: the
    // frame's extended help.
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 1, 0));
    EXPECT_EQ(shownTitle(), "Main window");
    // The Help button of message box 610 (an empty subtable).
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 610, 610));
    EXPECT_EQ(shownTitle(), "Not enough space");
    // A panel that is shown leaves one line in the transcript, in the order of the requests.
    EXPECT_EQ(helpLines(), (std::vector<std::string>{"help 2130", "help 2100", "help 6100"}));
    EXPECT_TRUE(errors.empty());
    // The client was not associated itself; the query finds the instance of its frame.
    EXPECT_EQ(WinQueryHelpInstance(client), instance);
}

// Once an instance serves the frame, askHelp returns true even when nothing can be shown. The
// failure reaches the application as HM_ERROR, which appProc records.
TEST_F(Help, FailuresWhileRunningGoToTheApplication) {
    create();
    using zel::win::askHelp;
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 102, 0));   // no table entry
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 101, 0));   // panel 3999 not in the library
    EXPECT_TRUE(askHelp(frame, HLPM_MENU, 230, 1));     // panel 2140 not in the library
    // Window 102 has no row at all, which is one error; 101 and item 230 have rows whose panels
    // 3999 and 2140 are missing, which is another.
    EXPECT_EQ(errors, (std::vector<ULONG>{HMERR_HELPITEM_NOT_FOUND, HMERR_PANEL_NOT_FOUND, HMERR_PANEL_NOT_FOUND}));
    // A panel that could not be found leaves no line in the transcript.
    EXPECT_TRUE(helpLines().empty());
}

// Drives the instance with messages in place of askHelp, and checks for each both the title on the
// screen and the line in the transcript.
TEST_F(Help, HelpMessages) {
    create();
    // The messages below name no window, so the frame is made active first: HM_EXT_HELP is
    // expected to show the panel of window 1.
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSendMsg(instance, HM_KEYS_HELP, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Keys");
    WinSendMsg(instance, HM_EXT_HELP, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Main window");
    // Without a panel number this message shows the help on using help, which does not come from
    // the test library.
    WinSendMsg(instance, HM_DISPLAY_HELP, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Using help");
    WinSendMsg(instance, HM_HELP_INDEX, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Help index: Test Help");
    // With HM_RESOURCEID in the second parameter, the first is the number of the panel to show.
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(2130), MPFROMSHORT(HM_RESOURCEID));
    EXPECT_EQ(shownTitle(), "Install");
    EXPECT_EQ(helpLines(), (std::vector<std::string>{"help 7000", "help 2100", "help using", "help index", "help 2130"}));
    // The panel's lines, blank ones included, under its title.
    HWND c = WinWindowFromID(helpFrame(), FID_CLIENT);
    std::vector<std::string> lines;
    // Child 1 is the title, so the lines begin at id 2. The loop stops at the first id without a
    // window, which is why a blank line needs a window of its own: without one, "Second
    // paragraph." would not be reached.
    for (ULONG id = 2; HWND l = WinWindowFromID(c, id); ++id) {
        char buf[256] = "";
        WinQueryWindowText(l, sizeof buf, buf);
        lines.push_back(buf);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Starts the installation.", "", "Second paragraph."}));
    char title[64] = "";
    // The frame's title comes from the HELPINIT, while the library's own title, Test Help, appears
    // in the index heading.
    WinQueryWindowText(helpFrame(), sizeof title, title);
    EXPECT_STREQ(title, "Test Help Window");
}

// Both ways out, Esc and Close, hide the help window and keep it for the next request; helpFrame()
// still finds it afterwards.
TEST_F(Help, HelpWindowOpensActiveAndEscGivesTheActivationBack) {
    create();
    // Gives the focus a known place before help is asked for, since that is where Esc has to
    // return it.
    WinSetFocus(HWND_DESKTOP, client);
    EXPECT_TRUE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    HWND helpClient = WinWindowFromID(helpFrame(), FID_CLIENT);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), helpFrame());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), helpClient);
    // Esc with the focus on the help frame (where a click puts it).
    WinSetFocus(HWND_DESKTOP, helpFrame());
    WinPostMsg(helpFrame(), WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_ESC));
    // Posted messages wait in the queue until someone dispatches them. WinPeekMsg returns false
    // once the queue is empty, so the loop ends without blocking.
    for (QMSG m; WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE);) WinDispatchMsg(hab, &m);
    EXPECT_FALSE(WinIsWindowVisible(helpFrame()));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);  // back where help was asked for
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    // Close hides it too, and posts no WM_QUIT.
    EXPECT_TRUE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    WinSendMsg(helpClient, WM_CLOSE, MPVOID, MPVOID);
    EXPECT_FALSE(WinIsWindowVisible(helpFrame()));
    QMSG q;
    // A WM_QUIT here would end the application's message loop although the user closed nothing but
    // the help. One that turns up is reported and not dispatched, and the rest of the queue is
    // still emptied.
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
        EXPECT_NE(q.msg, static_cast<ULONG>(WM_QUIT));
        if (q.msg != WM_QUIT) WinDispatchMsg(hab, &q);
    }
}

// Here false from askHelp means that no live instance serves the frame, unlike a failed lookup,
// which returns true and reports an error.
TEST_F(Help, WithoutAssociationOrAfterDestroyThereIsNoHelp) {
    HELPINIT hi = init("C:\\ZEL\\HELP\\TEST.HLP");
    instance = WinCreateHelpInstance(hab, &hi);
    ASSERT_NE(instance, 0u);
    EXPECT_FALSE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    ASSERT_TRUE(WinAssociateHelpInstance(instance, frame));
    EXPECT_TRUE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    EXPECT_TRUE(WinDestroyHelpInstance(instance));
    // The instance handle is itself a window handle, and it is no longer valid after the
    // destruction.
    EXPECT_FALSE(WinIsWindow(hab, instance));
    EXPECT_EQ(helpFrame(), 0u);  // the help window went with it
    EXPECT_FALSE(WinDestroyHelpInstance(instance));
    // Keeps TearDown from destroying the instance a second time.
    instance = 0;
    EXPECT_FALSE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
}

// A second library: a long panel, a table, and two panels of one title.
const std::string LONG_LINE = std::string(40, 'w') + " " + std::string(50, 'y') + " " + std::string(50, 'z') + " " +
                              std::string(50, 'v');
// Keeps the frame and tables of Help but opens another library under the same panel numbers, so
// that the lookups stay as they are and the panels suit tests of scrolling, columns and the index.
class HelpWindowTest : public Help {
protected:
    // The base SetUp goes first because it makes the machine's window and anchor block used below.
    // Its TearDown also destroys the instance made here.
    void SetUp() override {
        Help::SetUp();
        std::string longText;
        // Panel 2100 becomes 60 short lines and one of 193 characters. The long line has no line
        // end of its own; the next piece of source begins with one, so that .panel starts a line.
        for (int i = 1; i <= 60; ++i) longText += "Line " + std::to_string(i) + "\n";
        longText += LONG_LINE;
        zel::help::Library lib;
        std::string error;
        // A tab divides the cells of a table row. Panels 2130 and 6100 share the title Table,
        // which the index test relies on.
        ASSERT_TRUE(zel::help::parseSource(".title Long\n.panel 2100 Main window\n" + longText +
                                               "\n.panel 2130 Table\nKey\tWhat\nF1\tHelp for the window\n"
                                               "Shift+F10\tHelp on help\n.panel 6100 Table\nAgain.\n"
                                               ".panel 7000 Alpha\nFirst.\n",
                                           lib, error))
            << error;
        machine.write('C', "ZEL/HELP/LONG.HLP", zel::help::encodeLibrary(lib));
        HELPINIT hi = init("C:\\ZEL\\HELP\\LONG.HLP");
        instance = WinCreateHelpInstance(hab, &hi);
        ASSERT_NE(instance, 0u);
        WinAssociateHelpInstance(instance, frame);
    }
    static HWND helpClient() { return WinWindowFromID(helpFrame(), FID_CLIENT); }
    // The texts of the shown rows, the first cell of each.
    static std::vector<std::string> shownRows() {
        std::vector<std::string> out;
        // Rows outside the view have no window, so the result changes with scrolling and its size
        // is the number of rows in view. Callers that take front() or back() need a panel or the
        // index on display first.
        for (ULONG id = 2; HWND l = WinWindowFromID(helpClient(), id); ++id) {
            char buf[512] = "";
            WinQueryWindowText(l, sizeof buf, buf);
            out.push_back(buf);
        }
        return out;
    }
    // Posts to the window that has the focus, not to the help client by name, so a scroll also
    // proves that the focus is right. key(0) is used to empty the queue without pressing a key
    // that scrolls.
    void key(USHORT vk) {
        WinPostMsg(WinQueryFocus(HWND_DESKTOP), WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, vk));
        for (QMSG m; WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE);) WinDispatchMsg(hab, &m);
    }
};

TEST_F(HelpWindowTest, LongPanelsWrapAndScrollWithTheKeys) {
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(2100), MPFROMSHORT(HM_RESOURCEID));
    std::vector<std::string> rows = shownRows();
    ASSERT_FALSE(rows.empty());
    size_t shown = rows.size();
    EXPECT_LT(shown, 60u);  // more lines than the window holds
    EXPECT_EQ(rows.front(), "Line 1");
    struct Step {
        USHORT vk;
        std::string first;  // the first row shown after the key
    } steps[] = {
        {VK_DOWN, "Line 2"},
        {VK_UP, "Line 1"},
        {VK_UP, "Line 1"},  // already at the top
        {VK_PAGEDOWN, "Line " + std::to_string(shown)},
        {VK_HOME, "Line 1"},
    };
    for (const Step& st : steps) {
        key(st.vk);
        EXPECT_EQ(shownRows().front(), st.first) << st.vk;
    }
    // End shows the last rows: the long line, wrapped to the window's width
    key(VK_END);
    rows = shownRows();
    auto last = std::find(rows.begin(), rows.end(), "Line 60");
    ASSERT_NE(last, rows.end());
    std::string joined;
    RECTL rc{};
    WinQueryWindowRect(helpClient(), &rc);
    for (auto it = last + 1; it != rows.end(); ++it) {
        // Wrapping takes out the space at each break, so joining the pieces with single spaces
        // must give back the source line exactly.
        joined += (joined.empty() ? "" : " ") + *it;
        EXPECT_LT(zel::win::query::textWidth(*it), rc.xRight);
    }
    EXPECT_GT(rows.end() - last, 2);
    EXPECT_EQ(joined, LONG_LINE);
    key(VK_DOWN);
    EXPECT_EQ(shownRows().back(), std::string(50, 'v'));  // no further
}

// The bar at the right of the panel, worked with the display's mouse.
TEST_F(HelpWindowTest, TheScrollBarScrollsThePanelAndFollowsTheKeys) {
    namespace in = zel::win::observe;
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(2100), MPFROMSHORT(HM_RESOURCEID));
    key(0);
    HWND bar = 0;
    RECTL r{};
    // The bar is found by class and parent, and its rectangle is used below as the mouse
    // coordinates.
    for (const in::WindowView& v : in::snapshot())
        if (v.parent == helpClient() && v.className == WC_SCROLLBAR) bar = v.hwnd, r = v.rc;
    ASSERT_NE(bar, 0u);
    // Within this test the name means the help client's rectangle and hides the fixture's window
    // handle.
    RECTL client{};
    WinQueryWindowRect(helpClient(), &client);
    EXPECT_EQ(r.yTop - r.yBottom, client.yTop);  // the client's height, at its right edge
    size_t shown = shownRows().size();
    // u pixels down the bar from its top
    auto mouse = [&](ULONG msg, LONG u) {
        // The y axis points up and yTop lies just outside the rectangle: with yTop 300, u = 3
        // gives y = 296, and u = 0 the topmost row of pixels.
        ASSERT_TRUE(in::postMouse(msg, (r.xLeft + r.xRight) / 2, r.yTop - 1 - u));
        key(0);
    };
    auto click = [&](LONG u) {
        mouse(WM_BUTTON1DOWN, u);
        mouse(WM_BUTTON1UP, u);
    };
    // The arrows are taken as square, as high as the bar is wide. So height - 3 lies in the down
    // arrow, and height - arrow - 3 just above it in the track.
    LONG height = r.yTop - r.yBottom, arrow = r.xRight - r.xLeft;
    struct Step {
        const char* what;
        LONG u;
        std::string first;
    } steps[] = {
        {"the down arrow: a line", height - 3, "Line 2"},
        {"the track below the thumb: a page", height - arrow - 3, "Line " + std::to_string(shown + 1)},
        {"the up arrow", 3, "Line " + std::to_string(shown)},
    };
    for (const Step& st : steps) {
        click(st.u);
        EXPECT_EQ(shownRows().front(), st.first) << st.what;
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)), std::stoi(st.first.substr(5)) - 1)
            << st.what;
    }
    // the thumb, at the top after Home, dragged below the bar's end
    key(VK_HOME);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)), 0);
    // At position 0 the thumb sits right below the up arrow, so this point grabs it. The drag goes
    // 40 pixels past the bar and has to stop at the last line.
    mouse(WM_BUTTON1DOWN, arrow + 2);
    mouse(WM_MOUSEMOVE, height + 40);
    mouse(WM_BUTTON1UP, height + 40);
    EXPECT_EQ(shownRows().back(), std::string(50, 'v'));   // the last line
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), helpClient());  // the keys still scroll
    key(VK_HOME);
    EXPECT_EQ(shownRows().front(), "Line 1");
    // End puts the bar at the end of its range
    key(VK_END);
    MRESULT range = WinSendMsg(bar, SBM_QUERYRANGE, nullptr, nullptr);
    // The second half of the range is its last position.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)), SHORT2FROMMR(range));
    // a panel that fits leaves nothing to scroll
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(7000), MPFROMSHORT(HM_RESOURCEID));
    // The same bar window serves the new panel; with one line to show, its first and last
    // positions coincide.
    range = WinSendMsg(bar, SBM_QUERYRANGE, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(range), SHORT2FROMMR(range));
}

TEST_F(HelpWindowTest, TableCellsLineUpInColumns) {
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(2130), MPFROMSHORT(HM_RESOURCEID));
    // every second cell begins at one x, right of the widest first cell
    std::vector<LONG> firstX, secondX;
    // Goes through all children of the help client, because shownRows() reads just the first cell
    // of a row. Positions are relative to that common parent and can be compared.
    for (HWND c = WinQueryWindow(helpClient(), QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        char buf[64] = "";
        WinQueryWindowText(c, sizeof buf, buf);
        SWP p{};
        WinQueryWindowPos(c, &p);
        std::string t = buf;
        if (t == "Key" || t == "F1" || t == "Shift+F10") firstX.push_back(p.x);
        if (t == "What" || t == "Help for the window" || t == "Help on help") secondX.push_back(p.x);
    }
    // The counts come first, as the lines below read element 0.
    ASSERT_EQ(firstX.size(), 3u);
    ASSERT_EQ(secondX.size(), 3u);
    EXPECT_EQ(std::count(firstX.begin(), firstX.end(), firstX[0]), 3);
    EXPECT_EQ(std::count(secondX.begin(), secondX.end(), secondX[0]), 3);
    EXPECT_GT(secondX[0], firstX[0] + zel::win::query::textWidth("Shift+F10"));
}

TEST_F(HelpWindowTest, TheIndexListsEachTitleOnceAndOpensTheChosenEntry) {
    WinSendMsg(instance, HM_HELP_INDEX, MPVOID, MPVOID);
    // The entries are in alphabetical order, not that of the panel numbers, and the two panels
    // called Table make one entry.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Alpha", "Main window", "Table"}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), helpClient());
    // arrows and Enter
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_DOWN);  // stays on the last
    key(VK_ENTER);
    EXPECT_EQ(shownTitle(), "Table");
    // a click on an entry opens it
    WinSendMsg(instance, HM_HELP_INDEX, MPVOID, MPVOID);
    // Entries are numbered from 2 like the rows of a panel, so this is the first, Alpha.
    HWND alpha = WinWindowFromID(helpClient(), 2);
    SWP p{};
    WinQueryWindowPos(alpha, &p);
    // The entry's position is already in the client's coordinates; the point lies 2 pixels inside
    // its left edge, half way up.
    WinPostMsg(helpClient(), WM_BUTTON1DOWN, MPFROM2SHORT(p.x + 2, p.y + p.cy / 2), nullptr);
    for (QMSG m; WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE);) WinDispatchMsg(hab, &m);
    EXPECT_EQ(shownTitle(), "Alpha");
    EXPECT_EQ(helpLines().back(), "help 7000");
}

// Calls the placement function directly with rectangles, so it needs no machine or window. The y
// axis points up.
TEST(HelpPlacement, BesideTheAskerElseCoveringTheFewestButtons) {
    const RECTL screen{0, 0, 640, 480};
    // In the first case 640 - 200 leaves 440 pixels for a width of 400. In the last, 207 pixels
    // are free on either side, and 480 - 219 = 261 above the button, less than the 300 wanted, so
    // the window has to shrink.
    struct Case {
        const char* what;
        RECTL asker;
        std::vector<RECTL> buttons;
        LONG cx, cy;
    } cases[] = {
        {"room on the right", {0, 200, 200, 480}, {{10, 210, 60, 230}}, 400, 300},
        {"room on the left only", {400, 100, 640, 400}, {{410, 110, 460, 130}}, 300, 300},
        {"no room beside: buttons at the bottom", {120, 90, 520, 390}, {{130, 100, 200, 125}, {210, 100, 280, 125}},
         400, 300},
        {"no room beside: buttons at the top right", {100, 50, 540, 430}, {{450, 380, 530, 410}}, 400, 300},
        {"a button in the middle: smaller, above it", {207, 187, 433, 293}, {{296, 200, 344, 219}}, 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECTL r = zel::help::placeBeside(screen, c.asker, c.buttons, c.cx, c.cy);
        // For 400 by 300 the least area accepted is 40000, so a sliver beside the buttons does not
        // pass.
        EXPECT_GE((r.xRight - r.xLeft) * (r.yTop - r.yBottom), c.cx * c.cy / 3);  // still a useful size
        EXPECT_GE(r.xLeft, 0);
        EXPECT_GE(r.yBottom, 0);
        EXPECT_LE(r.xRight, 640);
        EXPECT_LE(r.yTop, 480);
        for (const RECTL& b : c.buttons) {
            // Edges that touch do not count as covering: a window with its bottom at 219 may stand
            // on a button whose top is 219.
            bool covers = r.xLeft < b.xRight && b.xLeft < r.xRight && r.yBottom < b.yTop && b.yBottom < r.yTop;
            EXPECT_FALSE(covers) << b.xLeft << "," << b.yBottom;
        }
    }
}

}  // namespace
