// The worker's passes: which phases run in which pass, run here on the
// test's thread one pass at a time, as WorkerMain runs them after each post
// of workerEvent.
#include <string.h>

#include "engine/worker_thread.h"
#include "installer_fixture.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "status_sink.h"

using namespace installer_test;
using namespace engine_test;

namespace {

class WorkerPassTest : public InstallerTest {
protected:
    StatusSink sink;

    void SetUp() override {
        InstallerTest::SetUp();
        WriteHostFile('A', "READ.ME", "read me");
        WriteHostFile('C', "CONFIG.SYS", "REM\r\n");
    }
    // What the diskette sequence sets before the first status dialog.
    void StartInstallation(USHORT disks) {
        PrepareState(Selection{{'D', 0, 0}});
        installState.transferFiles = 0;
        strcpy(installState.installDir, INSTALL_DIR);
        installState.diskCount = disks;
        installState.passNumber = 0;
        sink.Open();
        MakeHostDir('D', "ZOROZA20");
    }
    // Runs one pass; true when it ended by posting UM_PASSDONE to the dialog.
    bool Pass() {
        RunWorkerPass();
        QMSG msg;
        return WinPeekMsg(installState.anchorBlock, &msg, sink.dialog, UM_PASSDONE, UM_PASSDONE, PM_REMOVE);
    }
    bool ConfigChanged() { return ReadHostFile('C', "CONFIG.SYS") != "REM\r\n"; }
    // The desktop phase has written the desktop store of the boot drive.
    bool DesktopMade() { return HostExists('C', "ZEL/DESKTOP/OBJECTS.DAT"); }
};

TEST_F(WorkerPassTest, ThreeDiskettesReadMeFirstConfigurationLast) {
    StartInstallation(3);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(installState.passNumber, 1);
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/READ.ME"), "read me");
    EXPECT_FALSE(ConfigChanged());

    RemoveHostFile('D', "ZOROZA20/READ.ME");
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(HostExists('D', "ZOROZA20/READ.ME"));
    EXPECT_FALSE(ConfigChanged());
    EXPECT_EQ(sink.Line(DID_STATUS_LINE2), "Locating requested files, please wait...");

    EXPECT_FALSE(DesktopMade());
    EXPECT_FALSE(HostExists('D', "ZOROZA20/DLL"));

    ASSERT_TRUE(Pass());
    EXPECT_FALSE(HostExists('D', "ZOROZA20/READ.ME"));
    EXPECT_TRUE(ConfigChanged());
    // The object-file copies made the DLL directory, then the desktop phase
    // ran, announced by its own text.
    EXPECT_TRUE(HostExists('D', "ZOROZA20/DLL"));
    EXPECT_TRUE(DesktopMade());
    EXPECT_EQ(sink.Line(DID_STATUS_LINE1), "");
    EXPECT_EQ(sink.Line(DID_STATUS_LINE2), "Updating desktop, please wait.......");
    EXPECT_EQ(sink.Line(DID_STATUS_LINE3), "");
}

TEST_F(WorkerPassTest, ASetOfOneIsFirstAndLastPass) {
    StartInstallation(1);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/READ.ME"), "read me");
    EXPECT_TRUE(ConfigChanged());
}

TEST_F(WorkerPassTest, AStoppedInstallationLeavesNoPassCountBehind) {
    StartInstallation(3);
    ASSERT_TRUE(Pass());  // stopped after pass 1 of 3
    WriteHostFile('C', "CONFIG.SYS", "REM\r\n");
    RemoveHostFile('D', "ZOROZA20/READ.ME");

    StartInstallation(2);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(installState.passNumber, 1);
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/READ.ME"), "read me");
    EXPECT_FALSE(ConfigChanged());
    ASSERT_TRUE(Pass());
    EXPECT_TRUE(ConfigChanged());
}

TEST_F(WorkerPassTest, AfterACompletedInstallationTheNextStartsAtPassOne) {
    // Even without the sequence's reset the count starts again once the
    // previous installation has had its last pass.
    StartInstallation(1);
    ASSERT_TRUE(Pass());
    RemoveHostFile('D', "ZOROZA20/READ.ME");
    ASSERT_TRUE(Pass());
    EXPECT_EQ(installState.passNumber, 1);
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/READ.ME"), "read me");
}

}  // namespace
