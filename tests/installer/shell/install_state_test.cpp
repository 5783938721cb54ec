// The state record's start values and the shared drive helper.
#include "installer_fixture.h"
#include "shell/install_state.h"

using namespace installer_test;

namespace {

TEST(InstallState, StartsWithTheFixedValuesAndEverythingElseZero) {
    ResetInstallState();
    const InstallState& s = installState;
    // These are the byte counts from which the group labels get their sizes.
    EXPECT_EQ(s.groups[0].requiredBytes, 7684000u);
    EXPECT_EQ(s.groups[1].requiredBytes, 7285000u);
    EXPECT_EQ(s.groups[2].requiredBytes, 8875000u);
    EXPECT_EQ(s.transferFiles, 1u);
    EXPECT_EQ(s.diskCount, 1u);
    EXPECT_EQ(s.aboutFirstTime, 1u);

    // Everything else is zero: compare with a copy that has those cleared.
    InstallState rest = s;
    // Only the copy is cleared; the live record keeps its values.
    for (ComponentGroup& g : rest.groups) g.requiredBytes = 0;
    rest.transferFiles = 0;
    rest.diskCount = 0;
    rest.aboutFirstTime = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&rest);
    size_t nonzero = 0;
    // Goes over the raw bytes and not over named fields, so a field added later is covered without
    // a change here: if it starts with another value than zero, the test fails until that field is
    // listed above.
    for (size_t i = 0; i < sizeof rest; ++i) nonzero += bytes[i] != 0;
    EXPECT_EQ(nonzero, 0u);
}

TEST(InstallState, FieldWidthsAreTheRecordsOwn) {
    // These are checked when the file is compiled, so a changed width stops the build before a
    // test can run. The three bytes of bootDrive hold a text such as "C:" with its ending null.
    static_assert(sizeof(ComponentGroup::driveIndex) == 4 && sizeof(ComponentGroup::selected) == 2 &&
                  sizeof(ComponentGroup::failed) == 2 && sizeof(ComponentGroup::label) == 260);
    static_assert(sizeof(InstallState::driveLetters) == 26 * 2 && sizeof(InstallState::bootDrive) == 3);
    static_assert(sizeof(InstallState::selectedCount) == 2 && sizeof(InstallState::diskCount) == 2 &&
                  sizeof(InstallState::aboutFirstTime) == 2 && sizeof(InstallState::transferChild) == 4);
    static_assert(sizeof(InstallState::workerText) == 512 && sizeof(InstallState::installDir) == 260);
}

// The selection gives a drive letter for each group in index order, with 0 for a group that is not
// selected.
struct LastDriveCase {
    Selection selection;
    char expected;
};

TEST(LastSelectedDrive, IsTheDriveOfTheSelectedGroupWithTheHighestIndex) {
    // The group's index decides, not the letter: F for group 0 and C for group 2 give C. With no
    // group selected the answer is 0.
    const LastDriveCase cases[] = {
        {{{'D', 0, 0}}, 'D'}, {{{'D', 'E', 0}}, 'E'}, {{{'D', 'E', 'F'}}, 'F'},
        {{{'F', 0, 'C'}}, 'C'}, {{{0, 'E', 0}}, 'E'}, {{{0, 0, 0}}, 0},
    };
    for (const LastDriveCase& c : cases) {
        PrepareState(c.selection);
        EXPECT_EQ(LastSelectedDrive(), c.expected)
            << c.selection.drive[0] << "/" << c.selection.drive[1] << "/" << c.selection.drive[2];
    }
}

}  // namespace
