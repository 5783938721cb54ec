// castor32 end to end, the space check and the drive selection: machines
// with an unlimited boot drive C and small data drives, a source diskette
// holding CASTOR32.EXE and FERRIX.EXE, and `zel run --headless --script`.
// The installations run with /T, so nothing but the space figures decides
// what the user is asked.
#include "../../tools/run_helpers.h"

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
    // Boot drive C without a capacity, D and E of the given sizes.
    void MakeMachine(const std::string& sizeD, const std::string& sizeE) {
        Outcome made = zel({"new", machine.string(), "--fixed", "C", "--fixed", "D=" + sizeD, "--fixed", "E=" + sizeE,
                            "--diskette", "A"});
        ASSERT_EQ(made.code, 0) << made.err;
        fs::create_directories(disk);
        fs::copy_file(CASTOR32_BIN, disk / "CASTOR32.EXE");
        fs::copy_file(FERRIX_BIN, disk / "FERRIX.EXE");
        ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
        ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    }
    void Run(const std::string& script) {
        Outcome r = zel({"run", machine.string(), "--headless", "--script", std::string(SCRIPT_DIR) + "/" + script,
                         "--transcript", transcriptFile.string(), "--", "A:\\CASTOR32.EXE", "/T"});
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

}  // namespace
