// Placing the read-me with the installed toolkit.
#include <string>

#include "installer_fixture.h"
#include "shell/install_state.h"
#include "sysconfig/read_me.h"

using namespace installer_test;

namespace {

// Checks that PlaceReadMe copies READ.ME from the diskette to one drive only, that of the highest
// selected group, and only where the toolkit's folder already exists. Each case sets up drive A
// and the target folders, runs the copy once and then looks at drives C to F, so a stray copy or a
// newly made folder is noticed too.
struct ReadMeCase {
    const char* name;
    Selection selection;
    bool onDiskette;          // the diskette carries \READ.ME
    std::string targetDirs;   // drives that have \ZOROZA20\ already
    std::string oldCopies;    // drives whose \ZOROZA20\ holds an old READ.ME
    char expected;            // the one drive that ends with the new read-me, or 0
};

void PrintTo(const ReadMeCase& c, std::ostream* os) {
    *os << c.name;
}


// Highest refers to the place in the selection, not to the drive letter: {'F', 'E', 'D'} ends on D
// because the tools come last, and {'D', 'E', 0} ends on E.
const ReadMeCase readMeCases[] = {
    {"SamplesAloneOnD", {{'D', 0, 0}}, true, "D", "", 'D'},
    {"EveryGroupGoesToTheHighestOnly", {{'D', 'E', 'F'}}, true, "DEF", "", 'F'},
    {"SamplesAndInformationGoToTheInformationDrive", {{'D', 'E', 0}}, true, "DE", "", 'E'},
    {"ToolsOnTheLowestDriveStillWin", {{'F', 'E', 'D'}}, true, "DEF", "", 'D'},
    {"AnOldCopyIsReplaced", {{0, 0, 'E'}}, true, "E", "E", 'E'},
    {"NoTargetFolderNoCopy", {{'D', 0, 0}}, true, "", "", 0},
    {"NoReadMeOnTheDisketteNoCopy", {{'D', 0, 0}}, false, "D", "", 0},
    {"NoGroupSelectedNoCopy", {{0, 0, 0}}, true, "CDEF", "", 0},
};

class PlaceReadMeTest : public InstallerTest, public testing::WithParamInterface<ReadMeCase> {};

TEST_P(PlaceReadMeTest, CopiesToTheDriveOfTheHighestSelectedGroup) {
    const ReadMeCase& c = GetParam();
    PrepareState(c.selection);
    const std::string text = "The toolkit's read-me.\r\n";
    if (c.onDiskette) WriteHostFile('A', "READ.ME", text);
    for (char d : c.targetDirs) MakeHostDir(d, "ZOROZA20");
    for (char d : c.oldCopies) WriteHostFile(d, "ZOROZA20/READ.ME", "old\r\n");

    // Zero is expected even when nothing is copied: a missing folder, a missing READ.ME and an
    // empty selection are not errors.
    EXPECT_EQ(PlaceReadMe(), 0u);

    for (char d : std::string("CDEF")) {
        SCOPED_TRACE(std::string(1, d));
        std::optional<std::string> copy = ReadHostFile(d, "ZOROZA20/READ.ME");
        // Comparing the text, not just the presence, shows that an old copy was really replaced.
        if (d == c.expected) {
            EXPECT_EQ(copy, text);
        } else if (c.oldCopies.find(d) != std::string::npos) {
            EXPECT_EQ(copy, "old\r\n");
        } else {
            EXPECT_FALSE(copy);
        }
    }
    // The folder is not made here: the transfer makes it.
    for (char d : std::string("CDEF")) {
        if (c.targetDirs.find(d) == std::string::npos) {
            EXPECT_FALSE(HostExists(d, "ZOROZA20"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceReadMeTest, testing::ValuesIn(readMeCases),
                         [](const testing::TestParamInfo<ReadMeCase>& info) { return info.param.name; });

}  // namespace
