// The command file of deferred desktop objects and the copy of the
// object-creation tool, byte for byte, for the selections that matter.
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>

#include <string>

#include "installer_fixture.h"
#include "legacy/object_command_file.h"
#include "shell/install_state.h"

using namespace installer_test;

namespace {

const std::string header =
    "rem Command File To Install DK\r\n"
    "rem Objects for the Toolkit Installation\r\n"
    "rem Program\r\n"
    "rem Run on the newer system to register the toolkit's desktop classes.\r\n";
const std::string closing = "DKCREATE.EXE -E\r\nExit\r\n";

// The expected registration line with drive d in both paths. The blank before the line end belongs
// to it, since the file is compared byte for byte.
std::string SamplesLine(char d) {
    std::string D(1, d);
    return "DKCREATE.EXE -R DKProgram " + D + ":\\ZOROZA20\\DLL\\DESKCLS.DLL \"DKSample\" \"ICONFILE=" + D +
           ":\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO\" \"Desktop Class Sample\" \"<DK_CSAMPLE>\" \r\n";
}
// Here ICONFILE holds just the directory, so a backslash stands directly before the closing quote.
std::string ToolsLine(char d) {
    std::string D(1, d);
    return "DKCREATE.EXE -R DKKList " + D + ":\\ZOROZA20\\DLL\\DKCLSLST.DLL \"DKClassList\" \"ICONFILE=" + D +
           ":\\ZOROZA20\\\" \"Class List\" \"<DK_DEVTOOLS>\" \r\n";
}

struct CommandFileCase {
    const char* name;
    Selection selection;
    // Empty when no selected group has a class object; the closing lines then follow the header
    // directly.
    std::string body;  // the registration lines
};

// Found by googletest through the argument's namespace; a failure then prints the case's name
// instead of its raw bytes.
void PrintTo(const CommandFileCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the installer fixture with a parameter interface, so that TEST_P and TEST_F can share it.
// The TEST_F tests have no parameter and must not call GetParam.
class CommandFileTest : public InstallerTest, public testing::WithParamInterface<CommandFileCase> {
protected:
    // The boot drive's \ZEL\INSTALL\, as every machine of the system has it.
    void SetUp() override {
        // This override replaces the base SetUp, so it has to be called here.
        InstallerTest::SetUp();
        MakeHostDir('C', "ZEL/INSTALL");
    }
    // A missing file gives an empty optional, which equals no string, so the comparisons fail
    // cleanly instead of reading nothing.
    std::optional<std::string> CommandFile() { return ReadHostFile('C', "ZEL/INSTALL/TKINSTAL.CMD"); }
};

TEST_P(CommandFileTest, HeaderOneLinePerClassObjectAndClosing) {
    PrepareState(GetParam().selection);
    EXPECT_EQ(WriteObjectCommandFile(), 0u);
    EXPECT_EQ(CommandFile(), header + GetParam().body + closing);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, CommandFileTest,
    testing::Values(CommandFileCase{"BooksOnly", {{0, 'D', 0}}, ""},
                    CommandFileCase{"SamplesAndToolsOnTheirOwnDrives", {{'D', 0, 'E'}}, SamplesLine('D') + ToolsLine('E')},
                    CommandFileCase{"AllThreeOnTheBootDrive", {{'C', 'C', 'C'}}, SamplesLine('C') + ToolsLine('C')},
                    // The samples' class object is not written for the tools'
                    // drive, though both groups would share it.
                    CommandFileCase{"UnselectedGroupGetsNoLine", {{0, 'D', 'D'}}, ToolsLine('D')},
                    CommandFileCase{"SamplesOnly", {{'F', 0, 0}}, SamplesLine('F')}),
    [](const testing::TestParamInfo<CommandFileCase>& info) { return info.param.name; });

// The first file has two registration lines and the second none. Anything left of the longer first
// file would show after the closing lines.
TEST_F(CommandFileTest, ASecondInstallationReplacesTheFile) {
    PrepareState(Selection{{'D', 'D', 'E'}});
    WriteObjectCommandFile();
    PrepareState(Selection{{0, 'E', 0}});
    WriteObjectCommandFile();
    EXPECT_EQ(CommandFile(), header + closing);
}

TEST_F(CommandFileTest, ToolCopyReplacesAnEarlierCopy) {
    WriteHostFile('A', "DKCREATE.EXE", "the tool");
    // Longer than the new tool on purpose: a copy that overwrote without truncating would leave
    // its tail behind.
    WriteHostFile('C', "ZEL/INSTALL/DKCREATE.EXE", "an older tool, longer than the new one");
    CopyObjectTool();
    EXPECT_EQ(ReadHostFile('C', "ZEL/INSTALL/DKCREATE.EXE"), "the tool");
}

// Neither call may create the directory. WriteObjectCommandFile still returns 0, so its result
// does not tell that nothing was written; OpenCommandFile does, with 1.
TEST_F(CommandFileTest, WithoutTheInstallDirectoryNothingIsWritten) {
    std::filesystem::remove_all(HostPath('C', "ZEL/INSTALL"));
    WriteHostFile('A', "DKCREATE.EXE", "the tool");
    PrepareState(Selection{{'D', 0, 'E'}});
    CopyObjectTool();
    EXPECT_EQ(WriteObjectCommandFile(), 0u);
    EXPECT_FALSE(HostExists('C', "ZEL/INSTALL"));
    EXPECT_EQ(OpenCommandFile(), 1u);
    EXPECT_FALSE(CloseCommandFile());
}

TEST_F(CommandFileTest, ALineThatDoesNotFitIsNotWrittenCut) {
    // A title of 1100 characters: the line would be cut in its buffer.
    std::string title(1100, 'T');
    // A copy, so that the long title does not get into the shared table. The row keeps just a
    // pointer to the title, which must therefore outlive it.
    LegacyObjectSpec row = legacySampleTable.rows[SAMPLE_OBJECT_COUNT - 1];
    row.title = title.c_str();
    PrepareState(Selection{{'D', 0, 0}});
    CHAR line[COMMAND_LINE_SIZE];
    EXPECT_FALSE(BuildRegistrationLine(line, &row, GROUP_SAMPLES));
    // The buffer is left empty, so a caller that ignored the FALSE would have no half command to
    // write.
    EXPECT_STREQ(line, "");
}

}  // namespace
