// The command-line switch, the main window's layout and CenterDialog's
// placement: pure computations of the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_frame.h"
#include "shell/argument_scan.h"
#include "shell/install_state.h"
#include "shell/main_window.h"

namespace {

// transferFiles is the value expected after the scan: 1 when the transfer stays on, 0 when a
// switch turned it off.
struct ArgumentCase {
    std::vector<std::string> args;  // after the program name
    ULONG transferFiles;
};

class ArgumentScanCases : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentScanCases, OnlyTheTSwitchTurnsTheTransferOff) {
    ResetInstallState();
    std::vector<char*> argv;
    // argv needs writable text, so the program name and a copy of the constant parameter are held
    // in local strings. They must outlive the call and must not change once their pointers are
    // taken.
    std::string program = "A:\\CASTOR32.EXE";
    argv.push_back(program.data());
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) argv.push_back(a.data());
    // The null that ends argv is not counted, hence the size less one below.
    argv.push_back(nullptr);
    EXPECT_EQ(ScanArguments(static_cast<int>(argv.size() - 1), argv.data()), 0u);
    EXPECT_EQ(installState.transferFiles, GetParam().transferFiles);
}

// What counts is a slash or a hyphen followed by T in either case; the rest of the word is
// ignored, so "/Transfer" switches too. A bare letter, a lone slash and an empty argument do not,
// and the last case shows that the scan goes on past other arguments.
INSTANTIATE_TEST_SUITE_P(Cases, ArgumentScanCases,
                         testing::Values(ArgumentCase{{}, 1}, ArgumentCase{{"/T"}, 0}, ArgumentCase{{"/t"}, 0},
                                         ArgumentCase{{"-T"}, 0}, ArgumentCase{{"-t"}, 0},
                                         ArgumentCase{{"/Transfer"}, 0}, ArgumentCase{{"/X"}, 1},
                                         ArgumentCase{{"T"}, 1}, ArgumentCase{{"/"}, 1}, ArgumentCase{{""}, 1},
                                         ArgumentCase{{"/X", "x", "-t"}, 0}));

TEST(ControlLayout, StandardScreen) {
    ControlLayout l = LayoutControls(640, 480);
    EXPECT_EQ(l.promptX, 35);
    EXPECT_EQ(l.promptY, 230);
    EXPECT_EQ(l.checkBoxX, 60);
    EXPECT_EQ(l.resultX, 78);
    EXPECT_EQ(std::vector<SHORT>(l.checkBoxY, l.checkBoxY + 3), (std::vector<SHORT>{185, 120, 55}));
    EXPECT_EQ(std::vector<SHORT>(l.resultY, l.resultY + 3), (std::vector<SHORT>{165, 100, 35}));
}

TEST(ControlLayout, ScaledScreenTruncatesEveryProduct) {
    // 1024 x 768: xScale 1.6, yScale 1.6; 65 x 1.6 = 104, 20 x 1.6 = 32.
    ControlLayout l = LayoutControls(1024, 768);
    // 35, 230 and 60 times 1.6 are whole numbers, so nothing is cut off on this screen.
    EXPECT_EQ(l.promptX, 56);
    EXPECT_EQ(l.promptY, 368);
    EXPECT_EQ(l.checkBoxX, 96);
    EXPECT_EQ(std::vector<SHORT>(l.checkBoxY, l.checkBoxY + 3), (std::vector<SHORT>{296, 192, 88}));
    EXPECT_EQ(std::vector<SHORT>(l.resultY, l.resultY + 3), (std::vector<SHORT>{264, 160, 56}));
    // 800 x 600: 1.25; 185 x 1.25 = 231.25, 65 x 1.25 = 81.25 -> 81, 20 x 1.25 = 25.
    l = LayoutControls(800, 600);
    // 78 x 1.25 = 97.5 becomes 97. The rows are stepped with products already cut: 231 - 81 - 81 =
    // 69, where scaling the base value 55 directly would give 68. Likewise the last result line is
    // 69 - 25 = 44 and not 43.
    EXPECT_EQ(l.checkBoxX, 75);
    EXPECT_EQ(l.resultX, 97);
    EXPECT_EQ(std::vector<SHORT>(l.checkBoxY, l.checkBoxY + 3), (std::vector<SHORT>{231, 150, 69}));
    EXPECT_EQ(std::vector<SHORT>(l.resultY, l.resultY + 3), (std::vector<SHORT>{206, 125, 44}));
}

// Fills in only the place and the size; the other members stay zero.
SWP Box(LONG x, LONG y, LONG cx, LONG cy) {
    SWP s = {};
    s.x = x;
    s.y = y;
    s.cx = cx;
    s.cy = cy;
    return s;
}

struct CenterCase {
    const char* name;
    SWP dialog, owner;
    BOOL frameVisible;
    SHORT x, y;
};

class CenterDialogCases : public testing::TestWithParam<CenterCase> {};

TEST_P(CenterDialogCases, Places) {
    const CenterCase& c = GetParam();
    // No case expects -1, so an output that is never written makes the test fail.
    SHORT x = -1, y = -1;
    CenterDialogPosition(c.dialog, c.owner, c.frameVisible, 640, 480, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

// The screen is 640 x 480. Over the owner, x is 50 + 248 - 150 = 148 and y is 40 + 160 - 100 =
// 100. Off the left, -400 + 248 - 150 = -302 is raised to 0; off the right, 500 + 248 - 150 = 598
// is lowered to 640 - 300 = 340. For the oversized dialog the right edge is applied last: 640 -
// 700 = -60.
INSTANTIATE_TEST_SUITE_P(
    Cases, CenterDialogCases,
    testing::Values(
        // Invisible main frame: the middle of the screen, whatever the owner.
        CenterCase{"ScreenWhileFrameInvisible", Box(0, 0, 300, 200), Box(10, 10, 497, 320), FALSE, 170, 140},
        CenterCase{"OverTheOwner", Box(0, 0, 300, 200), Box(50, 40, 497, 320), TRUE, 148, 100},
        // Halves truncate toward zero: 301 / 2 = 150, 497 / 2 = 248.
        CenterCase{"OddSizes", Box(0, 0, 301, 201), Box(50, 40, 497, 321), TRUE, 148, 100},
        CenterCase{"OwnerOffTheLeftAndBottom", Box(0, 0, 300, 200), Box(-400, -300, 497, 320), TRUE, 0, 0},
        CenterCase{"OwnerOffTheRightAndTop", Box(0, 0, 300, 200), Box(500, 400, 497, 320), TRUE, 340, 280},
        // Larger than the screen: the right and top edges win, so the dialog
        // starts at a negative position.
        CenterCase{"LargerThanTheScreen", Box(0, 0, 700, 500), Box(0, 0, 497, 320), FALSE, -60, -20}),
    [](const testing::TestParamInfo<CenterCase>& info) { return std::string(info.param.name); });

}  // namespace
