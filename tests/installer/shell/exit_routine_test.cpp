// The exit routine's deletions, called in-process (outside a process end
// DosExitList(EXLST_EXIT) returns, so the routine comes back).
#include <gtest/gtest.h>

#include <string.h>

#include "shell/exit_routine.h"
#include "shell/install_state.h"
#include "test_machine.h"

namespace {

class ExitRoutineTest : public testing::Test {
protected:
    void SetUp() override {
        ResetInstallState();
        machine.write('C', "FERRIX.EXE", "utility");
        machine.write('C', "ZEL/HELP/INSTALL.HLP", "help");
    }
    zel::test::TestMachine machine;
};

TEST_F(ExitRoutineTest, RemovesTheCopiesFromTheBootDrive) {
    strcpy(installState.bootDrive, "C:");
    machine.write('C', "KEEP.TXT", "mine");
    ExitRoutine(TC_EXIT);
    EXPECT_FALSE(machine.exists('C', "FERRIX.EXE"));
    EXPECT_FALSE(machine.exists('C', "ZEL/HELP/INSTALL.HLP"));
    EXPECT_TRUE(machine.exists('C', "KEEP.TXT"));
    EXPECT_TRUE(machine.exists('C', "CONFIG.SYS"));
}

TEST_F(ExitRoutineTest, DeletesNothingBeforeTheBootDriveIsKnown) {
    // Paths without a drive would name the current drive's files, which are
    // not the installer's copies.
    ExitRoutine(TC_EXIT);
    EXPECT_TRUE(machine.exists('C', "FERRIX.EXE"));
    EXPECT_TRUE(machine.exists('C', "ZEL/HELP/INSTALL.HLP"));
}

TEST_F(ExitRoutineTest, MissingCopiesAreFine) {
    strcpy(installState.bootDrive, "D:");
    ExitRoutine(TC_EXIT);
    EXPECT_TRUE(machine.exists('C', "FERRIX.EXE"));
}

}  // namespace
