// The source drive from the program's path and the copy of the transfer
// utility to the boot drive, with what the exit routine then removes.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "shell/exit_routine.h"
#include "shell/initialization.h"
#include "shell/install_state.h"
#include "test_machine.h"

namespace {

struct SourceCase {
    const char* path;
    char expected;  // 0: the current drive
};

class SourceDriveCases : public testing::TestWithParam<SourceCase> {
protected:
    zel::test::TestMachine machine;
};

TEST_P(SourceDriveCases, IsThePathsDriveOrTheCurrentOne) {
    ResetInstallState();
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    char expected = GetParam().expected ? GetParam().expected : static_cast<char>('A' + disk - 1);
    ASSERT_TRUE(FindSourceDrive(GetParam().path));
    EXPECT_EQ(std::string(installState.sourceDrive), std::string(1, expected) + ":");
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceDriveCases,
                         testing::Values(SourceCase{"A:\\CASTOR32.EXE", 'A'}, SourceCase{"b:\\castor32.exe", 'B'},
                                         SourceCase{"D:CASTOR32.EXE", 'D'},
                                         // No drive: the first letter is the file name's.
                                         SourceCase{"INSTALL.EXE", 0}, SourceCase{"\\CASTOR32.EXE", 0}));

class TransferUtilityCopy : public testing::Test {
protected:
    void SetUp() override {
        ResetInstallState();
        strcpy(installState.bootDrive, "C:");
    }
    zel::test::TestMachine machine;  // boot C, diskette in A
};

TEST_F(TransferUtilityCopy, FromTheSourceDisketteToTheBootDriveAndAwayAtExit) {
    machine.write('A', "FERRIX.EXE", "utility");
    strcpy(installState.sourceDrive, "A:");
    machine.write('C', "FERRIX.EXE", "older copy");
    ASSERT_TRUE(CopyTransferUtility());
    EXPECT_EQ(machine.read('C', "FERRIX.EXE"), "utility");
    ExitRoutine(TC_EXIT);
    EXPECT_FALSE(machine.exists('C', "FERRIX.EXE"));
    EXPECT_TRUE(machine.exists('A', "FERRIX.EXE"));
}

TEST_F(TransferUtilityCopy, SourceWithoutTheUtilityFails) {
    strcpy(installState.sourceDrive, "A:");
    EXPECT_FALSE(CopyTransferUtility());
    EXPECT_FALSE(machine.exists('C', "FERRIX.EXE"));
}

TEST_F(TransferUtilityCopy, StartedFromTheBootDriveTheUtilityIsUsedInPlaceAndKept) {
    // A copy onto itself cannot succeed, and deleting the "copy" at exit
    // would delete the user's only utility.
    machine.write('C', "FERRIX.EXE", "utility");
    machine.write('C', "ZEL/HELP/INSTALL.HLP", "help");
    strcpy(installState.sourceDrive, "C:");
    ASSERT_TRUE(CopyTransferUtility());
    ExitRoutine(TC_EXIT);
    EXPECT_EQ(machine.read('C', "FERRIX.EXE"), "utility");
    EXPECT_FALSE(machine.exists('C', "ZEL/HELP/INSTALL.HLP"));
}

TEST_F(TransferUtilityCopy, StartedFromTheBootDriveWithoutTheUtilityFails) {
    strcpy(installState.sourceDrive, "C:");
    EXPECT_FALSE(CopyTransferUtility());
    machine.write('C', "FERRIX.EXE/PART", "a folder of that name");
    EXPECT_FALSE(CopyTransferUtility());
}

}  // namespace
