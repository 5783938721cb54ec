// The catalogue and the target rules of the transfer.
#include <string.h>

#include <string>

#include "engine/group_directories.h"
#include "installer_fixture.h"
#include "shell/install_state.h"

using namespace installer_test;

namespace {

TEST(GroupDirectoriesTest, RunsOfSevenFourAndNine) {
    EXPECT_EQ(groupDirectoryCounts[0] + groupDirectoryCounts[1] + groupDirectoryCounts[2], GROUP_DIRECTORY_COUNT);
    EXPECT_EQ(FirstGroupDirectory(0), 0u);
    EXPECT_EQ(FirstGroupDirectory(1), 7u);
    EXPECT_EQ(FirstGroupDirectory(2), 11u);
    EXPECT_STREQ(groupDirectories[6], "CARHELP");
    EXPECT_STREQ(groupDirectories[10], "BOOK");
    EXPECT_STREQ(groupDirectories[19], "DLL");
    for (ULONG j = 0; j < GROUP_DIRECTORY_COUNT; ++j) {
        bool fixed = j >= 6 && j <= 9;
        EXPECT_EQ(FixedTargetDirectory(j) != nullptr, fixed) << j;
    }
}

struct TargetCase {
    Selection selection;  // drive per group, 0: not selected
    const char* source;
    ULONG group;
    ULONG position;
    const char* target;
};

const TargetCase targetCases[] = {
    // Group 0 on D:, group 2 not selected: relative paths kept, CARHELP into ZELHELP.
    {{{'D', 0, 0}}, "A:\\C\\SAMPLES", 0, 0, "D:\\ZOROZA20\\C\\SAMPLES"},
    {{{'D', 0, 0}}, "A:\\C\\SAMPLES\\EXAMPLE", 0, 0, "D:\\ZOROZA20\\C\\SAMPLES\\EXAMPLE"},
    {{{'D', 0, 0}}, "A:\\ZCL\\SAMPLES\\DEEP\\ER", 0, 2, "D:\\ZOROZA20\\ZCL\\SAMPLES\\DEEP\\ER"},
    {{{'D', 0, 0}}, "A:\\CARHELP", 0, 6, "D:\\ZOROZA20\\ZELHELP"},
    {{{'D', 0, 0}}, "A:\\CARHELP\\WINDOW\\MORE", 0, 6, "D:\\ZOROZA20\\ZELHELP"},
    // Group 0 on D:, group 2 on E:: positions 6-9 go to group 2's drive.
    {{{'D', 0, 'E'}}, "A:\\CARHELP\\SUB", 0, 6, "E:\\ZOROZA20\\ZELHELP"},
    {{{'D', 0, 'E'}}, "A:\\ICON", 0, 4, "D:\\ZOROZA20\\ICON"},
    // Group 1 on D:, group 2 on E:: QA, QADLL, QAHELP onto E:, BOOK stays on D:.
    {{{0, 'D', 'E'}}, "A:\\QA", 1, 7, "E:\\ZOROZA20\\ZELBIN"},
    {{{0, 'D', 'E'}}, "A:\\QADLL", 1, 8, "E:\\ZOROZA20\\DLL"},
    {{{0, 'D', 'E'}}, "A:\\QAHELP\\SUB", 1, 9, "E:\\ZOROZA20\\ZELHELP"},
    {{{0, 'D', 'E'}}, "A:\\BOOK", 1, 10, "D:\\ZOROZA20\\BOOK"},
    // Group 1 alone on F:: its own drive everywhere.
    {{{0, 'F', 0}}, "A:\\QA", 1, 7, "F:\\ZOROZA20\\ZELBIN"},
    {{{0, 'F', 0}}, "A:\\QADLL", 1, 8, "F:\\ZOROZA20\\DLL"},
    // Group 2's own directories on its drive.
    {{{'D', 'E', 'F'}}, "A:\\C\\ZELH", 2, 16, "F:\\ZOROZA20\\C\\ZELH"},
    {{{'D', 'E', 'F'}}, "A:\\DLL", 2, 19, "F:\\ZOROZA20\\DLL"},
    {{{'D', 'E', 'F'}}, "A:\\DLL", 0, 5, "D:\\ZOROZA20\\DLL"},
};

class TargetRulesTest : public InstallerTest {};

TEST_F(TargetRulesTest, TargetsFollowTheCatalogue) {
    for (const TargetCase& c : targetCases) {
        SCOPED_TRACE(c.source);
        PrepareState(c.selection);
        strcpy(installState.installDir, INSTALL_DIR);
        char target[PATH_SIZE] = "";
        ASSERT_TRUE(BuildTargetDirectory(target, c.source, c.group, c.position));
        EXPECT_STREQ(target, c.target);
    }
}

TEST_F(TargetRulesTest, APathThatWouldNotFitIsRefused) {
    PrepareState(Selection{{'D', 0, 0}});
    strcpy(installState.installDir, INSTALL_DIR);
    // "D:" + "\\ZOROZA20\\" + "C\\SAMPLES\\" + 237 characters: 259, the longest path.
    std::string source = "A:\\C\\SAMPLES\\" + std::string(237, 'x');
    char target[PATH_SIZE];
    ASSERT_TRUE(BuildTargetDirectory(target, source.c_str(), 0, 0));
    EXPECT_EQ(strlen(target), 259u);
    EXPECT_FALSE(BuildTargetDirectory(target, (source + "y").c_str(), 0, 0));
}

}  // namespace
