// castor32 end to end: `zel new`, a source diskette holding CASTOR32.EXE
// and FERRIX.EXE, and `zel run --headless --script` as real processes; the
// transcript, the exit code and the boot drive's files tell what happened.
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;

namespace {

// Each test gets its own temporary folder, with the machine and the source diskette as plain
// folders inside it. A test calls MakeMachine first, since Run needs the machine and the inserted
// diskette; Run then waits for the whole scripted session to end and leaves the transcript that
// Events reads.
class Castor32 : public ::testing::Test {
protected:
    // Stays the first member: the three paths below are built from it, and members are initialized
    // in the order of declaration.
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path disk = tmp.path / "DISK1";
    fs::path transcriptFile = tmp.path / "transcript.txt";

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
    // The ASSERTs leave only this function, not the test that called it, so after a failed set-up
    // the test goes on and fails again at its own checks.
    void MakeMachine(std::vector<std::string> options = {}, bool withUtility = true, bool withHelp = true) {
        std::vector<std::string> args{"new", machine.string()};
        args.insert(args.end(), options.begin(), options.end());
        Outcome made = zel(args);
        ASSERT_EQ(made.code, 0) << made.err;
        fs::create_directories(disk);
        // copy_file throws when the target already exists, so the diskette folder must not hold
        // these files from an earlier call.
        fs::copy_file(CASTOR32_BIN, disk / "CASTOR32.EXE");
        if (withUtility) fs::copy_file(FERRIX_BIN, disk / "FERRIX.EXE");
        if (withHelp) fs::copy_file(HELP_LIBRARY, disk / "INSTALL.HLP");
        ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
        ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    }
    // What follows "--" belongs to the started program: with {"/T"} the command ends in --
    // A:\CASTOR32.EXE /T.
    Outcome Run(const std::string& script, std::vector<std::string> args = {},
                const std::string& program = "A:\\CASTOR32.EXE") {
        std::vector<std::string> all{"run",          machine.string(),        "--headless", "--script",
                                     std::string(SCRIPT_DIR) + "/" + script, "--transcript", transcriptFile.string(),
                                     "--",           program};
        all.insert(all.end(), args.begin(), args.end());
        return zel(all);
    }
    std::vector<std::string> Transcript() { return lines(slurp(transcriptFile)); }
    // The transcript without the text changes of controls.
    std::vector<std::string> Events() {
        std::vector<std::string> events;
        for (const std::string& l : Transcript())
            if (l.rfind("CASTOR32 text ", 0) != 0) events.push_back(l);
        return events;
    }
    // Fits machines that boot from C:. The test that boots from B: spells out its own path.
    fs::path BootDrive() const { return machine / "drives/C"; }
    // Also passes when the copies were never made, so it shows a removal only where a test knows
    // that a copy was there.
    void ExpectCopiesRemoved() {
        EXPECT_FALSE(fs::exists(BootDrive() / "FERRIX.EXE"));
        EXPECT_FALSE(fs::exists(BootDrive() / "ZEL/HELP/INSTALL.HLP"));
    }
};

// Compared as a whole line, so number, style, title and text must all match. The answer to the box
// is a line of its own and is not counted with the question.
const std::string quitQuestion = "CASTOR32 msgbox 600 0x4014 \"Toolkit Installation\" \"Do you really want to exit?\"";

TEST_F(Castor32, SelectsGroupsAndQuitsAfterConfirmation) {
    MakeMachine();
    // A copy left by an earlier run goes at the end as well.
    spit(BootDrive() / "ZEL/HELP/INSTALL.HLP", "stale");
    Outcome r = Run("select_and_quit.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    // The whole list is compared, so an extra, missing or reordered event fails too. The first NO
    // leaves the frame up and the question comes again; the frame is hidden only after the YES.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "CASTOR32 start \"A:\\\\CASTOR32.EXE\"",
                            "CASTOR32 show dialog 101 \"\"",
                            "CASTOR32 hide dialog 101",
                            "CASTOR32 show frame 1 \"Toolkit Installation\"",
                            quitQuestion,
                            "CASTOR32 answer msgbox 600 NO",
                            quitQuestion,
                            "CASTOR32 answer msgbox 600 YES",
                            "CASTOR32 hide frame 1",
                            "CASTOR32 exit 0",
                        }));
    // The stale help file was planted before the run, so its absence here shows a real removal.
    ExpectCopiesRemoved();
}

TEST_F(Castor32, KeyboardMovesTheFocusAndClosingTheFrameAsks) {
    MakeMachine();
    Outcome r = Run("keyboard.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), quitQuestion), 2);
    EXPECT_EQ(events.back(), "CASTOR32 exit 0");
    ExpectCopiesRemoved();
}

TEST_F(Castor32, ProductInformationOpensTheAboutDialogAgain) {
    MakeMachine();
    Outcome r = Run("about_ok.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    std::vector<std::string> events = Events();
    // One showing comes from start-up, the other from the menu item.
    EXPECT_EQ(std::count(events.begin(), events.end(), "CASTOR32 show dialog 101 \"\""), 2);
}

TEST_F(Castor32, SizesUseTheCountrysDecimalSeparator) {
    MakeMachine({"--decimal", ","});
    // The transcript is not examined here: whatever the script finds wrong has to reach the test
    // through the exit code.
    Outcome r = Run("comma.script");
    EXPECT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
}

TEST_F(Castor32, SourceWithoutTheTransferUtilityFailsStartUp) {
    // Leaves out FERRIX.EXE alone; the help library is still on the diskette.
    MakeMachine({}, false);
    spit(disk / "README.TXT", "not the utility");
    Outcome r = Run("init_failed.script", {"/T"});
    EXPECT_EQ(r.code, 1) << r.err;
    // No dialog or frame is shown before the message box: start-up gives up ahead of the product
    // information.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "CASTOR32 start \"A:\\\\CASTOR32.EXE\" \"/T\"",
                            "CASTOR32 msgbox 0 0x4020 \"Toolkit Installation\" \"Initalization failed.\"",
                            "CASTOR32 answer msgbox 0 OK",
                            "CASTOR32 exit 1",
                        }));
    ExpectCopiesRemoved();
    // Nothing on the source diskette was touched.
    EXPECT_TRUE(fs::exists(disk / "CASTOR32.EXE"));
    EXPECT_TRUE(fs::exists(disk / "README.TXT"));
}

TEST_F(Castor32, NoDriveThatCanTakeAGroupFailsStartUp) {
    // B: is a fixed boot drive, but only C: to Z: can receive a group.
    MakeMachine({"--boot", "B", "--fixed", "B", "--diskette", "A"});
    Outcome r = Run("init_failed.script");
    EXPECT_EQ(r.code, 1) << r.err;
    std::vector<std::string> events = Events();
    // Must be an ASSERT, as the next check indexes into the list.
    ASSERT_EQ(events.size(), 4u) << slurp(transcriptFile);
    EXPECT_EQ(events[1], "CASTOR32 msgbox 0 0x4020 \"Toolkit Installation\" \"Initalization failed.\"");
    // Start-up stopped before the transfer utility was copied.
    EXPECT_FALSE(fs::exists(machine / "drives/B/FERRIX.EXE"));
}

TEST_F(Castor32, StartedFromTheBootDriveKeepsItsOwnTransferUtility) {
    // The utility in the boot drive's root is the one the installer was
    // started beside: it is used in place, and it stays after the end.
    MakeMachine();
    fs::copy_file(CASTOR32_BIN, BootDrive() / "CASTOR32.EXE");
    fs::copy_file(FERRIX_BIN, BootDrive() / "FERRIX.EXE");
    fs::copy_file(HELP_LIBRARY, BootDrive() / "INSTALL.HLP");
    // The diskette in A: holds the same three files, so only the path the program is started from
    // tells this run from the others.
    Outcome r = Run("start_and_quit.script", {}, "C:\\CASTOR32.EXE");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_TRUE(fs::exists(BootDrive() / "FERRIX.EXE"));
    EXPECT_TRUE(fs::exists(BootDrive() / "CASTOR32.EXE"));
    // The source's help library stays; only the installed copy goes.
    EXPECT_TRUE(fs::exists(BootDrive() / "INSTALL.HLP"));
    // ExpectCopiesRemoved would not do here, since it also wants FERRIX.EXE gone from the root.
    EXPECT_FALSE(fs::exists(BootDrive() / "ZEL/HELP/INSTALL.HLP"));
}

// The help lines and help window events of the transcript.
std::vector<std::string> HelpEvents(const std::vector<std::string>& events) {
    // Keeps the order of the events. The space after the box number stops "msgbox 1 " from
    // matching a box such as 100, while the answers to boxes 0 and 1 are kept along with the
    // boxes.
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.rfind("CASTOR32 help ", 0) == 0 || e.find("frame 32512") != std::string::npos ||
            e.find("msgbox 0 ") != std::string::npos || e.find("msgbox 1 ") != std::string::npos)
            out.push_back(e);
    return out;
}

TEST_F(Castor32, HelpMenuItemsAndF1ShowTheirPanels) {
    MakeMachine();
    Outcome r = Run("help_menu.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    // The first four panels share one showing of the help window, with no new show line between
    // them. Once it is hidden, the next request shows it again.
    EXPECT_EQ(HelpEvents(Events()), (std::vector<std::string>{
                                        "CASTOR32 show frame 32512 \"Toolkit Installation Help\"",
                                        "CASTOR32 help 7000",
                                        "CASTOR32 help 2100",
                                        "CASTOR32 help using",
                                        "CASTOR32 help index",
                                        "CASTOR32 hide frame 32512",
                                        "CASTOR32 show frame 32512 \"Toolkit Installation Help\"",
                                        "CASTOR32 help 2130",
                                        "CASTOR32 hide frame 32512",
                                    }));
    ExpectCopiesRemoved();
}

TEST_F(Castor32, HelpButtonOfTheSpaceWarningShowsItsPanel) {
    MakeMachine({"--fixed", "C", "--fixed", "D=5000000"});
    Outcome r = Run("help_space_warning.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    std::vector<std::string> events = Events();
    EXPECT_EQ(HelpEvents(events), (std::vector<std::string>{
                                      "CASTOR32 show frame 32512 \"Toolkit Installation Help\"",
                                      "CASTOR32 help 6100",
                                      "CASTOR32 hide frame 32512",
                                  }));
    // The box stayed up for the No that followed.
    EXPECT_NE(std::find(events.begin(), events.end(), "CASTOR32 answer msgbox 610 NO"), events.end());
}

TEST_F(Castor32, WithoutAUsableHelpLibraryHelpDoesNothing) {
    // The two cases fail at different points and so give different messages: with no file the
    // copying fails, while a file with the wrong content is only found unusable afterwards.
    struct Case {
        const char* library;  // on the source diskette; nullptr: none
        const char* text;
    } cases[] = {
        {nullptr, "Error copying help file from the source drive."},
        {"not a help library", "Help Not Available"},
    };
    for (const Case& c : cases) {
        // Both folders go before each case, or MakeMachine would copy onto files left by the case
        // before.
        fs::remove_all(machine);
        fs::remove_all(disk);
        // The last false keeps the real help library off the diskette, so the file written next is
        // the only one there.
        MakeMachine({}, true, false);
        if (c.library) spit(disk / "INSTALL.HLP", c.library);
        // Without this, a run that wrote no transcript could be judged by the one from the case
        // before.
        fs::remove(transcriptFile);
        Outcome r = Run("no_help.script");
        ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
        // The list holds no help line and no help window, so the message is all that the request
        // for help brings.
        EXPECT_EQ(HelpEvents(Events()), (std::vector<std::string>{
                                            "CASTOR32 msgbox 0 0x4020 \"Toolkit Installation\" \"" + std::string(c.text) + "\"",
                                            "CASTOR32 answer msgbox 0 OK",
                                        }));
        ExpectCopiesRemoved();
    }
}

}  // namespace
