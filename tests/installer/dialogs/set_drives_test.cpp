// The drive selection dialog in-process: its rows as the dialog fills them
// (read while it is open, from an input hook inside its modal loop), OK
// storing the choices and closing only when the space check lets it, and
// Cancel and Esc restoring every target.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/set_drives.h"
#include "resources/tk32dlg.h"
#include "space_answers.h"
#include "window_fixture.h"

namespace install_test {
namespace {

constexpr ULONG UM_INSIDE = WM_USER + 78;

// What a step does while the dialog is open; the steps run one per
// UM_INSIDE, each posted again after the previous one's input.
std::vector<std::function<void(HWND)>>& Steps() {
    static std::vector<std::function<void(HWND)>> steps;
    return steps;
}
size_t nextStep = 0;

BOOL EXPENTRY InsideHook(HAB hab, PQMSG q, ULONG flags) {
    if (q->msg == UM_ANSWERNOW) return AnswerHook(hab, q, flags);
    if (q->msg != UM_INSIDE) return FALSE;
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    // Steps act on the dialog itself; inside a message box's loop they wait.
    if (nextStep >= Steps().size() || !active) return TRUE;
    if (!WinWindowFromID(active, DID_SETDRIVES_LIST_FIRST)) {
        WinPostQueueMsg(installState.mainQueue, UM_INSIDE, MPVOID, MPVOID);
        return TRUE;
    }
    Steps()[nextStep++](active);
    WinPostQueueMsg(installState.mainQueue, UM_INSIDE, MPVOID, MPVOID);
    return TRUE;
}

std::string TextOf(HWND hwnd) {
    char text[512] = "";
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}

struct Row {
    std::string label;
    bool listVisible;
    std::vector<std::string> entries;
    std::string shown;
};

Row ReadRow(HWND dialog, int k) {
    Row row;
    row.label = TextOf(WinWindowFromID(dialog, DID_SETDRIVES_LABEL_FIRST + k));
    HWND list = WinWindowFromID(dialog, DID_SETDRIVES_LIST_FIRST + k);
    row.listVisible = WinIsWindowVisible(list);
    LONG n = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (LONG i = 0; i < n; ++i) {
        char entry[8] = "";
        WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof entry), MPFROMP(entry));
        row.entries.push_back(entry);
    }
    row.shown = TextOf(list);
    return row;
}

class SetDrives : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WinSetHook(installState.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(InsideHook), 0);
        CreateMainWindow();
        Drain();  // the about command the main window posts to itself on creation
        UseDrives("CDE", 50000000);
        Steps().clear();
        nextStep = 0;
        machine->clearTranscript();
    }
    void TearDown() override {
        Drain();
        WinReleaseHook(installState.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(InsideHook), 0);
        WindowTest::TearDown();
    }
    void Select(int g, char drive) {
        installState.groups[g].selected = 1;
        installState.groups[g].driveIndex = static_cast<ULONG>(drive - 'C');
        snprintf(installState.groups[g].label, LABEL_SIZE, "Title %d  (7.7MB)", g);
    }
    // Opens the dialog as the main window does and runs the steps inside
    // it; the last step must close it.
    void Run(std::vector<std::function<void(HWND)>> steps) {
        Steps() = std::move(steps);
        AnswerBoxesWith({});  // a box no step expects is answered with its default
        WinPostQueueMsg(installState.mainQueue, UM_INSIDE, MPVOID, MPVOID);
        WinDlgBox(HWND_DESKTOP, installState.frameWindow, SETDRIVESWNDPROC, NULLHANDLE, DLG_SETDRIVES, nullptr);
        EXPECT_EQ(nextStep, Steps().size()) << "the dialog closed before its last step";
        Drain();
    }
    static void Choose(HWND dialog, int row, const char* letter) {
        WinSetWindowText(WinWindowFromID(dialog, DID_SETDRIVES_LIST_FIRST + row), letter);
    }
    static void Press(HWND dialog, USHORT id) { WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(id), MPVOID); }
};

TEST_F(SetDrives, RowsAreFilledFromTheTopForTheSelectedGroupsOnly) {
    Select(0, 'D');
    Select(2, 'E');
    std::vector<Row> rows;
    Run({[&](HWND d) {
             for (int k = 0; k < DID_SETDRIVES_ROWS; ++k) rows.push_back(ReadRow(d, k));
         },
         [](HWND d) { Press(d, DID_SETDRIVES_CANCEL); }});
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::string> drives{"C", "D", "E"};
    EXPECT_EQ(rows[0].label, "Title 0  (7.7MB)");
    EXPECT_TRUE(rows[0].listVisible);
    EXPECT_EQ(rows[0].entries, drives);
    EXPECT_EQ(rows[0].shown, "D");
    EXPECT_EQ(rows[1].label, "Title 2  (7.7MB)");
    EXPECT_TRUE(rows[1].listVisible);
    EXPECT_EQ(rows[1].entries, drives);
    EXPECT_EQ(rows[1].shown, "E");
    for (int k = 2; k < 4; ++k) {
        EXPECT_EQ(rows[k].label, "") << k;
        EXPECT_FALSE(rows[k].listVisible) << k;
        EXPECT_TRUE(rows[k].entries.empty()) << k;
    }
}

TEST_F(SetDrives, OkStoresTheChoicesAndClosesWhenThereIsRoom) {
    Select(1, 'C');
    Select(2, 'C');
    Run({[](HWND d) {
             Choose(d, 0, "E");
             Choose(d, 1, "D");
         },
         [](HWND d) { Press(d, DID_SETDRIVES_OK); }});
    EXPECT_EQ(installState.groups[1].driveIndex, 2u);
    EXPECT_EQ(installState.groups[2].driveIndex, 1u);
    EXPECT_EQ(installState.groups[0].driveIndex, 0u);
    EXPECT_EQ(installState.spaceConfirmed, 1u);
    EXPECT_TRUE(BoxesShown(*machine, 610).empty());
}

TEST_F(SetDrives, NoToAWarningKeepsTheDialogOpenAndCancelRestoresEveryTarget) {
    Select(0, 'C');
    Select(1, 'D');
    installState.drives[4].freeBytes = 1000;  // E is short
    std::string shownAfterNo;
    bool openAfterNo = false;
    Run({[](HWND d) {
             Choose(d, 0, "E");
             Choose(d, 1, "C");
             Press(d, DID_SETDRIVES_OK);
             AnswerBoxesWith({MBID_NO});
         },
         [&](HWND d) {
             openAfterNo = WinIsWindowVisible(d);
             shownAfterNo = TextOf(WinWindowFromID(d, DID_SETDRIVES_LIST_FIRST));
             // The new targets are stored already.
             EXPECT_EQ(installState.groups[0].driveIndex, 2u);
             EXPECT_EQ(installState.groups[1].driveIndex, 0u);
             EXPECT_EQ(installState.spaceConfirmed, 1u);
         },
         [](HWND d) { Press(d, DID_SETDRIVES_CANCEL); }});
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(shownAfterNo, "E");
    EXPECT_EQ(BoxesShown(*machine, 610).size(), 1u);
    EXPECT_EQ(installState.groups[0].driveIndex, 0u);
    EXPECT_EQ(installState.groups[1].driveIndex, 1u);
    // The check answered No was for the dropped targets: the restored ones
    // were never checked, so Install checks them.
    EXPECT_EQ(installState.spaceConfirmed, 0u);
}

TEST_F(SetDrives, EscRestoresTheTargetsAsCancelDoes) {
    Select(2, 'D');
    installState.spaceConfirmed = 1;
    Run({[](HWND d) { Choose(d, 0, "C"); },
         [](HWND) {
             WinPostMsg(WinQueryFocus(HWND_DESKTOP), WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0),
                        MPFROM2SHORT(0, VK_ESC));
         }});
    EXPECT_EQ(installState.groups[2].driveIndex, 1u);
    EXPECT_EQ(installState.spaceConfirmed, 1u);
}

}  // namespace
}  // namespace install_test
