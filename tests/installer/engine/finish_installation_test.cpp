// The install command around the diskette sequence: a declined space
// warning installs nothing and keeps the selection; the end of an
// installation writes the result lines, lowers the free space of every
// target drive and returns the main window to an empty selection.
#include <gtest/gtest.h>

#include <string>

#include "engine/install_command.h"
#include "resources/tk32dlg.h"
#include "space_answers.h"
#include "window_fixture.h"

namespace install_test {
namespace {

std::string TextOf(HWND hwnd) {
    char text[512] = "";
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}

bool MenuItemDisabled(USHORT item) {
    HWND menu = WinWindowFromID(installState.frameWindow, FID_MENU);
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(item, TRUE), MPFROMSHORT(MIA_DISABLED))) != 0;
}

class InstallCommand : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WinSetHook(installState.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(AnswerHook), 0);
        CreateContents();
        Drain();  // the about command the main window posts to itself on creation
        UseDrives("CDE", 50000000);
        machine->clearTranscript();
    }
    void TearDown() override {
        Drain();
        WinReleaseHook(installState.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(AnswerHook), 0);
        WindowTest::TearDown();
    }
    // Checks group g's box as the user would, aimed at drive `drive`.
    void Check(int g, char drive) {
        HWND box = installState.groups[g].checkBox;
        WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        WinSendMsg(installState.clientWindow, WM_CONTROL, MPFROM2SHORT(g, BN_CLICKED), MPFROMHWND(box));
        installState.groups[g].driveIndex = static_cast<ULONG>(drive - 'C');
    }
    HWND ResultLine(int g) { return WinWindowFromID(installState.clientWindow, ID_RESULTLINE_FIRST + g); }
    bool Checked(int g) {
        return SHORT1FROMMR(WinSendMsg(installState.groups[g].checkBox, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
    }
};

TEST_F(InstallCommand, NoToTheSpaceWarningInstallsNothingAndKeepsTheSelection) {
    Check(1, 'D');
    installState.drives[3].freeBytes = 1000;
    WinSetWindowText(ResultLine(1), "- Install successful on drive E");
    AnswerBoxesWith({MBID_NO});
    RunInstallCommand();
    Drain();
    EXPECT_EQ(BoxesShown(*machine, 610).size(), 1u);
    // Nothing of an installation happened: no status dialog was opened.
    for (const std::string& line : machine->transcript()) EXPECT_EQ(line.find("dialog 102"), std::string::npos) << line;
    EXPECT_EQ(installState.groups[1].selected, 1);
    EXPECT_EQ(installState.selectedCount, 1);
    EXPECT_TRUE(Checked(1));
    EXPECT_TRUE(WinIsWindowEnabled(installState.groups[1].checkBox));
    EXPECT_FALSE(MenuItemDisabled(IDM_INSTALL));
    EXPECT_EQ(TextOf(ResultLine(1)), "- Install successful on drive E");
    EXPECT_EQ(installState.drives[3].freeBytes, 1000u);
    // The user has been through the check: Install again goes straight on.
    EXPECT_EQ(installState.spaceConfirmed, 1u);
}

TEST_F(InstallCommand, EndWritesResultsLowersEveryTargetAndClearsTheSelection) {
    installState.drives[3].freeBytes = 20000000;
    installState.drives[4].freeBytes = 7000000;  // less than group 2 needs: 0 then
    Check(0, 'D');
    Check(1, 'D');
    Check(2, 'E');
    installState.groups[0].failed = 5;
    installState.spaceConfirmed = 1;
    // A stale total on C from an earlier check lowers nothing.
    installState.drives[2].requiredBytes = 9999;
    EnableGroupCheckBoxes(FALSE);
    FinishInstallation();

    EXPECT_EQ(TextOf(ResultLine(0)), "- Install failed on drive D");
    EXPECT_EQ(TextOf(ResultLine(1)), "- Install successful on drive D");
    EXPECT_EQ(TextOf(ResultLine(2)), "- Install successful on drive E");
    EXPECT_EQ(installState.shutdownNeeded, 1u);
    // Each target drive once, by the sum of its groups (failed ones too).
    EXPECT_EQ(installState.drives[2].freeBytes, 50000000u);
    EXPECT_EQ(installState.drives[3].freeBytes, 20000000u - 7684000u - 7285000u);
    EXPECT_EQ(installState.drives[4].freeBytes, 0u);
    for (int g = 0; g < GROUP_COUNT; ++g) {
        EXPECT_FALSE(Checked(g)) << g;
        EXPECT_TRUE(WinIsWindowEnabled(installState.groups[g].checkBox)) << g;
        EXPECT_EQ(installState.groups[g].selected, 0) << g;
        EXPECT_EQ(installState.groups[g].failed, 0) << g;
        EXPECT_EQ(installState.desktopGroups[g].selected, 0u) << g;
    }
    EXPECT_TRUE(MenuItemDisabled(IDM_SETDRIVES));
    EXPECT_TRUE(MenuItemDisabled(IDM_INSTALL));
    EXPECT_EQ(installState.selectedCount, 0);
    EXPECT_EQ(installState.spaceConfirmed, 0u);
}

TEST_F(InstallCommand, UnselectedGroupLosesItsOldResultAndFailureSetsNoShutdown) {
    WinSetWindowText(ResultLine(0), "- Install successful on drive C");
    Check(2, 'E');
    installState.groups[2].failed = 109;
    FinishInstallation();
    EXPECT_EQ(TextOf(ResultLine(0)), "");
    EXPECT_EQ(TextOf(ResultLine(1)), "");
    EXPECT_EQ(TextOf(ResultLine(2)), "- Install failed on drive E");
    EXPECT_EQ(installState.shutdownNeeded, 0u);
    EXPECT_EQ(installState.drives[4].freeBytes, 50000000u - 8875000u);
    // Once set, a later failed installation keeps it.
    installState.shutdownNeeded = 1;
    Check(2, 'E');
    installState.groups[2].failed = 1;
    FinishInstallation();
    EXPECT_EQ(installState.shutdownNeeded, 1u);
}

}  // namespace
}  // namespace install_test
