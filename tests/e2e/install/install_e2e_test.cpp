// Installations end to end: `zel new`, a small diskette set made by the
// test (labels "ZEL TLKT n", DISK.NUM, the programs on diskette 1), and
// `zel run --headless --script` as real processes. The transcript, the
// files on the drives and the process table tell what happened.
#include "run_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

using namespace e2e;

namespace {

using Files = std::map<std::string, std::string>;  // host path below the diskette -> bytes

std::string Prompt(int n) {
    return "CASTOR32 msgbox 630 0x4007 \"Toolkit Installation\" \"Remove the diskette from drive A.  \\n  \\n"
           "Insert ZEL Toolkit diskette " +
           std::to_string(n) + " into drive A.\"";
}

class Install : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path set = machine / "set";
    fs::path transcriptFile = tmp.path / "transcript.txt";

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
    void MakeMachine(std::vector<std::string> options = {}) {
        std::vector<std::string> args{"new", machine.string()};
        args.insert(args.end(), options.begin(), options.end());
        Outcome made = zel(args);
        ASSERT_EQ(made.code, 0) << made.err;
    }
    // Diskette n of the set in M/set/DISKn (or under `name`), with its label.
    fs::path Diskette(int n, const Files& files, const std::string& label = "", const std::string& name = "") {
        fs::path folder = set / (name.empty() ? "DISK" + std::to_string(n) : name);
        fs::create_directories(folder);
        for (const auto& [path, bytes] : files) spit(folder / path, bytes);
        if (n == 1) {
            fs::copy_file(CASTOR32_BIN, folder / "CASTOR32.EXE", fs::copy_options::overwrite_existing);
            fs::copy_file(FERRIX_BIN, folder / "FERRIX.EXE", fs::copy_options::overwrite_existing);
            fs::copy_file(HELP_LIBRARY, folder / "INSTALL.HLP", fs::copy_options::overwrite_existing);
            if (!fs::exists(folder / "READ.ME")) spit(folder / "READ.ME", "Toolkit read-me\r\n");
        }
        std::string l = label.empty() ? "ZEL TLKT " + std::to_string(n) : label;
        Outcome labelled = zel({"label", folder.string(), l});
        EXPECT_EQ(labelled.code, 0) << labelled.err;
        return folder;
    }
    void InsertFirst(const std::string& name = "DISK1") {
        Outcome r = zel({"insert", machine.string(), "A:", (set / name).string()});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // A set of three: every group has files on more than one diskette.
    void MakeThreeDiskettes(const std::string& diskNum = "3 3 ") {
        Diskette(1, {{"DISK.NUM", diskNum},
                     {"C/SAMPLES/HELLO/HELLO.C", "hello"},
                     {"C/SAMPLES/README.TXT", "samples"},
                     {"CARHELP/WINDOW/WIN.HLP", "win help"},
                     {"QA/QA.EXE", "qa"}});
        Diskette(2, {{"C/SAMPLES/CLOCK/CLOCK.C", "clock"}, {"BOOK/REF.BOK", "book"}, {"ZELBIN/RC.EXE", "rc"}});
        Diskette(3, {{"QADLL/QA.DLL", "qa dll"}, {"C/ZELH/ZEL.H", "header"}, {"DLL/TK.DLL", "tk dll"}});
        InsertFirst();
    }
    // A script of scripts/, or one at an absolute path.
    Outcome Run(const std::string& script, std::vector<std::string> args = {}) {
        std::string path = script[0] == '/' ? script : std::string(SCRIPT_DIR) + "/" + script;
        std::vector<std::string> all{"run",  machine.string(), "--headless", "--script", path, "--transcript",
                                     transcriptFile.string(), "--", "A:\\CASTOR32.EXE"};
        all.insert(all.end(), args.begin(), args.end());
        // A run that hangs must not hold up the whole suite: timeout ends
        // the run with every process it started (its own process group).
        all.insert(all.begin(), {"/usr/bin/timeout", "-k", "5", "60", ZEL_BIN});
        Outcome r = runProgram(all);
        // Under the sanitizers a report from the installer or the utility
        // goes to the run's standard error.
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        return r;
    }
    std::vector<std::string> Transcript() { return lines(slurp(transcriptFile)); }
    std::vector<std::string> Matching(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : Transcript())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    std::vector<std::string> Prompts() { return Matching("CASTOR32 msgbox 630 "); }
    size_t Execs() { return Matching("CASTOR32 exec ").size(); }
    fs::path Drive(char d) const { return machine / "drives" / std::string(1, d); }
    std::string Installed(const std::string& relative) {
        fs::path p = Drive('C') / "ZOROZA20" / relative;
        return fs::exists(p) ? slurp(p) : "(missing)";
    }
    void ExpectCopiesRemoved() {
        EXPECT_FALSE(fs::exists(Drive('C') / "FERRIX.EXE"));
        EXPECT_FALSE(fs::exists(Drive('C') / "ZEL/HELP/INSTALL.HLP"));
    }
    void ExpectEverythingOfTheThreeDiskettes() {
        EXPECT_EQ(Installed("C/SAMPLES/HELLO/HELLO.C"), "hello");
        EXPECT_EQ(Installed("C/SAMPLES/README.TXT"), "samples");
        EXPECT_EQ(Installed("C/SAMPLES/CLOCK/CLOCK.C"), "clock");
        EXPECT_EQ(Installed("ZELHELP/WIN.HLP"), "win help");
        EXPECT_EQ(Installed("ZELBIN/QA.EXE"), "qa");
        EXPECT_EQ(Installed("ZELBIN/RC.EXE"), "rc");
        EXPECT_EQ(Installed("BOOK/REF.BOK"), "book");
        EXPECT_EQ(Installed("DLL/QA.DLL"), "qa dll");
        EXPECT_EQ(Installed("DLL/TK.DLL"), "tk dll");
        EXPECT_EQ(Installed("C/ZELH/ZEL.H"), "header");
        EXPECT_EQ(Installed("READ.ME"), "Toolkit read-me\r\n");
    }
};

TEST_F(Install, ThreeDiskettesAreAskedForInTurn) {
    MakeMachine();
    MakeThreeDiskettes();
    Outcome r = Run("three_diskettes.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Prompt(2), Prompt(3)}));
    // One run per directory with files: HELLO, C\SAMPLES, CARHELP\WINDOW,
    // QA on diskette 1; CLOCK, BOOK, ZELBIN on 2; QADLL, C\ZELH and DLL on
    // 3, where DLL belongs to the samples and to the tools alike (two runs).
    EXPECT_EQ(Execs(), 11u);
    ExpectEverythingOfTheThreeDiskettes();
    // The last pass updated the configuration file.
    EXPECT_NE(slurp(Drive('C') / "CONFIG.SYS").find("SET PATH=C:\\ZOROZA20\\ZELBIN;"), std::string::npos);
    ExpectCopiesRemoved();
}

TEST_F(Install, TheWrongDisketteBringsTheAlarmAndTheSamePrompt) {
    MakeMachine();
    MakeThreeDiskettes();
    Outcome r = Run("wrong_diskette.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Prompt(2), Prompt(2), Prompt(2), Prompt(3)}));
    // Every prompt comes after a warning alarm.
    std::vector<std::string> t = Transcript();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].rfind("CASTOR32 msgbox 630 ", 0) == 0) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(t[i - 1], "CASTOR32 alarm WA_WARNING");
        }
    ExpectEverythingOfTheThreeDiskettes();
}

TEST_F(Install, ALowerCaseLabelIsTheRightDiskette) {
    MakeMachine();
    Diskette(1, {{"DISK.NUM", "2 2 "}, {"C/SAMPLES/A.C", "a"}});
    Diskette(2, {{"SC/S.C", "s"}}, "zel tlkt 2");
    InsertFirst();
    Outcome r = Run("two_diskettes.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Prompt(2)}));
    EXPECT_EQ(Installed("SC/S.C"), "s");
}

TEST_F(Install, ASetOfOneDisketteAsksForNothing) {
    for (const char* diskNum : std::vector<const char*>{"1 1 ", "1 1"}) {
        SCOPED_TRACE(diskNum ? diskNum : "no DISK.NUM");
        fs::remove_all(machine);
        MakeMachine();
        Files files{{"C/SAMPLES/A.C", "a"}, {"ZELBIN/RC.EXE", "rc"}};
        if (diskNum) files["DISK.NUM"] = diskNum;
        Diskette(1, files);
        InsertFirst();
        Outcome r = Run("one_diskette.script");
        ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
        EXPECT_TRUE(Prompts().empty());
        EXPECT_EQ(Installed("C/SAMPLES/A.C"), "a");
        EXPECT_EQ(Installed("ZELBIN/RC.EXE"), "rc");
        fs::remove(transcriptFile);
    }
}

TEST_F(Install, DiskNumGivesTwoOnA15SectorDrive) {
    MakeMachine({"--fixed", "C", "--fixed", "D", "--diskette", "A=525"});
    MakeThreeDiskettes("2 3 ");
    // On a 1.2 MB drive the set is two diskettes; the third is never asked for.
    fs::remove_all(set / "DISK3");
    Outcome r = Run("two_diskettes.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Prompt(2)}));
    EXPECT_EQ(Installed("BOOK/REF.BOK"), "book");
}

TEST_F(Install, DiskNumGivesThreeOnAn18SectorDrive) {
    MakeMachine({"--fixed", "C", "--fixed", "D", "--diskette", "A=35"});
    MakeThreeDiskettes("2 3 ");
    Outcome r = Run("three_diskettes.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Prompt(2), Prompt(3)}));
    ExpectEverythingOfTheThreeDiskettes();
}

TEST_F(Install, WithoutTransferEveryDisketteIsStillAskedFor) {
    MakeMachine();
    MakeThreeDiskettes();
    Outcome r = Run("three_diskettes.script", {"/T"});
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Prompt(2), Prompt(3)}));
    EXPECT_EQ(Execs(), 0u);
    EXPECT_FALSE(fs::exists(Drive('C') / "ZOROZA20/C"));
    EXPECT_FALSE(fs::exists(Drive('C') / "ZOROZA20/ZELBIN"));
    // The configuration phase still ran on the last pass.
    EXPECT_NE(slurp(Drive('C') / "CONFIG.SYS").find("ZOROZA20"), std::string::npos);
}

// A packed file whose contents are damaged: the utility reports error 23.
const std::string damaged = std::string("ZELPACK\x1A", 8) + std::string(40, '\x01');

TEST_F(Install, AFailingUtilityIsReportedYesRetriesAndNoStops) {
    MakeMachine();
    Diskette(1, {{"DISK.NUM", "2 2 "}, {"C/SAMPLES/BAD.C", damaged}});
    Diskette(2, {{"SC/S.C", "s"}});
    InsertFirst();
    std::string configBefore = slurp(Drive('C') / "CONFIG.SYS");
    Outcome r = Run("fail_yes_no.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    std::vector<std::string> execs = Matching("CASTOR32 exec ");
    ASSERT_EQ(execs.size(), 2u);  // the run and its retry
    EXPECT_EQ(execs[0], execs[1]);
    EXPECT_EQ(Matching("CASTOR32 alarm WA_ERROR").size(), 2u);
    // No stopped the sequence: diskette 2 was not asked for, and the last
    // pass's configuration phase never ran.
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(slurp(Drive('C') / "CONFIG.SYS"), configBefore);
    EXPECT_FALSE(fs::exists(Drive('C') / "ZOROZA20/C/SAMPLES/BAD.C"));
    ExpectCopiesRemoved();
}

TEST_F(Install, YesAfterTheCauseIsMendedSucceeds) {
    MakeMachine();
    Diskette(1, {{"DISK.NUM", "2 2 "}, {"C/SAMPLES/BAD.C", damaged}}, "ZEL TLKT 1", "BAD1");
    Diskette(1, {{"DISK.NUM", "2 2 "}, {"C/SAMPLES/BAD.C", "sound"}});
    Diskette(2, {{"SC/S.C", "s"}});
    InsertFirst("BAD1");
    Outcome r = Run("fail_retry_ok.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Installed("C/SAMPLES/BAD.C"), "sound");
    EXPECT_EQ(Installed("SC/S.C"), "s");
}

TEST_F(Install, ASecondInstallationAfterAStoppedOneStartsAtPassOne) {
    MakeMachine();
    Diskette(1, {{"DISK.NUM", "2 2 "}, {"C/SAMPLES/BAD.C", damaged}}, "ZEL TLKT 1", "BAD1");
    Diskette(1, {{"DISK.NUM", "2 2 "}, {"C/SAMPLES/BAD.C", "sound"}});
    Diskette(2, {{"SC/S.C", "s"}});
    InsertFirst("BAD1");
    Outcome r = Run("fail_then_install.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    // The stopped installation asked for no further diskette; the second
    // one asked for diskette 2, placed the read-me in its first pass and
    // updated the configuration after its second.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Prompt(2)}));
    EXPECT_EQ(Installed("C/SAMPLES/BAD.C"), "sound");
    EXPECT_EQ(Installed("SC/S.C"), "s");
    EXPECT_EQ(Installed("READ.ME"), "Toolkit read-me\r\n");
    EXPECT_NE(slurp(Drive('C') / "CONFIG.SYS").find("ZOROZA20"), std::string::npos);
}

// The catalogue: where each top-level directory of the set goes below
// \ZOROZA20\ ("" keeps its own path, subdirectories included; a name
// gathers the files of every subdirectory into that one directory).
struct CatalogueEntry {
    const char* directory;
    const char* fixedTarget;
};
const CatalogueEntry catalogue[] = {
    {"C/SAMPLES", ""}, {"SC", ""},         {"ZCL/SAMPLES", ""}, {"ASM/SAMPLES", ""},     {"ICON", ""},
    {"DLL", ""},       {"CARHELP", "ZELHELP"}, {"QA", "ZELBIN"}, {"QADLL", "DLL"},       {"QAHELP", "ZELHELP"},
    {"BOOK", ""},      {"ZELBIN", ""},     {"SC", ""},          {"ZELHELP", ""},         {"ZELLIB", ""},
    {"VQMC", ""},      {"C/ZELH", ""},     {"ASM/ZELINC", ""},  {"ICON", ""},            {"DLL", ""},
};

TEST_F(Install, TheWholeToolkitSetInstallsWhereTheCatalogueSays) {
    MakeMachine();
    fs::path tree = tmp.path / "tree";
    std::vector<std::string> disks = {"disks", "--level", "1", "--unpacked", tree.string(), "--programs"};
    disks.insert(disks.end(), {fs::path(CASTOR32_BIN).parent_path().string(), MEDIA_DIR, set.string()});
    // A sanitizer build's programs are larger than a diskette holds.
    if (SANITIZED_BUILD) disks.insert(disks.begin() + 1, "--large-programs");
    Outcome built = zel(disks);
    ASSERT_EQ(built.code, 0) << built.err;
    int count = 0;
    while (fs::exists(set / ("DISK" + std::to_string(count + 1)))) ++count;
    ASSERT_GE(count, 3);
    InsertFirst();

    std::string script = "wait dialog 101\nkey Enter\nwait frame 1\n"
                         "click frame 1 button 0\nclick frame 1 button 1\nclick frame 1 button 2\nmenu 220\n";
    for (int n = 2; n <= count; ++n)
        script += "wait msgbox 630 60\ninsert A: set/DISK" + std::to_string(n) + "\nanswer Enter\n";
    script += "wait text frame 1 12 \"- Install successful on drive C\" 60\n"
              "expect text frame 1 10 \"- Install successful on drive C\"\n"
              "expect text frame 1 11 \"- Install successful on drive C\"\n"
              "menu 230\nanswer Yes\nwait msgbox 620\nanswer OK\n";
    fs::path scriptFile = tmp.path / "whole_set.script";
    spit(scriptFile, script);
    Outcome r = Run(scriptFile.string());
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);

    std::vector<std::string> prompts;
    for (int n = 2; n <= count; ++n) prompts.push_back(Prompt(n));
    EXPECT_EQ(Prompts(), prompts);

    // Every file of the set, unpacked, at the place the catalogue gives.
    size_t files = 0;
    for (const CatalogueEntry& e : catalogue) {
        fs::path source = tree / e.directory;
        ASSERT_TRUE(fs::is_directory(source)) << e.directory;
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(source)) {
            if (!f.is_regular_file()) continue;
            fs::path relative = fs::relative(f.path(), tree);
            fs::path installed = Drive('C') / "ZOROZA20" /
                                 (*e.fixedTarget ? fs::path(e.fixedTarget) / f.path().filename() : relative);
            ASSERT_TRUE(fs::exists(installed)) << installed;
            // Gathered directories may hold one name twice; only a unique
            // name must match byte for byte.
            if (!*e.fixedTarget) {
                EXPECT_TRUE(slurp(installed) == slurp(f.path())) << relative;
            }
            ++files;
        }
    }
    EXPECT_GT(files, 100u);
    EXPECT_EQ(Installed("READ.ME"), slurp(fs::path(MEDIA_DIR) / "READ.ME"));

    // The last pass's object files and desktop: the toolkit folder with a
    // folder for each group, and the registered classes.
    EXPECT_TRUE(fs::exists(Drive('C') / "ZOROZA20/DLL/VQM.DLL"));
    EXPECT_TRUE(fs::exists(Drive('C') / "ZOROZA20/DLL/DESKCLS.DLL"));
    Outcome desktop = zel({"desktop", machine.string()});
    ASSERT_EQ(desktop.code, 0) << desktop.err;
    for (const char* id : {"<DK_TOOLKIT>", "<DK_CSAMPLE>", "<DK_DEVINFO>", "<DK_DEVTOOLS>"})
        EXPECT_NE(desktop.out.find(std::string("(DKFolder ") + id + ")"), std::string::npos) << id << desktop.out;
    EXPECT_NE(desktop.out.find("DKSample C:\\ZOROZA20\\DLL\\DESKCLS.DLL"), std::string::npos) << desktop.out;
    EXPECT_NE(desktop.out.find("DKClassList C:\\ZOROZA20\\DLL\\DKCLSLST.DLL"), std::string::npos) << desktop.out;
}

// Host processes whose program file lies inside the machine folder.
std::vector<std::string> ProcessesIn(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        std::error_code linkError;
        fs::path exe = fs::read_symlink(e.path() / "exe", linkError);
        if (!linkError && exe.string().rfind(folder.string(), 0) == 0) found.push_back(exe.string());
    }
    return found;
}

TEST_F(Install, QuittingDuringATransferKillsTheUtility) {
    MakeMachine();
    Diskette(1, {{"DISK.NUM", "1 1 "}});
    // A file of 2 GB (sparse on the host: it takes no room there) keeps the
    // utility busy for seconds, long after the user has quit.
    const uintmax_t big = 2000000000u;
    fs::path stuck = set / "DISK1/C/SAMPLES/STUCK.C";
    fs::create_directories(stuck.parent_path());
    { std::ofstream(stuck, std::ios::binary); }
    fs::resize_file(stuck, big);
    InsertFirst();
    Outcome r = Run("quit_during_transfer.script");
    ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    EXPECT_EQ(Transcript().back(), "CASTOR32 exit 0");
    EXPECT_EQ(Execs(), 1u);
    // The utility was killed in the middle: it never got to end by itself.
    EXPECT_TRUE(Matching("FERRIX exit").empty()) << slurp(transcriptFile);
    EXPECT_TRUE(ProcessesIn(fs::canonical(machine)).empty());
    ExpectCopiesRemoved();
    EXPECT_TRUE(Matching("CASTOR32 show dialog 103").empty());
    fs::path copy = Drive('C') / "ZOROZA20/C/SAMPLES/STUCK.C";
    if (fs::exists(copy)) {
        EXPECT_LT(fs::file_size(copy), big);
    }
}

// A DISK.NUM that holds no count: the installation reports it with the
// system's reason and installs nothing; Yes reads it again once the right
// diskette 1 is in the drive.
TEST_F(Install, ADamagedDiskNumIsReportedNoFailsEveryGroupYesReadsItAgain) {
    const std::string report =
        "expect text dialog 103 290 \"An error occurred while transferring files for Sample Programs:\\r\\n"
        "SYS0013: The data is not valid.\\r\\n\"\n";
    struct Case {
        const char* name;
        std::string answer;  // what the script does in the report
        const char* result;  // the first group's result line
    } cases[] = {
        {"No", "click dialog 103 320\n", "- Install failed on drive C"},
        {"Yes after the right diskette", "insert A: \"" + (set / "DISK1").string() + "\"\nkey Enter\n",
         "- Install successful on drive C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(machine);
        MakeMachine();
        Diskette(1, {{"DISK.NUM", "x y "}, {"C/SAMPLES/A.C", "bad set"}}, "ZEL TLKT 1", "BAD1");
        Diskette(1, {{"DISK.NUM", "1 1 "}, {"C/SAMPLES/A.C", "a"}});
        InsertFirst("BAD1");
        fs::path script = tmp.path / "disknum.script";
        spit(script, "wait dialog 101\nkey Enter\nwait frame 1\nclick frame 1 button 0\nmenu 220\n"
                     "wait dialog 103\n" + report + c.answer +
                     "wait text frame 1 10 \"" + c.result + "\"\nwait frame 1\nmenu 230\nanswer Yes\n" +
                     (std::string(c.name) == "No" ? "" : "wait msgbox 620\nanswer OK\n"));
        Outcome r = Run(script.string());
        ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
        EXPECT_TRUE(Prompts().empty());
        if (std::string(c.name) == "No") {
            EXPECT_EQ(Execs(), 0u);
            EXPECT_EQ(Installed("C/SAMPLES/A.C"), "(missing)");
        } else {
            EXPECT_EQ(Installed("C/SAMPLES/A.C"), "a");
        }
        fs::remove(transcriptFile);
    }
}

}  // namespace
