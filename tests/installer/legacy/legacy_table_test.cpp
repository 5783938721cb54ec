// The install build's desktop table: the catalogue's 39 rows in this build's
// layout, and its two class objects as the command file needs them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "legacy/legacy_desktop_table.h"
#include "shell/install_state.h"

namespace {

// Sets the rows of one group beside the catalogue rows they must agree with, and the number of
// rows expected.
struct GroupRows {
    const LegacyObjectSpec* rows;
    const ObjectSpec* catalogue;
    ULONG count;
};

TEST(LegacyDesktopTable, EveryCatalogueRowLaidOutOnce) {
    ResetInstallState();
    // The row pointers are taken from the state record, so the reset has to come before this array
    // is built. The counts add up to the 39 rows: 29 + 6 + 4.
    const GroupRows groups[GROUP_COUNT] = {
        {installState.desktopGroups[0].objects, catalogue::sampleObjects, 29},
        {installState.desktopGroups[1].objects, catalogue::informationObjects, 6},
        {installState.desktopGroups[2].objects, catalogue::toolObjects, 4},
    };
    EXPECT_EQ(installState.desktopGroupCount, 3);
    std::vector<std::string> classObjects;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        ULONG n = 0;
        // The row with a null groupTitle ends the list and is not counted. n is both the count and
        // the index of the matching catalogue row, so a row out of order shows up as a wrong title
        // or program.
        for (const LegacyObjectSpec* row = groups[g].rows; row->groupTitle; ++row, ++n) {
            const ObjectSpec& c = groups[g].catalogue[n];
            EXPECT_STREQ(row->groupTitle, catalogue::groupFolders[g].title);
            EXPECT_STREQ(row->title, c.title);
            EXPECT_STREQ(row->program, c.program);
            EXPECT_EQ(row->copyToDll, c.copyToDll);
            // Only the viewer is expected outside the install directory; its path must match
            // exactly, case included.
            EXPECT_EQ(row->programInInstallDir, strcmp(c.program, "\\ZEL\\VIEW.EXE") == 0 ? 0 : 1) << row->title;
            // A row without a program type is a class object. Its three texts are joined by
            // blanks, so an empty icon file leaves a blank at the end, as in the second expected
            // entry.
            if (!row->programType)
                classObjects.push_back(std::string(row->objectClass) + " " + row->location + " " + row->iconFile);
        }
        EXPECT_EQ(n, groups[g].count) << g;
    }
    // The entries come in group order, then row order; comparing the whole vector also shows that
    // there is no third class object.
    EXPECT_EQ(classObjects, (std::vector<std::string>{"DKSample <DK_CSAMPLE> C\\SAMPLES\\DESKCLS\\DESKCLS.ICO",
                                                       "DKClassList <DK_DEVTOOLS> "}));
    EXPECT_STREQ(legacyGroupClasses[0], "DKProgram");
    EXPECT_STREQ(legacyGroupClasses[1], "DKProgram");
    EXPECT_STREQ(legacyGroupClasses[2], "DKKList");
}

}  // namespace
