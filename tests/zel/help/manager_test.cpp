// The help manager in-process on a test machine: instances, the help table
// lookups for menus, windows and message boxes, the help messages, errors
// reported to the application, and the help window.
#include <zel/help.h>

#include "help/library.h"
#include "test_machine.h"
#include "window/internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const RESHELPITEM windowItems[] = {{1, 2000, 2100}, {610, 6000, 6100}, {101, 3000, 3999}};
const RESHELPSUBITEM mainItems[] = {{220, 2130}, {230, 2140}};
const RESHELPTABLE tables[] = {{1000, 3, windowItems}};
const RESHELPSUBTABLE subTables[] = {{2000, 2, mainItems}, {6000, 0, nullptr}, {3000, 0, nullptr}};
RESOURCES resources() {
    RESOURCES r{};
    r.cHelpTables = 1;
    r.helpTables = tables;
    r.cHelpSubTables = 3;
    r.helpSubTables = subTables;
    return r;
}
const RESOURCES RES = resources();

std::vector<ULONG> errors;

MRESULT EXPENTRY appProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == HM_ERROR) {
        errors.push_back(LONGFROMMP(mp1));
        return nullptr;
    }
    if (msg == HM_QUERY_KEYS_HELP) return MRFROMSHORT(7000);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class Help : public ::testing::Test {
protected:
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
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "HelpTestApp", "App", 0, 0, 1, &client);
        errors.clear();
        machine.clearTranscript();
    }
    void TearDown() override {
        if (instance) WinDestroyHelpInstance(instance);
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    HELPINIT init(const char* library, USHORT table = 1000) {
        HELPINIT hi{};
        hi.cb = sizeof hi;
        hi.phtHelpTable = HELPTABLE_FROM_ID(table);
        hi.pszHelpWindowTitle = const_cast<PSZ>("Test Help Window");
        hi.pszHelpLibraryName = const_cast<PSZ>(library);
        return hi;
    }
    void create() {
        HELPINIT hi = init("C:\\ZEL\\HELP\\test.hlp");  // case-insensitive, as every ZEL path
        instance = WinCreateHelpInstance(hab, &hi);
        ASSERT_NE(instance, 0u);
        ASSERT_EQ(hi.ulReturnCode, 0u);
        ASSERT_TRUE(WinAssociateHelpInstance(instance, frame));
    }
    static HWND helpFrame() {
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            if (WinQueryWindowUShort(h, QWS_ID) == HELPWINDOW_ID) return h;
        return 0;
    }
    static std::string shownTitle() {
        HWND f = helpFrame();
        if (!f || !WinIsWindowVisible(f)) return "";
        char buf[256] = "";
        WinQueryWindowText(WinWindowFromID(WinWindowFromID(f, FID_CLIENT), 1), sizeof buf, buf);
        return buf;
    }
    std::vector<std::string> helpLines() const {
        std::vector<std::string> out;
        for (const std::string& l : machine.transcript())
            if (l.find(" help ") != std::string::npos) out.push_back(l.substr(l.find(" help ") + 1));
        return out;
    }

    zel::test::TestMachine machine;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0, client = 0, instance = 0;
};

TEST_F(Help, CreationFailuresSayWhy) {
    machine.write('C', "ZEL/HELP/BAD.HLP", "ZELHELP\x1A garbage");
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
    hi.cb = 12;
    EXPECT_EQ(WinCreateHelpInstance(hab, &hi), 0u);
    EXPECT_EQ(hi.ulReturnCode, static_cast<ULONG>(HMERR_INVALID_INIT));
}

TEST_F(Help, F1AndHelpButtonsFindTheirPanels) {
    create();
    using zel::win::askHelp;
    // F1 on menu item 220 of frame 1: the item's panel of subtable 2000.
    EXPECT_TRUE(askHelp(frame, HLPM_MENU, 220, 1));
    EXPECT_EQ(shownTitle(), "Install");
    // F1 in the frame with the focus on an item the subtable lacks: the
    // frame's extended help.
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 1, 0));
    EXPECT_EQ(shownTitle(), "Main window");
    // The Help button of message box 610 (an empty subtable).
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 610, 610));
    EXPECT_EQ(shownTitle(), "Not enough space");
    EXPECT_EQ(helpLines(), (std::vector<std::string>{"help 2130", "help 2100", "help 6100"}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(WinQueryHelpInstance(client), instance);
}

TEST_F(Help, FailuresWhileRunningGoToTheApplication) {
    create();
    using zel::win::askHelp;
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 102, 0));   // no table entry
    EXPECT_TRUE(askHelp(frame, HLPM_WINDOW, 101, 0));   // panel 3999 not in the library
    EXPECT_TRUE(askHelp(frame, HLPM_MENU, 230, 1));     // panel 2140 not in the library
    EXPECT_EQ(errors, (std::vector<ULONG>{HMERR_HELPITEM_NOT_FOUND, HMERR_PANEL_NOT_FOUND, HMERR_PANEL_NOT_FOUND}));
    EXPECT_TRUE(helpLines().empty());
}

TEST_F(Help, HelpMessages) {
    create();
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSendMsg(instance, HM_KEYS_HELP, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Keys");
    WinSendMsg(instance, HM_EXT_HELP, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Main window");
    WinSendMsg(instance, HM_DISPLAY_HELP, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Using help");
    WinSendMsg(instance, HM_HELP_INDEX, MPVOID, MPVOID);
    EXPECT_EQ(shownTitle(), "Help index: Test Help");
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(2130), MPFROMSHORT(HM_RESOURCEID));
    EXPECT_EQ(shownTitle(), "Install");
    EXPECT_EQ(helpLines(), (std::vector<std::string>{"help 7000", "help 2100", "help using", "help index", "help 2130"}));
    // The panel's lines, blank ones included, under its title.
    HWND c = WinWindowFromID(helpFrame(), FID_CLIENT);
    std::vector<std::string> lines;
    for (ULONG id = 2; HWND l = WinWindowFromID(c, id); ++id) {
        char buf[256] = "";
        WinQueryWindowText(l, sizeof buf, buf);
        lines.push_back(buf);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Starts the installation.", "", "Second paragraph."}));
    char title[64] = "";
    WinQueryWindowText(helpFrame(), sizeof title, title);
    EXPECT_STREQ(title, "Test Help Window");
}

TEST_F(Help, HelpWindowKeepsTheFocusAndClosesWithEsc) {
    create();
    WinSetFocus(HWND_DESKTOP, client);
    EXPECT_TRUE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    HWND helpClient = WinWindowFromID(helpFrame(), FID_CLIENT);
    // Esc with the focus on the help frame (where a click puts it).
    WinSetFocus(HWND_DESKTOP, helpFrame());
    WinPostMsg(helpFrame(), WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, VK_ESC));
    for (QMSG m; WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE);) WinDispatchMsg(hab, &m);
    EXPECT_FALSE(WinIsWindowVisible(helpFrame()));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);  // back where help was asked for
    // Close hides it too, and posts no WM_QUIT.
    EXPECT_TRUE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    WinSendMsg(helpClient, WM_CLOSE, MPVOID, MPVOID);
    EXPECT_FALSE(WinIsWindowVisible(helpFrame()));
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
        EXPECT_NE(q.msg, static_cast<ULONG>(WM_QUIT));
        if (q.msg != WM_QUIT) WinDispatchMsg(hab, &q);
    }
}

TEST_F(Help, WithoutAssociationOrAfterDestroyThereIsNoHelp) {
    HELPINIT hi = init("C:\\ZEL\\HELP\\TEST.HLP");
    instance = WinCreateHelpInstance(hab, &hi);
    ASSERT_NE(instance, 0u);
    EXPECT_FALSE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    ASSERT_TRUE(WinAssociateHelpInstance(instance, frame));
    EXPECT_TRUE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
    EXPECT_TRUE(WinDestroyHelpInstance(instance));
    EXPECT_FALSE(WinIsWindow(hab, instance));
    EXPECT_EQ(helpFrame(), 0u);  // the help window went with it
    EXPECT_FALSE(WinDestroyHelpInstance(instance));
    instance = 0;
    EXPECT_FALSE(zel::win::askHelp(frame, HLPM_MENU, 220, 1));
}

}  // namespace
