// The version hand-off: on the newer system install starts castor32 from
// the root of its own drive, without arguments, and ends; on the older one
// it does nothing and looks at no argument.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "legacy/version_hand_off.h"
#include "shell/install_state.h"
#include "test_machine.h"

namespace {

struct HandOffCase {
    const char* name;
    int version;
    std::vector<const char*> argv;
    bool castor32OnDiskette;
    ULONG result;
    const char* started;  // the exec line of the transcript; "" for none
};

void PrintTo(const HandOffCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionHandOffTest : public testing::TestWithParam<HandOffCase> {};

TEST_P(VersionHandOffTest, StartsCastor32OnlyOnTheNewerSystem) {
    const HandOffCase& c = GetParam();
    zel::test::MachineLayout layout;
    layout.version = c.version;
    zel::test::TestMachine machine(layout);
    // A program that ends at once stands in for castor32.
    if (c.castor32OnDiskette) machine.write('A', "CASTOR32.EXE", "#!/bin/sh\nexit 0\n", 0755);
    ResetInstallState();
    systemMajorVersion = 0;
    ReadSystemVersion();
    EXPECT_EQ(systemMajorVersion, c.version);

    std::vector<char*> argv;
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(VersionHandOff(static_cast<int>(argv.size()), argv.data()), c.result);

    std::string started;
    for (const std::string& line : machine.transcript())
        if (line.find(" exec ") != std::string::npos) started = line.substr(line.find(" exec ") + 1);
    EXPECT_EQ(started, c.started);
    // Nothing of the installer is left anywhere.
    EXPECT_FALSE(machine.exists('C', "FERRIX.EXE"));
    EXPECT_FALSE(machine.exists('C', "ZEL/HELP/INSTALL.HLP"));
    RESULTCODES ended;
    PID pid;
    DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &ended, &pid, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, VersionHandOffTest,
    testing::Values(
        HandOffCase{"NewerSystem", 20, {"A:\\INSTALL.EXE"}, true, 1, "exec \"A:\\\\CASTOR32.EXE\" \"\""},
        HandOffCase{"ArgumentsAreNotPassedOn", 20, {"A:\\INSTALL.EXE", "/T", "more"}, true, 1,
                    "exec \"A:\\\\CASTOR32.EXE\" \"\""},
        HandOffCase{"LowerCaseDriveIsUpperCased", 20, {"a:\\install.exe"}, true, 1, "exec \"A:\\\\CASTOR32.EXE\" \"\""},
        HandOffCase{"NoCastor32StillEnds", 20, {"A:\\INSTALL.EXE"}, false, 1, "exec \"A:\\\\CASTOR32.EXE\" \"\""},
        HandOffCase{"OlderSystemGoesOn", 10, {"A:\\INSTALL.EXE", "/T"}, true, 0, ""}),
    [](const testing::TestParamInfo<HandOffCase>& info) { return info.param.name; });

TEST(HandOffBlock, PathThenEmptyArgumentsThenTheEnd) {
    CHAR block[HAND_OFF_BLOCK_SIZE];
    memset(block, 'x', sizeof block);
    BuildHandOffBlock(block, "A:\\CASTOR32.EXE");
    EXPECT_EQ(std::string(block, 15), "A:\\CASTOR32.EXE");
    for (size_t i = 15; i < sizeof block; ++i) ASSERT_EQ(block[i], 0) << i;
}

}  // namespace
