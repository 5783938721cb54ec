// castor32 end to end, the space check and the drive selection: machines
// with an unlimited boot drive C and small data drives, a source diskette
// holding CASTOR32.EXE and FERRIX.EXE, and `zel run --headless --script`.
// The installations run with /T, so nothing but the space figures decides
// what the user is asked.
#include "run_helpers.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class Drives : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path disk = tmp.path / "DISK1";
    fs::path transcriptFile = tmp.path / "transcript.txt";

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
    // Boot drive C without a capacity, D and E of the given sizes ("" for
    // none).
    void MakeMachine(const std::string& sizeD, const std::string& sizeE, bool withDiskette = true) {
        Outcome made = zel({"new", machine.string(), "--fixed", "C", "--fixed", sizeD.empty() ? "D" : "D=" + sizeD,
                            "--fixed", sizeE.empty() ? "E" : "E=" + sizeE, "--diskette", "A"});
        ASSERT_EQ(made.code, 0) << made.err;
        if (!withDiskette) return;
        fs::create_directories(disk);
        fs::copy_file(CASTOR32_BIN, disk / "CASTOR32.EXE");
        fs::copy_file(FERRIX_BIN, disk / "FERRIX.EXE");
        fs::copy_file(HELP_LIBRARY, disk / "INSTALL.HLP");
        spit(disk / "DISK.NUM", "1 1 ");  // a set of one
        ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
        ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    }
    void Run(const std::string& script, bool transfer = false) {
        std::vector<std::string> args{"run", machine.string(), "--headless", "--script",
                                      std::string(SCRIPT_DIR) + "/" + script, "--transcript", transcriptFile.string(),
                                      "--", "A:\\CASTOR32.EXE"};
        if (!transfer) args.push_back("/T");
        Outcome r = zel(args);
        ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    }
    // The space warnings and their answers, in order.
    std::vector<std::string> SpaceBoxes() {
        std::vector<std::string> boxes;
        for (const std::string& l : lines(slurp(transcriptFile)))
            if (contains(l, "msgbox 610")) boxes.push_back(l);
        return boxes;
    }
    bool Saw(const std::string& event) {
        for (const std::string& l : lines(slurp(transcriptFile)))
            if (contains(l, event)) return true;
        return false;
    }
    // Diskette n of a set in M/set/DISKn, with its label; diskette 1 also
    // holds the programs, the read-me and DISK.NUM.
    void Diskette(int n, const std::vector<std::pair<std::string, std::string>>& files) {
        fs::path folder = machine / "set" / ("DISK" + std::to_string(n));
        fs::create_directories(folder);
        for (const auto& [path, bytes] : files) spit(folder / path, bytes);
        if (n == 1) {
            fs::copy_file(CASTOR32_BIN, folder / "CASTOR32.EXE");
            fs::copy_file(FERRIX_BIN, folder / "FERRIX.EXE");
            fs::copy_file(HELP_LIBRARY, folder / "INSTALL.HLP");
        }
        ASSERT_EQ(zel({"label", folder.string(), "ZEL TLKT " + std::to_string(n)}).code, 0);
    }
    std::string On(char drive, const std::string& relative) {
        fs::path p = machine / "drives" / std::string(1, drive) / "ZOROZA20" / relative;
        return fs::exists(p) ? slurp(p) : "(missing)";
    }
    bool Exists(char drive, const std::string& relative) {
        return fs::exists(machine / "drives" / std::string(1, drive) / "ZOROZA20" / relative);
    }
};

std::string Warning(char drive) {
    return std::string("CASTOR32 msgbox 610 0x6024 \"Toolkit Installation\" \"There is not enough space to install "
                       "the components you have selected on the ") +
           drive + ": drive. Do you wish to continue?\"";
}

std::string Answer(const char* button) {
    return std::string("CASTOR32 answer msgbox 610 ") + button;
}

TEST_F(Drives, ShortDriveAnsweredNoInstallsNothingAndKeepsTheSelection) {
    MakeMachine("5000000", "5000000");
    Run("short_drive_install_no.script");
    // The dialog's warning, the install command's warning, and none when
    // Install is chosen again.
    EXPECT_EQ(SpaceBoxes(), (std::vector<std::string>{Warning('D'), Answer("YES"), Warning('D'), Answer("NO")}));
    EXPECT_TRUE(Saw("msgbox 620"));
}

TEST_F(Drives, TwoShortDrivesAreNamedInLetterOrderAndCancelRestoresTheTargets) {
    MakeMachine("5000000", "5000000");
    Run("two_short_drives.script");
    EXPECT_EQ(SpaceBoxes(), (std::vector<std::string>{Warning('D'), Answer("YES"), Warning('E'), Answer("NO"),
                                                      Warning('D'), Answer("NO")}));
    EXPECT_FALSE(Saw("dialog 102"));
}

TEST_F(Drives, RowsAreFilledFromTheTopAndOkWithoutChangesCloses) {
    MakeMachine("5000000", "5000000");
    Run("dialog_rows.script");
    EXPECT_TRUE(SpaceBoxes().empty());
}

TEST_F(Drives, EscActsAsCancel) {
    MakeMachine("5000000", "5000000");
    Run("esc_restores.script");
    EXPECT_EQ(SpaceBoxes(), (std::vector<std::string>{Warning('D'), Answer("NO")}));
}

TEST_F(Drives, TwoGroupsOnOneDriveAddUp) {
    MakeMachine("16000000", "5000000");
    Run("same_drive_adds_up.script");
    EXPECT_EQ(SpaceBoxes(), (std::vector<std::string>{Warning('D'), Answer("YES")}));
}

// A packed file whose contents are damaged: the utility fails with error 23,
// and the error report holds the installation open.
const std::string damaged = std::string("ZELPACK\x1A", 8) + std::string(40, '\x01');

TEST_F(Drives, CheckBoxesCannotChangeTheSelectionWhileTheInstallationRuns) {
    MakeMachine("", "", false);
    Diskette(1, {{"DISK.NUM", "1 1 "}, {"C/SAMPLES/BAD.C", damaged}});
    ASSERT_EQ(zel({"insert", machine.string(), "A:", (machine / "set/DISK1").string()}).code, 0);
    Run("locked_selection.script", true);
    EXPECT_TRUE(Saw("show dialog 103"));
    EXPECT_FALSE(fs::exists(machine / "drives/C/ZOROZA20/C/SAMPLES/BAD.C"));
}

// Each group's own directories go to its own drive; the shared help,
// tool and DLL directories of groups 0 and 1 (CARHELP, QA, QADLL, QAHELP)
// go to group 2's drive while it is selected, and to the group's own drive
// otherwise; the read-me goes to the drive of the last selected group.
TEST_F(Drives, GroupsOnThreeDrivesLandWhereTheTargetRulesSay) {
    MakeMachine("10000000", "");
    Diskette(1, {{"DISK.NUM", "2 2 "},
                 {"READ.ME", "Toolkit read-me\r\n"},
                 {"C/SAMPLES/HELLO/HELLO.C", "hello"},
                 {"CARHELP/WINDOW/WIN.HLP", "win help"},
                 {"QA/QA.EXE", "qa"}});
    Diskette(2, {{"BOOK/REF.BOK", "book"}, {"QAHELP/QA.HLP", "qa help"}, {"ZELLIB/ZEL.LIB", "lib"}});
    ASSERT_EQ(zel({"insert", machine.string(), "A:", (machine / "set/DISK1").string()}).code, 0);
    Run("three_drives.script", true);

    // Both installations: each group's own directories on its own drive.
    EXPECT_EQ(On('E', "C/SAMPLES/HELLO/HELLO.C"), "hello");
    EXPECT_EQ(On('C', "BOOK/REF.BOK"), "book");
    EXPECT_EQ(On('D', "ZELLIB/ZEL.LIB"), "lib");
    // The first, with group 2 on D: the shared directories on D.
    EXPECT_EQ(On('D', "ZELHELP/WIN.HLP"), "win help");
    EXPECT_EQ(On('D', "ZELHELP/QA.HLP"), "qa help");
    EXPECT_EQ(On('D', "ZELBIN/QA.EXE"), "qa");
    EXPECT_EQ(On('D', "READ.ME"), "Toolkit read-me\r\n");
    // The second, without group 2: on the groups' own drives.
    EXPECT_EQ(On('E', "ZELHELP/WIN.HLP"), "win help");
    EXPECT_EQ(On('C', "ZELHELP/QA.HLP"), "qa help");
    EXPECT_EQ(On('C', "ZELBIN/QA.EXE"), "qa");
    EXPECT_EQ(On('C', "READ.ME"), "Toolkit read-me\r\n");
    // Nowhere else.
    EXPECT_FALSE(Exists('C', "ZELHELP/WIN.HLP"));
    EXPECT_FALSE(Exists('E', "ZELBIN"));
    EXPECT_FALSE(Exists('E', "READ.ME"));
    for (char d : {'C', 'D', 'E'})
        for (const char* dir : {"CARHELP", "QA", "QAHELP", "ZELHELP/WINDOW"}) EXPECT_FALSE(Exists(d, dir)) << d << dir;

    // No warning before the first installation; after it D's recorded free
    // space is 10000000 less group 2's 8875000, so group 2 no longer fits.
    EXPECT_EQ(SpaceBoxes(), (std::vector<std::string>{Warning('D'), Answer("NO")}));
}

}  // namespace
