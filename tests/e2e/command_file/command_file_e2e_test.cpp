// The command file an installation on the older system leaves behind, run
// once the machine has the newer system: a machine of version 10 made by
// `zel new`, \ZEL\INSTALL\TKINSTAL.CMD and DKCREATE.EXE as that installation
// leaves them, `zel set --version 20`, `zel run` of the command file, and
// `zel desktop` to see what it made.
#include "run_helpers.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// TKINSTAL.CMD byte for byte: one registration line whose module is on the
// machine (D:) and one whose module is not (E: holds no toolkit).
const std::string COMMAND_FILE =
    "rem Command File To Install DK\r\n"
    "rem Objects for the Toolkit Installation\r\n"
    "rem Program\r\n"
    "rem Run on the newer system to register the toolkit's desktop classes.\r\n"
    "DKCREATE.EXE -R DKProgram D:\\ZOROZA20\\DLL\\DESKCLS.DLL \"DKSample\" "
    "\"ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO\" \"Desktop Class Sample\" \"<DK_CSAMPLE>\" \r\n"
    "DKCREATE.EXE -R DKKList E:\\ZOROZA20\\DLL\\DKCLSLST.DLL \"DKClassList\" \"ICONFILE=E:\\ZOROZA20\\\" "
    "\"Class List\" \"<DK_DEVTOOLS>\" \r\n"
    "DKCREATE.EXE -E\r\n"
    "Exit\r\n";

class OlderCommandFile : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path drive(char d) { return machine / "drives" / std::string(1, d); }

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
    // The command file; a run that hangs fails instead of holding up the suite.
    Outcome RunCommandFile() {
        return runProgram({"/usr/bin/timeout", "-k", "5", "60", ZEL_BIN, "run", machine.string(), "--",
                           "C:\\ZEL\\INSTALL\\TKINSTAL.CMD"});
    }
    void SetUp() override {
        Outcome made = zel({"new", machine.string(), "--version", "10", "--fixed", "C", "--fixed", "D", "--fixed", "E"});
        ASSERT_EQ(made.code, 0) << made.err;
        spit(drive('C') / "ZEL/INSTALL/TKINSTAL.CMD", COMMAND_FILE);
        fs::copy_file(DKCREATE_BIN, drive('C') / "ZEL/INSTALL/DKCREATE.EXE");
        spit(drive('D') / "ZOROZA20/DLL/DESKCLS.DLL", "class sample");
    }
};

TEST_F(OlderCommandFile, RegistersTheSampleClassOnceTheMachineHasTheNewerSystem) {
    // Still on the older system: nothing can be registered, nothing is written.
    Outcome early = RunCommandFile();
    EXPECT_EQ(early.code, 4) << early.out << early.err;
    EXPECT_TRUE(contains(early.err, "this machine runs version 10")) << early.err;
    EXPECT_TRUE(contains(early.out, "DKCREATE: no class registered; 2 lines failed: DKSample, DKClassList.\r\n"))
        << early.out;
    EXPECT_FALSE(fs::exists(drive('C') / "ZEL/DESKTOP/OBJECTS.DAT"));

    Outcome set = zel({"set", machine.string(), "--version", "20"});
    ASSERT_EQ(set.code, 0) << set.err;

    // The last program of the file is DKCREATE -E, which ends with 4 since
    // one registration failed: so does the command file.
    Outcome ran = RunCommandFile();
    EXPECT_EQ(ran.code, 4) << ran.out << ran.err;
    EXPECT_EQ(ran.out,
              "DKCREATE: registered class DKSample (built on DKProgram), module D:\\ZOROZA20\\DLL\\DESKCLS.DLL.\r\n"
              "DKCREATE: the folder <DK_CSAMPLE> does not exist: created \"Desktop Class Sample\" on the desktop "
              "(<DK_DESKTOP>).\r\n"
              "DKCREATE: 1 class registered with its object: DKSample (on the desktop); 1 line failed: DKClassList.\r\n");
    EXPECT_TRUE(contains(ran.err, "DKCREATE: piece 3 (the module): E:\\ZOROZA20\\DLL\\DKCLSLST.DLL is not a file on "
                                  "this machine (SYS0003: The system cannot find the path specified.); nothing "
                                  "registered\r\n"))
        << ran.err;

    Outcome desktop = zel({"desktop", machine.string()});
    ASSERT_EQ(desktop.code, 0) << desktop.err;
    EXPECT_EQ(desktop.out, "Desktop of " + machine.string() +
                               "\n"
                               "  \"Desktop Class Sample\" (DKSample) "
                               "ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO\n"
                               "Registered classes:\n"
                               "  DKSample D:\\ZOROZA20\\DLL\\DESKCLS.DLL\n");

    // With the tools' module in place the file can be run again: both
    // classes, the sample's object replaced rather than doubled.
    spit(drive('E') / "ZOROZA20/DLL/DKCLSLST.DLL", "class list");
    Outcome again = RunCommandFile();
    EXPECT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_TRUE(again.err.empty()) << again.err;
    EXPECT_TRUE(contains(again.out, "DKCREATE: 2 classes registered with their objects: DKSample (on the desktop), "
                                    "DKClassList (on the desktop).\r\n"))
        << again.out;
    desktop = zel({"desktop", machine.string()});
    EXPECT_EQ(desktop.out, "Desktop of " + machine.string() +
                               "\n"
                               "  \"Desktop Class Sample\" (DKSample) "
                               "ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO\n"
                               "  \"Class List\" (DKClassList) ICONFILE=E:\\ZOROZA20\\\n"
                               "Registered classes:\n"
                               "  DKSample D:\\ZOROZA20\\DLL\\DESKCLS.DLL\n"
                               "  DKClassList E:\\ZOROZA20\\DLL\\DKCLSLST.DLL\n");
    EXPECT_FALSE(fs::exists(drive('C') / "ZEL/INSTALL/DKCREATE.LOG"));
}

}  // namespace
