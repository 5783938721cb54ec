// The drive table in both builds: this file is compiled into one test
// program per build (castor32's 26-entry array, install's list of heap
// nodes), and every machine of the table must give the same inventory, the
// same space check and the same free space after an installation in each.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/check_space.h"
#include "engine/drive_inventory.h"
#include "engine/drive_table.h"
#include "engine/install_command.h"
#include "resources/resources.h"
#include "shell/install_state.h"
#include "space_answers.h"
#include "test_machine.h"

namespace {

using install_test::AnswerBoxesWith;
using install_test::AnswerHook;
using install_test::BoxesShown;
using install_test::Drain;

// Sizes of groups 0, 1 and 2, from which the table works out freeAfter. They must equal the
// groups' requiredBytes in the install state, which the test uses for the per-drive sums.
constexpr ULONG G0 = 7684000, G1 = 7285000, G2 = 8875000;

struct MachineCase {
    const char* name;
    std::vector<zel::test::FixedDrive> fixed;
    char boot;
    const char* letters;               // the usable drives found, in order
    const char* targets;               // per group its drive, '-' not selected
    std::vector<USHORT> answers;       // to the space warnings
    const char* warned;                // drives the warnings name, in order
    USHORT checkResult;
    // An empty map ends the test after the space check, for a case whose last answer is No.
    std::map<char, ULONG> freeAfter;   // free bytes after the installation (capacity drives)
};

// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const MachineCase& c, std::ostream* os) {
    *os << c.name;
}

// In BootNotFirstLetter, groups 0 and 1 take 14969000 bytes of E, and group 2 needs 8875000 on G,
// which has 1000: one warning, and G ends at 0 instead of wrapping. In TwoShortDrivesYesNo, group
// 0 aims at D and group 1 at C, yet C is warned of first. ManyDrivesInLetterOrder gives its drives
// unsorted, so the order has to come from the table.
const std::vector<MachineCase> machineCases = {
    {"BootAndOneDataDrive", {{'C', 30000000}, {'D', 30000000}}, 'C', "CD", "CDC", {}, "", 0,
     {{'C', 30000000 - G0 - G2}, {'D', 30000000 - G1}}},
    {"BootNotFirstLetter", {{'C', 9000000}, {'E', 40000000}, {'G', 1000}}, 'E', "CEG", "EEG", {MBID_YES}, "G", 0,
     {{'C', 9000000}, {'E', 40000000 - G0 - G1}, {'G', 0}}},
    {"TwoShortDrivesYesNo", {{'C', 100000}, {'D', 5000000}, {'E', 50000000}}, 'C', "CDE", "DC-", {MBID_YES, MBID_NO},
     "CD", 1, {}},
    {"ManyDrivesInLetterOrder", {{'Z', 20000000}, {'C', 20000000}, {'M', 20000000}, {'F', 20000000}}, 'M', "CFMZ",
     "ZFC", {}, "", 0, {{'C', 20000000 - G2}, {'F', 20000000 - G1}, {'M', 20000000}, {'Z', 20000000 - G0}}},
};

// Sets up only the message queue and hook that the space warnings need, with no main window.
class DriveTableTest : public testing::TestWithParam<MachineCase> {
protected:
    std::unique_ptr<zel::test::TestMachine> machine;

    void SetUp() override {
        zel::test::MachineLayout layout;
        layout.fixed = GetParam().fixed;
        layout.boot = GetParam().boot;
        machine = std::make_unique<zel::test::TestMachine>(layout);
        ResetInstallState();
        RegisterProgramResources();
        InstallState& s = installState;
        s.anchorBlock = WinInitialize(0);
        s.mainQueue = WinCreateMsgQueue(s.anchorBlock, 0);
        // CheckSpace waits inside its message boxes; this hook gives them the answers set by
        // AnswerBoxesWith.
        WinSetHook(s.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(AnswerHook), 0);
        s.bootDrive[0] = GetParam().boot;
        s.bootDrive[1] = ':';
#if INSTALLER_16BIT
        // The list's nodes live in this heap, so it has to exist before the inventory is taken.
        s.heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
        ASSERT_NE(s.heap, 0u);
#endif
    }
    void TearDown() override {
        InstallState& s = installState;
        // Drained while the hook is still set, so that messages left in the queue pass through it.
        Drain();
        // The nodes go before the heap that holds them, and both before the state is reset, which
        // would lose the handle.
        FreeDriveTable();
#if INSTALLER_16BIT
        WinDestroyHeap(s.heap);
#endif
        WinReleaseHook(s.anchorBlock, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(AnswerHook), 0);
        WinDestroyMsgQueue(s.mainQueue);
        WinTerminate(s.anchorBlock);
        ResetInstallState();
        machine.reset();
    }
    // Needs the inventory's list, because driveIndex is a position in it: with C, E and G listed,
    // G is 2, not 'G' - 'C'. A letter that is not listed would leave the group on the boot drive.
    void Select(const char* targets) {
        InstallState& s = installState;
        for (ULONG g = 0; g < GROUP_COUNT; ++g) {
            if (targets[g] == '-') continue;
            s.groups[g].selected = 1;
            for (ULONG i = 0; s.driveLetters[i][0]; ++i)
                if (s.driveLetters[i][0] == targets[g]) s.groups[g].driveIndex = i;
        }
    }
};

// The stages build on each other: the inventory fills the table, the check sums the selection onto
// it, and the end of the installation lowers its free space.
TEST_P(DriveTableTest, SameInventorySpaceCheckAndResults) {
    const MachineCase& c = GetParam();
    InstallState& s = installState;
    ASSERT_TRUE(TakeDriveInventory());

    std::string letters;
    for (ULONG i = 0; s.driveLetters[i][0]; ++i) letters += s.driveLetters[i][0];
    EXPECT_EQ(letters, c.letters);
    std::string walked;
    for (DriveRecord* drive = FirstDrive(); drive; drive = NextDrive(drive)) walked += drive->letter;
    EXPECT_EQ(walked, c.letters) << "the table is walked in letter order";
    for (const zel::test::FixedDrive& f : c.fixed) {
        // An assertion that stops the test, since the pointer is used right after it.
        DriveRecord* drive = FindDrive(f.letter);
        ASSERT_NE(drive, nullptr) << f.letter;
        // install's nodes are packed: their fields are read by value.
        uint64_t free = drive->freeBytes;
        EXPECT_LE(free, f.capacity) << f.letter;
        // The inventory rounds down to whole units. The margin is added to the free figure because
        // taking it from G's capacity of 1000 would go below zero.
        EXPECT_GT(free + 65536, f.capacity) << f.letter;
    }
    // Letter 0 marks an unused entry of the array, and must not be found as a drive. No machine of
    // the table has a B.
    EXPECT_EQ(FindDrive(0), nullptr);
    EXPECT_EQ(FindDrive('B'), nullptr);
    for (ULONG g = 0; g < GROUP_COUNT; ++g) EXPECT_EQ(GroupDrive(g), c.boot) << "every group starts on the boot drive";

    // Free space as the capacities give it, so that the figures are exact.
    for (const zel::test::FixedDrive& f : c.fixed) FindDrive(f.letter)->freeBytes = static_cast<ULONG>(f.capacity);
    Select(c.targets);
    AnswerBoxesWith(c.answers);
    EXPECT_EQ(CheckSpace(HWND_DESKTOP), c.checkResult);
    Drain();
    std::string warned;
    // The warning names its drive as "G: drive.", so the letter is the character just before the
    // match.
    for (const std::string& box : BoxesShown(*machine, 610)) {
        size_t at = box.find(": drive.");
        if (at != std::string::npos) warned += box[at - 1];
    }
    EXPECT_EQ(warned, c.warned);
    ULONG required[26] = {};
    for (ULONG g = 0; g < GROUP_COUNT; ++g)
        if (c.targets[g] != '-') required[c.targets[g] - 'A'] += installState.groups[g].requiredBytes;
    // Drives that no group aims at are walked too, and must show 0, as M does in
    // ManyDrivesInLetterOrder.
    for (DriveRecord* drive = FirstDrive(); drive; drive = NextDrive(drive)) {
        ULONG bytes = drive->requiredBytes;
        EXPECT_EQ(bytes, required[drive->letter - 'A']) << drive->letter;
    }

    if (c.freeAfter.empty()) return;
    // Called without the diskette sequence: only the accounting is tested. In the first case C
    // drops by groups 0 and 2, from 30000000 to 13441000.
    FinishInstallation();
    for (const auto& [letter, bytes] : c.freeAfter) {
        ULONG free = FindDrive(letter)->freeBytes;
        EXPECT_EQ(free, bytes) << letter;
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, DriveTableTest, testing::ValuesIn(machineCases),
                         [](const testing::TestParamInfo<MachineCase>& info) { return info.param.name; });

}  // namespace
