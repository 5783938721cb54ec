// The object-file copies: the DLL directories and what goes into them.
#include <string>

#include "desktop/copy_object_files.h"
#include "installer_fixture.h"
#include "shell/install_state.h"

using namespace installer_test;

namespace {

class CopyObjectFilesTest : public InstallerTest {};

}  // namespace

TEST_F(CopyObjectFilesTest, InformationOnDTakesTheViewersHelpFacility) {
    // Groups 0 and 2 stay on the boot drive C.
    PrepareState(Selection{{0, 'D', 0}});
    WriteHostFile('D', "ZOROZA20/BOOK/VQM.DLL", "help facility");
    EXPECT_EQ(CopyObjectFiles(), 0u);
    EXPECT_TRUE(HostExists('C', "ZOROZA20/DLL"));
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/DLL/VQM.DLL"), "help facility");
    EXPECT_FALSE(HostExists('C', "ZOROZA20/DLL/VQM.DLL"));
}

TEST_F(CopyObjectFilesTest, SamplesOnETakeTheClassDllAndReplaceAnOldOne) {
    PrepareState(Selection{{'E', 0, 0}});
    WriteHostFile('E', "ZOROZA20/C/SAMPLES/DESKCLS/DESKCLS.DLL", "new class");
    WriteHostFile('E', "ZOROZA20/DLL/DESKCLS.DLL", "old class");
    // The other program objects' start directory and program name no file:
    // a stray file of that name would be copied, the real ones are not.
    WriteHostFile('E', "ZOROZA20/C/SAMPLES/HELLO/HELLO.EXE", "hello");
    CopyObjectFiles();
    EXPECT_EQ(ReadHostFile('E', "ZOROZA20/DLL/DESKCLS.DLL"), "new class");
    EXPECT_FALSE(HostExists('E', "ZOROZA20/DLL/HELLO.EXE"));
}

TEST_F(CopyObjectFilesTest, ToolsClassObjectIsNeverCopied) {
    PrepareState(Selection{{0, 0, 'D'}});
    // Where the copy rule would take it from, were copyToDll set.
    WriteHostFile('D', "ZOROZA20/DKCLSLST.DLL", "class list");
    CopyObjectFiles();
    EXPECT_TRUE(HostExists('D', "ZOROZA20/DLL"));
    EXPECT_FALSE(HostExists('D', "ZOROZA20/DLL/DKCLSLST.DLL"));
}

TEST_F(CopyObjectFilesTest, UnselectedGroupsGetOnlyTheDirectoryAndMissingFilesStopNothing) {
    PrepareState(Selection{{0, 'E', 0}});
    installState.groups[0].driveIndex = 1;  // D, not selected
    WriteHostFile('D', "ZOROZA20/C/SAMPLES/DESKCLS/DESKCLS.DLL", "class");
    EXPECT_EQ(CopyObjectFiles(), 0u);  // no VQM.DLL on E: nothing to copy
    EXPECT_TRUE(HostExists('D', "ZOROZA20/DLL"));
    EXPECT_TRUE(HostExists('E', "ZOROZA20/DLL"));
    EXPECT_FALSE(HostExists('D', "ZOROZA20/DLL/DESKCLS.DLL"));
    EXPECT_FALSE(HostExists('E', "ZOROZA20/DLL/VQM.DLL"));
    // A directory that exists already is fine.
    WriteHostFile('E', "ZOROZA20/BOOK/VQM.DLL", "vqm");
    CopyObjectFiles();
    EXPECT_EQ(ReadHostFile('E', "ZOROZA20/DLL/VQM.DLL"), "vqm");
}
