// The main window's client: its contents, the check-box bookkeeping, the two
// menu items that follow the selection, focus movement and commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/tk32dlg.h"
#include "shell/help.h"
#include "shell/main_window.h"
#include "window_fixture.h"

namespace shell_test {
namespace {

// Texts longer than 511 characters would be cut to the buffer.
std::string TextOf(HWND hwnd) {
    char text[512] = "";
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}

SWP PositionOf(HWND hwnd) {
    SWP swp = {};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

// Looked up at each call, because the frame window belongs to the running test and a stored handle
// would outlive it.
HWND Menu() {
    return WinWindowFromID(installState.frameWindow, FID_MENU);
}

bool Disabled(USHORT item) {
    // The mask limits the answer to the disabled bit, and TRUE lets the search reach into the
    // submenus where the items are.
    return SHORT1FROMMR(WinSendMsg(Menu(), MM_QUERYITEMATTR, MPFROM2SHORT(item, TRUE), MPFROMSHORT(MIA_DISABLED))) != 0;
}

// The helpers send their messages and do not post them, so the client has finished its reaction
// when a helper returns and the state can be checked at once.
class MainWindow : public WindowTest {
protected:
    // What the check box's own processing does for a click: toggle, then
    // tell the client.
    void Click(int g, USHORT code = BN_CLICKED) {
        // The box is changed before the client is told, because the notification reports a state
        // already reached. The id in the message is the group's number, which is also the id of
        // its check box.
        HWND box = installState.groups[g].checkBox;
        USHORT checked = SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, MPVOID, MPVOID));
        WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(checked ? 0 : 1), MPVOID);
        WinSendMsg(installState.clientWindow, WM_CONTROL, MPFROM2SHORT(g, code), MPFROMHWND(box));
    }
    // The two items are expected to change together; a selection never enables just one of them.
    void ExpectMenuItemsEnabled(bool enabled) {
        EXPECT_EQ(Disabled(IDM_SETDRIVES), !enabled);
        EXPECT_EQ(Disabled(IDM_INSTALL), !enabled);
    }
    void Key(USHORT vk, USHORT flags = KC_VIRTUALKEY, USHORT ch = 0) {
        // The first parameter has the flags, a repeat count of 1 and no scan code, the second the
        // character and then the virtual key. Without KC_KEYUP in the flags it is a press.
        WinSendMsg(installState.clientWindow, WM_CHAR, MPFROMSH2CH(flags, 1, 0), MPFROM2SHORT(ch, vk));
    }
    int FocusedGroup() {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        for (int g = 0; g < GROUP_COUNT; ++g)
            if (installState.groups[g].checkBox == focus) return g;
        // The focus is on something other than a check box, or nowhere.
        return -1;
    }
};

TEST_F(MainWindow, ContentsStandAtTheirPlaces) {
    CreateContents();
    HWND client = installState.clientWindow;
    HWND prompt = WinWindowFromID(client, ID_PROMPT);
    EXPECT_EQ(TextOf(prompt), "Use the mouse or spacebar to select the desired components:");
    SWP p = PositionOf(prompt);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 230);
    EXPECT_EQ(p.cx, 400);
    // The height depends on the font, so it is not compared with a fixed number but kept as the
    // measure for the check boxes, which are 4 higher.
    LONG h = p.cy;
    EXPECT_GT(h, 0);
    const LONG boxY[] = {185, 120, 55};
    const LONG lineY[] = {165, 100, 35};
    for (int g = 0; g < GROUP_COUNT; ++g) {
        SWP b = PositionOf(installState.groups[g].checkBox);
        EXPECT_EQ(b.x, 60);
        EXPECT_EQ(b.y, boxY[g]);
        EXPECT_EQ(b.cy, h + 4);
        EXPECT_EQ(TextOf(installState.groups[g].checkBox), installState.groups[g].label);
        // The result lines have consecutive ids in group order, and stay empty until there is a
        // result to show.
        HWND line = WinWindowFromID(client, ID_RESULTLINE_FIRST + g);
        ASSERT_NE(line, 0u);
        SWP l = PositionOf(line);
        EXPECT_EQ(l.x, 78);
        EXPECT_EQ(l.y, lineY[g]);
        EXPECT_EQ(TextOf(line), "");
    }
    EXPECT_EQ(FocusedGroup(), 0);
    ExpectMenuItemsEnabled(false);
}

TEST_F(MainWindow, MenuItemsFollowTheSelection) {
    CreateContents();
    // One click has to reach three places: the count, the group and its desktop group. The last
    // two must agree after every click.
    Click(1);
    EXPECT_EQ(installState.selectedCount, 1);
    EXPECT_EQ(installState.groups[1].selected, 1);
    EXPECT_EQ(installState.desktopGroups[1].selected, 1u);
    ExpectMenuItemsEnabled(true);

    Click(2);
    // Group 2 is still checked, so the count goes from 2 to 1 and the menu items stay enabled;
    // they are disabled only when it reaches 0.
    Click(1);
    EXPECT_EQ(installState.selectedCount, 1);
    EXPECT_EQ(installState.groups[1].selected, 0);
    EXPECT_EQ(installState.desktopGroups[1].selected, 0u);
    ExpectMenuItemsEnabled(true);

    Click(2);
    EXPECT_EQ(installState.selectedCount, 0);
    ExpectMenuItemsEnabled(false);
}

TEST_F(MainWindow, CheckingRequiresANewSpaceCheckUncheckingDoesNot) {
    CreateContents();
    // Set by hand as if the space check had been passed.
    installState.spaceConfirmed = 1;
    // One more group needs more room, so the earlier confirmation no longer holds.
    Click(0);
    EXPECT_EQ(installState.spaceConfirmed, 0u);
    installState.spaceConfirmed = 1;
    // Unchecking only lowers the need, so the confirmation may stay.
    Click(0);
    EXPECT_EQ(installState.spaceConfirmed, 1u);
}

TEST_F(MainWindow, DoubleClickThatEndsWhereItStartedChangesNothing) {
    CreateContents();
    Click(0);  // group 0 checked, space check done for it
    installState.spaceConfirmed = 1;
    Click(2, BN_CLICKED);     // checks group 2: a new space check would be due
    // The first click set spaceConfirmed to 0. The double click has to bring back the 1 from
    // before it, as the selection is again the one that was confirmed.
    Click(2, BN_DBLCLICKED);  // ... and unchecks it again
    EXPECT_EQ(installState.groups[2].selected, 0);
    EXPECT_EQ(installState.desktopGroups[2].selected, 0u);
    EXPECT_EQ(installState.selectedCount, 1);
    EXPECT_EQ(installState.spaceConfirmed, 1u);
    ExpectMenuItemsEnabled(true);
}

TEST_F(MainWindow, NotificationsThatChangeNothingCountNothing) {
    CreateContents();
    Click(0);
    // A second report of the same state, and codes other than the two clicks.
    WinSendMsg(installState.clientWindow, WM_CONTROL, MPFROM2SHORT(0, BN_CLICKED), MPFROMHWND(installState.groups[0].checkBox));
    // The id is that of a check box, but painting is no click.
    WinSendMsg(installState.clientWindow, WM_CONTROL, MPFROM2SHORT(1, BN_PAINT), MPVOID);
    // The code is a click, but the id belongs to a result line and to no group.
    WinSendMsg(installState.clientWindow, WM_CONTROL, MPFROM2SHORT(ID_RESULTLINE_FIRST, BN_CLICKED), MPVOID);
    EXPECT_EQ(installState.selectedCount, 1);
    EXPECT_EQ(installState.groups[1].selected, 0);
}

// One key press: the check box that has the focus before it, the key, and the check box that has
// it after.
struct FocusCase {
    int from;  // -1: no check box has the focus
    USHORT vk;
    int to;
};

// MainWindow is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class MainWindowFocus : public MainWindow, public testing::WithParamInterface<FocusCase> {};

TEST_P(MainWindowFocus, MovesAmongTheCheckBoxes) {
    CreateContents();
    const FocusCase& c = GetParam();
    // For -1 the client itself takes the focus, so that no check box has it.
    WinSetFocus(HWND_DESKTOP, c.from < 0 ? installState.clientWindow : installState.groups[c.from].checkBox);
    Key(c.vk);
    EXPECT_EQ(FocusedGroup(), c.to);
}

// Tab, Down and Right go forward and wrap from 2 to 0; Backtab, Up and Left go back and wrap from
// 0 to 2. With no check box focused, forward starts at 0 and backward at 2. Other keys, such as F5
// and Home, leave the focus alone.
INSTANTIATE_TEST_SUITE_P(Cases, MainWindowFocus,
                         testing::Values(FocusCase{0, VK_TAB, 1}, FocusCase{1, VK_DOWN, 2}, FocusCase{2, VK_TAB, 0},
                                         FocusCase{2, VK_DOWN, 0}, FocusCase{2, VK_RIGHT, 0},
                                         FocusCase{0, VK_BACKTAB, 2}, FocusCase{0, VK_UP, 2},
                                         FocusCase{0, VK_LEFT, 2}, FocusCase{2, VK_UP, 1},
                                         FocusCase{-1, VK_TAB, 0}, FocusCase{-1, VK_BACKTAB, 2},
                                         FocusCase{1, VK_F5, 1}, FocusCase{1, VK_HOME, 1}));

TEST_F(MainWindow, KeyReleasesAndCharactersMoveNothing) {
    CreateContents();
    WinSetFocus(HWND_DESKTOP, installState.groups[1].checkBox);
    // Each key sends a press and a release; if the release counted as well, one Tab would move two
    // boxes on.
    Key(VK_TAB, KC_VIRTUALKEY | KC_KEYUP);
    EXPECT_EQ(FocusedGroup(), 1);
    // Without KC_VIRTUALKEY the message carries a character and no key to move by.
    Key(0, KC_CHAR, 'x');
    EXPECT_EQ(FocusedGroup(), 1);
}

TEST_F(MainWindow, ExitPostsQuit) {
    CreateMainWindow();
    QMSG msg;
    // Empties the queue first: creating the window posts a command, which the check below would
    // otherwise find in place of WM_QUIT.
    while (WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE)) {
    }
    WinSendMsg(installState.clientWindow, WM_COMMAND, MPFROMSHORT(IDM_EXIT), MPFROM2SHORT(CMDSRC_MENU, 0));
    ASSERT_TRUE(WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.msg, static_cast<ULONG>(WM_QUIT));
}

// The command is posted and not sent, so it is still in the queue when creation returns and runs
// only once the message loop does.
TEST_F(MainWindow, CreationAsksForTheAboutDialog) {
    CreateMainWindow();
    QMSG msg;
    ASSERT_TRUE(WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, installState.clientWindow);
    EXPECT_EQ(msg.msg, static_cast<ULONG>(WM_COMMAND));
    EXPECT_EQ(SHORT1FROMMP(msg.mp1), IDM_STARTUP_ABOUT);
}

// Answers the message box that is shown next, as a user would: a window of
// the test's thread takes a posted request inside the box's modal loop and
// gives the active window (the box) the command of a button.
constexpr ULONG UM_ANSWER = WM_USER + 50;

MRESULT EXPENTRY AnswerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_ANSWER) {
        // The active window is looked up when the request is handled, not when it is posted,
        // because the box does not exist before then. mp1 passes on the id of the button to press.
        WinPostMsg(WinQueryActiveWindow(HWND_DESKTOP), WM_COMMAND, mp1, MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Adds a hidden helper window that presses OK in the message boxes. Without it a test would hang
// in the first box, as HM_ERROR is sent and does not return until the box is closed.
class HelpErrors : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // Being static, the registration runs once in the process, and its result is kept for
        // later tests.
        static bool registered = WinRegisterClass(installState.anchorBlock, "HelpErrorsAnswer", AnswerWindowProc, 0, 0);
        ASSERT_TRUE(registered);
        // A child of HWND_OBJECT is never shown and only takes messages, so it cannot itself
        // become the active window it looks for.
        answerer = WinCreateWindow(HWND_OBJECT, "HelpErrorsAnswer", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        ASSERT_NE(answerer, 0u);
    }
    void TearDown() override {
        // Goes before the base class takes down what the window depends on.
        WinDestroyWindow(answerer);
        MainWindow::TearDown();
    }
    // Sends HM_ERROR to the client with the OK of its message box queued.
    void HelpError(ULONG code) {
        // The answer has to be queued before the error is sent; it waits there until the box's own
        // loop takes it out.
        WinPostMsg(answerer, UM_ANSWER, MPFROMSHORT(MBID_OK), MPVOID);
        WinSendMsg(installState.clientWindow, HM_ERROR, MPFROMLONG(code), MPVOID);
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> boxes;
        // Keeps the lines that show a box, leaves out those that record its answer, and cuts off
        // whatever stands before "msgbox".
        for (const std::string& line : machine->transcript())
            if (line.find(" msgbox ") != std::string::npos && line.find(" answer ") == std::string::npos)
                boxes.push_back(line.substr(line.find("msgbox ")));
        return boxes;
    }
    HWND answerer = 0;
};

TEST_F(HelpErrors, OutOfMemoryEndsHelpOtherErrorsDoNot) {
    CreateMainWindow();
    QMSG msg;  // the about command posted on creation
    // The about command must be out of the queue, or the loop of the first message box would
    // deliver it to the client.
    while (WinPeekMsg(installState.anchorBlock, &msg, 0, 0, 0, PM_REMOVE)) {
    }
    machine->clearTranscript();
    // Only zero or not zero matters to the checks here, so the number itself has no meaning.
    installState.helpInstance = 0x77;  // a help instance is running
    HelpError(0x2001);
    EXPECT_EQ(installState.helpInstance, 0x77u);
    // Running out of memory is the one error here that ends help: the instance is cleared and the
    // box shows the other text.
    HelpError(HMERR_NO_MEMORY);
    EXPECT_EQ(installState.helpInstance, 0u);
    // With help gone, the same error is only reported.
    HelpError(HMERR_NO_MEMORY);
    // Three errors give three boxes in this order: the ordinary report, the end of help, and the
    // ordinary report again.
    const std::string error = "msgbox 1 0x4020 \"Toolkit Installation\" \"Help Error Occurred\"";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           error,
                           "msgbox 1 0x4020 \"Toolkit Installation\" \"Help Terminated Due to Error\"",
                           error,
                       }));
    // Without a help instance the help items send nothing anywhere.
    for (USHORT item : {IDM_HELPUSING, IDM_HELPGENERAL, IDM_HELPKEYS, IDM_HELPINDEX})
        WinSendMsg(installState.clientWindow, WM_COMMAND, MPFROMSHORT(item), MPFROM2SHORT(CMDSRC_MENU, 0));
    EXPECT_EQ(installState.helpInstance, 0u);
}

TEST_F(MainWindow, KeysHelpPanel) {
    CreateMainWindow();
    // The client answers with the panel's id as the result of the message, so the message has to
    // be sent; a posted one would return no panel.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(installState.clientWindow, HM_QUERY_KEYS_HELP, MPVOID, MPVOID)),
              static_cast<ULONG>(PANEL_KEYS_HELP));
}

}  // namespace
}  // namespace shell_test
