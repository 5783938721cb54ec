// The space check: per-drive sums of the selected groups, the warnings in
// drive-letter order with the user's answers, and its mark on the
// selection.
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/check_space.h"
#include "space_answers.h"
#include "window_fixture.h"

namespace install_test {
namespace {

// Group sizes: 0: 7684000, 1: 7285000, 2: 8875000.
constexpr ULONG G0 = 7684000, G1 = 7285000, G2 = 8875000;

struct SpaceCase {
    const char* name;
    const char* targets;     // per group: its drive letter, or '-' for not selected
    ULONG freeC, freeD, freeE;
    std::vector<USHORT> answers;
    std::vector<char> warned;  // drives named by the warnings, in order
    USHORT result;
};

void PrintTo(const SpaceCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Warning(char drive) {
    return std::string("msgbox 610 0x6024 \"Toolkit Installation\" \"There is not enough space to install the "
                       "components you have selected on the ") +
           drive + ": drive. Do you wish to continue?\"";
}

const std::vector<SpaceCase> spaceCases = {
    {"EveryDriveHasRoom", "CDE", G0, G1, G2, {}, {}, 0},
    {"ExactFitIsNotShort", "DD-", 0, G0 + G1, 0, {}, {}, 0},
    {"TwoGroupsOnOneDriveAddUp", "DD-", 0, G0 + G1 - 1, 0, {MBID_YES}, {'D'}, 0},
    {"TwoGroupsOnOneDriveNo", "D-D", 0, G0 + G2 - 1, 0, {MBID_NO}, {'D'}, 1},
    {"UnselectedGroupIsNotCounted", "-E-", 0, 0, G1, {}, {}, 0},
    // Group order puts E first; the warnings come in letter order.
    {"TwoShortDrivesYesYes", "ED-", G0, 0, 0, {MBID_YES, MBID_YES}, {'D', 'E'}, 0},
    {"TwoShortDrivesNoEndsTheCheck", "ED-", G0, 0, 0, {MBID_NO}, {'D'}, 1},
    {"TwoShortDrivesYesNo", "ED-", G0, 0, 0, {MBID_YES, MBID_NO}, {'D', 'E'}, 1},
};

class CheckSpaceTest : public shell_test::WindowTest, public testing::WithParamInterface<SpaceCase> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WinSetHook(installState.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(AnswerHook), 0);
        CreateMainWindow();
        Drain();  // the about command the main window posts to itself on creation
        // Usable drives C, D, E; F's entry is unusable but carries a stale
        // total from an earlier check.
        UseDrives("CDE");
        installState.drives[5].requiredBytes = 12345;
        machine->clearTranscript();
    }
    void TearDown() override {
        Drain();
        WinReleaseHook(installState.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(AnswerHook), 0);
        WindowTest::TearDown();
    }
    void Select(const char* targets) {
        for (int g = 0; g < GROUP_COUNT; ++g) {
            if (targets[g] == '-') continue;
            installState.groups[g].selected = 1;
            installState.groups[g].driveIndex = static_cast<ULONG>(targets[g] - 'C');
            ++installState.selectedCount;
        }
    }
};

TEST_P(CheckSpaceTest, WarnsForEveryShortDriveInLetterOrder) {
    const SpaceCase& c = GetParam();
    Select(c.targets);
    installState.drives[2].freeBytes = c.freeC;
    installState.drives[3].freeBytes = c.freeD;
    installState.drives[4].freeBytes = c.freeE;

    AnswerBoxesWith(c.answers);
    EXPECT_EQ(CheckSpace(installState.frameWindow), c.result);
    Drain();

    std::vector<std::string> want;
    for (char d : c.warned) want.push_back(Warning(d));
    EXPECT_EQ(BoxesShown(*machine, 610), want);
    EXPECT_EQ(installState.spaceConfirmed, 1u);
    // The per-drive totals of this selection, nothing else.
    const ULONG sizes[] = {G0, G1, G2};
    ULONG total[DRIVE_COUNT] = {};
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (c.targets[g] != '-') total[c.targets[g] - 'A'] += sizes[g];
    for (int d = 0; d < DRIVE_COUNT; ++d) EXPECT_EQ(installState.drives[d].requiredBytes, total[d]) << d;
    // The selection itself is the caller's.
    for (int g = 0; g < GROUP_COUNT; ++g) EXPECT_EQ(installState.groups[g].selected, c.targets[g] != '-');
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckSpaceTest, testing::ValuesIn(spaceCases),
                         [](const testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// A group without a target drive (no drive was usable) is not summed onto
// an unusable entry, which would warn of a drive without a letter.
TEST_F(CheckSpaceTest, GroupWithoutATargetDriveWarnsOfNoDrive) {
    memset(installState.driveLetters, 0, sizeof installState.driveLetters);
    for (DriveEntry& d : installState.drives) d.letter = 0;
    installState.groups[0].selected = 1;
    EXPECT_EQ(CheckSpace(installState.frameWindow), 0);
    EXPECT_TRUE(BoxesShown(*machine, 610).empty());
    EXPECT_EQ(installState.drives[0].requiredBytes, 0u);
}

}  // namespace
}  // namespace install_test
