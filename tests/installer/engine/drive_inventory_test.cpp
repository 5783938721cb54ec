// The drive inventory on machines of different shapes.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/drive_inventory.h"
#include "shell/install_state.h"
#include "test_machine.h"

namespace {

using zel::test::MachineLayout;
using zel::test::TestMachine;

// A fresh state with the machine's boot drive, as start-up has it when the
// inventory runs.
void FreshState(char boot) {
    // The reset runs before the boot drive is stored, so that it cannot undo it.
    ResetInstallState();
    installState.bootDrive[0] = boot;
    installState.bootDrive[1] = ':';
}

// Copies each slot, the empty ones too, so that a stray letter after the end of the list fails the
// comparison.
std::vector<std::string> Listed() {
    std::vector<std::string> letters;
    for (const auto& slot : installState.driveLetters) letters.emplace_back(slot);
    return letters;
}

// The list as it should stand: the letters packed from the front, the rest empty. "CE" gives "C",
// "E" and then empty slots. There must be no more than DRIVE_COUNT letters, as the index is not
// checked.
std::vector<std::string> Expected(const std::string& letters) {
    std::vector<std::string> slots(DRIVE_COUNT);
    for (size_t i = 0; i < letters.size(); ++i) slots[i] = std::string(1, letters[i]);
    return slots;
}

// The index is a position in driveLetters, not in the alphabet: with C, D and E listed, D is 1,
// although its entry in drives is 3.
void ExpectTargets(ULONG index) {
    for (int g = 0; g < GROUP_COUNT; ++g) EXPECT_EQ(installState.groups[g].driveIndex, index) << "group " << g;
}

TEST(DriveInventory, DiskettesAreNeverListed) {
    MachineLayout layout;
    layout.fixed = {{'C'}, {'D'}};
    layout.diskettes = {{'A'}, {'B'}};
    TestMachine machine(layout);
    FreshState('C');
    ASSERT_TRUE(TakeDriveInventory());
    EXPECT_EQ(Listed(), Expected("CD"));
    // Unlike driveLetters, drives has a fixed place for each letter, counted from A. A drive that
    // is not listed keeps its place with letter 0.
    EXPECT_EQ(installState.drives[0].letter, 0);
    EXPECT_EQ(installState.drives[1].letter, 0);
    EXPECT_EQ(installState.drives[2].letter, 'C');
    EXPECT_EQ(installState.drives[3].letter, 'D');
    EXPECT_GT(installState.drives[2].freeBytes, 0u);
    ExpectTargets(0);
}

TEST(DriveInventory, BootDriveBecomesEveryTarget) {
    MachineLayout layout;
    layout.fixed = {{'C'}, {'D'}, {'E'}};
    layout.boot = 'D';
    TestMachine machine(layout);
    FreshState('D');
    ASSERT_TRUE(TakeDriveInventory());
    EXPECT_EQ(Listed(), Expected("CDE"));
    // D is second in the list. A boot drive in first place would give 0, the same index as the
    // fallback to the first usable drive.
    ExpectTargets(1);
}

TEST(DriveInventory, UnusableBootDriveLeavesTheFirstUsableDrive) {
    MachineLayout layout;
    layout.fixed = {{'C'}, {'D'}, {'E'}};
    layout.boot = 'D';
    TestMachine machine(layout);
    // The boot drive's folder is gone: the drive answers "not ready".
    std::filesystem::remove_all(machine.root('D'));
    // Cleared so that the search below sees only what the inventory itself causes.
    machine.clearTranscript();
    FreshState('D');
    ASSERT_TRUE(TakeDriveInventory());
    // The list closes up over the missing drive: E moves to slot 1, while D's entry in drives
    // stays empty.
    EXPECT_EQ(Listed(), Expected("CE"));
    EXPECT_EQ(installState.drives[3].letter, 0);
    ExpectTargets(0);
    // The probe ran with hard errors off: no pop-up for the drive.
    for (const std::string& line : machine.transcript()) EXPECT_EQ(line.find("harderror"), std::string::npos) << line;
}

TEST(DriveInventory, EmptyRemovableDriveIsPassedOverSilently) {
    MachineLayout layout;
    layout.fixed = {{'C'}};
    // E is a diskette drive with nothing in it, placed after the fixed drive's letter.
    layout.diskettes = {{'A'}, {'E', 35, false}};
    TestMachine machine(layout);
    machine.clearTranscript();
    FreshState('C');
    ASSERT_TRUE(TakeDriveInventory());
    EXPECT_EQ(Listed(), Expected("C"));
    // Asked before the transcript is read, so that a pop-up from this direct probe would be found
    // as well.
    EXPECT_FALSE(IsDriveReady('E'));
    for (const std::string& line : machine.transcript()) EXPECT_EQ(line.find("harderror"), std::string::npos) << line;
}

TEST(DriveInventory, TwentyFourUsableDrivesLeaveTheListTerminated) {
    MachineLayout layout;
    layout.fixed.clear();
    // C to Z makes 24 letters. Expected leaves the slots after them empty, and an empty slot is
    // what ends a walk of the list.
    for (char d = 'C'; d <= 'Z'; ++d) layout.fixed.push_back({d});
    layout.boot = 'Z';
    TestMachine machine(layout);
    FreshState('Z');
    ASSERT_TRUE(TakeDriveInventory());
    EXPECT_EQ(Listed(), Expected("CDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Z is the last of the 24, at 'Z' - 'C' = 23.
    ExpectTargets(23);
}

TEST(DriveInventory, FreeSpaceOfACapacityDrive) {
    MachineLayout layout;
    layout.fixed = {{'C'}, {'D', 3000000}};
    TestMachine machine(layout);
    // Leaves 3000000 - 1000000 = 2000000 bytes.
    machine.write('D', "used.bin", std::string(1000000, 'x'));
    FreshState('C');
    ASSERT_TRUE(TakeDriveInventory());
    // Rounded down to whole allocation units, never above the true figure.
    EXPECT_LE(installState.drives[3].freeBytes, 2000000u);
    // Less than 4096 bytes may be lost to rounding. With units of that size, 488 whole units fit,
    // which is 1998848 bytes.
    EXPECT_GT(installState.drives[3].freeBytes, 2000000u - 4096u);
}

TEST(DriveInventory, DriveOfFourGigabytesOrMoreIsNotWrapped) {
    MachineLayout layout;
    // The ull suffix matters: 5 << 30 does not fit an int.
    layout.fixed = {{'C'}, {'D', 5ull << 30}};
    TestMachine machine(layout);
    FreshState('C');
    ASSERT_TRUE(TakeDriveInventory());
    // A wrapped count would show about 1 GiB. The platform reports at most
    // a 32-bit product of whole units, so the figure is the cap or just
    // below it.
    EXPECT_GE(installState.drives[3].freeBytes, 0xFFFF0000u);
}

TEST(DriveInventory, ReadinessOfDrivesThatAreThereOrNot) {
    MachineLayout layout;
    layout.fixed = {{'C'}};
    layout.diskettes = {{'A', 35, true}, {'B', 35, false}};
    TestMachine machine(layout);
    EXPECT_TRUE(IsDriveReady('C'));
    EXPECT_TRUE(IsDriveReady('A'));
    EXPECT_FALSE(IsDriveReady('B'));
    // An absent drive is not "not ready": the allocation query rules it out.
    EXPECT_TRUE(IsDriveReady('Q'));
}

// The expected figure is the product of the three factors, or 0xFFFFFFFF when that does not fit 32
// bits.
struct AllocationCase {
    ULONG units, sectorsPerUnit;
    USHORT bytesPerSector;
    ULONG expected;
};

// No machine is needed: FreeBytesOf works from the structure it is given.
class FreeBytesCases : public testing::TestWithParam<AllocationCase> {};

TEST_P(FreeBytesCases, CapsAtTheLargestCount) {
    FSALLOCATE a = {};
    a.cUnitAvail = GetParam().units;
    a.cSectorUnit = GetParam().sectorsPerUnit;
    a.cbSector = GetParam().bytesPerSector;
    EXPECT_EQ(FreeBytesOf(a), GetParam().expected);
}

// With 8 sectors of 512 bytes a unit is 4096 bytes. 1048575 units make 0xFFFFF000, the last
// product that fits; one unit more makes exactly 2^32 and is capped. 26214400 units are 25 times
// 2^32, which would wrap to 0. In the last case the product does not fit even 64 bits.
INSTANTIATE_TEST_SUITE_P(Cases, FreeBytesCases,
                         testing::Values(AllocationCase{0, 8, 512, 0}, AllocationCase{1000, 8, 512, 4096000},
                                         AllocationCase{1048575, 8, 512, 0xFFFFF000u},
                                         AllocationCase{1048576, 8, 512, 0xFFFFFFFFu},
                                         AllocationCase{26214400, 8, 512, 0xFFFFFFFFu},
                                         AllocationCase{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, 0xFFFFFFFFu}));

}  // namespace
