// The install build's passes: the transfer in every pass (there is no /T),
// the read-me, the tool copy and the command file after the first diskette,
// and a last pass that only announces the environment: the configuration
// file, its backup and the desktop stay as they were.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/worker_thread.h"
#include "installer_fixture.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "status_sink.h"

using namespace installer_test;
using namespace engine_test;

namespace {

// Drive A plays the diskette and drive C the boot drive, both filled before each test, so that a
// pass has real files to move. RunWorkerPass does the work, and the sink stands where the status
// dialog would: it takes the status lines and the end message. A test must therefore open the sink
// before its first Pass().
class LegacyPassTest : public InstallerTest {
protected:
    StatusSink sink;

    void SetUp() override {
        InstallerTest::SetUp();
        WriteHostFile('A', "READ.ME", "read me");
        WriteHostFile('A', "DKCREATE.EXE", "tool");
        WriteHostFile('A', "SC/README.TXT", "samples and tools");
        WriteHostFile('C', "CONFIG.SYS", "REM\r\n");
        MakeHostDir('C', "ZEL/INSTALL");
        WriteHostFile('C', "FERRIX.EXE", ReadFile(FERRIX_BIN), 0755);
    }
    static std::string ReadFile(const char* path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces are the end iterator, so the whole file is read; a file that cannot be
        // opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Hides the namespace function of the same name, so the call inside must be qualified:
    // unqualified, it would find this member again and recurse without end. The mode is set after
    // the write because the file has to exist by then.
    void WriteHostFile(char d, const std::string& path, const std::string& bytes, mode_t mode = 0644) {
        installer_test::WriteHostFile(d, path, bytes);
        if (mode != 0644) std::filesystem::permissions(HostPath(d, path), std::filesystem::perms(mode));
    }
    bool Pass() {
        RunWorkerPass();
        QMSG msg;
        // The filter admits UM_PASSDONE alone, and PM_REMOVE takes it out of the queue, so the
        // message of one pass cannot be counted for the next.
        return WinPeekMsg(installState.anchorBlock, &msg, sink.dialog, UM_PASSDONE, UM_PASSDONE, PM_REMOVE);
    }
};

TEST_F(LegacyPassTest, FirstPassTransfersAndLeavesTheCommandFileLastOnlyAnnounces) {
    PrepareState(Selection{{'D', 0, 0}});
    strcpy(installState.installDir, INSTALL_DIR);
    // With two diskettes the first Pass() below copies and the second is already the last one.
    installState.diskCount = 2;
    installState.passNumber = 0;
    sink.Open();

    ASSERT_TRUE(Pass());
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/SC/README.TXT"), "samples and tools");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/READ.ME"), "read me");
    EXPECT_EQ(ReadHostFile('C', "ZEL/INSTALL/DKCREATE.EXE"), "tool");
    EXPECT_TRUE(HostExists('C', "ZEL/INSTALL/TKINSTAL.CMD"));

    ASSERT_TRUE(Pass());
    // From here on the sink holds the lines of the last pass: only the middle one has text.
    EXPECT_EQ(sink.Line(DID_STATUS_LINE1), "");
    EXPECT_EQ(sink.Line(DID_STATUS_LINE2), "Updating environment, please wait...");
    EXPECT_EQ(sink.Line(DID_STATUS_LINE3), "");
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), "REM\r\n");
    EXPECT_FALSE(HostExists('C', "CONFIG.ORI"));
    EXPECT_FALSE(HostExists('C', "ZEL/DESKTOP/OBJECTS.DAT"));
    EXPECT_FALSE(HostExists('D', "ZOROZA20/DLL"));
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(LegacyPassTest, WithoutASelectedGroupNoCommandFile) {
    // No group has a drive, and the single diskette makes this first pass the last one too.
    PrepareState(Selection{{0, 0, 0}});
    installState.diskCount = 1;
    sink.Open();
    ASSERT_TRUE(Pass());
    EXPECT_FALSE(HostExists('C', "ZEL/INSTALL/TKINSTAL.CMD"));
    EXPECT_EQ(sink.Line(DID_STATUS_LINE2), "Updating environment, please wait...");
}

}  // namespace
