// install end to end: `zel new` at version 20 or 10, a small diskette set
// made by the test (labels "ZEL TLKT n", DISK.NUM, the programs on diskette
// 1), and `zel run --headless --script` as real processes. The transcript
// and the files on the drives tell what happened.
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace e2e;

namespace {

using Files = std::map<std::string, std::string>;  // host path below the diskette -> bytes

// Both constants are expected bytes of TKINSTAL.CMD. The tests compare the whole file, so line
// ends and spaces count. With no registrations the file is exactly `header` followed by `closing`.
const std::string header =
    "rem Command File To Install DK\r\n"
    "rem Objects for the Toolkit Installation\r\n"
    "rem Program\r\n"
    "rem Run on the newer system to register the toolkit's desktop classes.\r\n";
const std::string closing = "DKCREATE.EXE -E\r\nExit\r\n";

// Shared fixture: each test gets a fresh instance, with its own temporary folder, machine and
// diskette set. The calls build on each other: MakeMachine creates the machine, the diskettes are
// written and one is inserted, then Run starts the program and the checks read the transcript and
// the drive folders.
class OlderInstall : public ::testing::Test {
protected:
    TempDir tmp;
    // Members are initialized in declaration order, so `tmp` must stay above `machine`, and
    // `machine` above `set`.
    fs::path machine = tmp.path / "M";
    // The set lies inside the machine's folder but outside `drives`, so DriveFiles never picks up
    // diskette files.
    fs::path set = machine / "set";
    fs::path transcriptFile = tmp.path / "transcript.txt";

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
    // Returns nothing because gtest's ASSERT macros need a void function. Helpers that return an
    // Outcome use EXPECT instead.
    void MakeMachine(const std::string& version) {
        Outcome made = zel({"new", machine.string(), "--version", version, "--fixed", "C", "--fixed", "D", "--fixed",
                            "E"});
        ASSERT_EQ(made.code, 0) << made.err;
    }
    // Writes diskette n as the folder DISKn and labels it, so n = 2 gives DISK2 with the label
    // "ZEL TLKT 2". `files` must not name one of the programs or INSTALL.HLP for diskette 1:
    // copy_file throws when its target exists, which also rules out building diskette 1 twice in
    // one test.
    void Diskette(int n, const Files& files, bool withCastor32 = true) {
        fs::path folder = set / ("DISK" + std::to_string(n));
        fs::create_directories(folder);
        for (const auto& [path, bytes] : files) spit(folder / path, bytes);
        if (n == 1) {
            if (withCastor32) fs::copy_file(CASTOR32_BIN, folder / "CASTOR32.EXE");
            fs::copy_file(INSTALL_BIN, folder / "INSTALL.EXE");
            fs::copy_file(FERRIX_BIN, folder / "FERRIX.EXE");
            fs::copy_file(DKCREATE_BIN, folder / "DKCREATE.EXE");
            fs::copy_file(HELP_LIBRARY, folder / "INSTALL.HLP");
            spit(folder / "READ.ME", "Toolkit read-me\r\n");
        }
        Outcome labelled = zel({"label", folder.string(), "ZEL TLKT " + std::to_string(n)});
        EXPECT_EQ(labelled.code, 0) << labelled.err;
    }
    // A set of three. The samples' class DLL is in DLL\, where the older
    // system's installation puts it; CARHELP is the samples' help, which
    // the older build's directory table passes over for ZELHELP.
    void MakeThreeDiskettes() {
        Diskette(1, {{"DISK.NUM", "3 3 "},
                     {"C/SAMPLES/HELLO/HELLO.C", "hello"},
                     {"SC/README.TXT", "samples and tools"},
                     {"CARHELP/SMPINTRO.HLP", "samples help"},
                     {"BOOK/REF.BOK", "book"}});
        Diskette(2, {{"DLL/DESKCLS.DLL", "class sample"}, {"DLL/DKCLSLST.DLL", "class list"}, {"ZELBIN/RC.EXE", "rc"}});
        Diskette(3, {{"ZELHELP/RC.HLP", "rc help"}, {"C/ZELH/ZEL.H", "header"}});
        // Needs the machine to exist already. Diskettes 2 and 3 are only prepared as folders here;
        // drive A: starts with diskette 1.
        Outcome r = zel({"insert", machine.string(), "A:", (set / "DISK1").string()});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // Runs `program` on the machine under a script and leaves its transcript for Matching and
    // Transcript. The exit code is left to the caller, since some tests expect a failure.
    Outcome Run(const std::string& script, const std::string& program, std::vector<std::string> args = {}) {
        // `timeout` ends a hung run after 90 seconds and kills it 5 seconds later if it is still
        // there, so a hang becomes a non-zero exit code instead of blocking the suite. What
        // follows "--" is the program and its arguments, for example A:\INSTALL.EXE and /T.
        std::vector<std::string> all{"/usr/bin/timeout", "-k", "5", "90", ZEL_BIN, "run", machine.string(),
                                     "--headless", "--script", std::string(SCRIPT_DIR) + "/" + script,
                                     "--transcript", transcriptFile.string(), "--", program};
        all.insert(all.end(), args.begin(), args.end());
        Outcome r = runProgram(all);
        // A sanitizer report fails the test whatever the exit code. This matters where 1 is the
        // expected code, because AddressSanitizer also exits with 1 by default.
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        return r;
    }
    // A run that left no transcript reads as empty text, so the checks fail with a message or
    // Matching returns an empty list.
    std::string Transcript() { return fs::exists(transcriptFile) ? slurp(transcriptFile) : ""; }
    // Returns the lines that begin with `prefix`, in transcript order. The prefix must sit at
    // position 0; the same text later in a line does not count.
    std::vector<std::string> Matching(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& l : lines(Transcript()))
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    fs::path Drive(char d) const { return machine / "drives" / std::string(1, d); }
    // The marker keeps an absent file distinct from an empty one in comparisons.
    std::string File(char d, const std::string& relative) {
        fs::path p = Drive(d) / relative;
        return fs::exists(p) ? slurp(p) : "(missing)";
    }
    // Every file below the machine's drives, with its bytes.
    std::map<std::string, std::string> DriveFiles() {
        // Keys are relative to the machine, such as "drives/C/CONFIG.SYS". Folders are not
        // recorded, so two snapshots differ only by files and their bytes.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(machine / "drives"))
            if (e.is_regular_file()) out[fs::relative(e.path(), machine).string()] = slurp(e.path());
        return out;
    }
};

// One way of starting install. `name` becomes part of the gtest name, so it must be unique and
// free of spaces and punctuation.
struct HandOffCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
};

class HandOff : public OlderInstall, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOff, OnTheNewerSystemInstallStartsCastor32AndEnds) {
    MakeMachine("20");
    MakeThreeDiskettes();
    Outcome r = Run("handoff_quit.script", GetParam().program, GetParam().args);
    ASSERT_EQ(r.code, 0) << r.err << Transcript();
    std::vector<std::string> own = Matching("INSTALL ");
    // Exactly three lines means install showed no dialog or message of its own before handing off.
    ASSERT_EQ(own.size(), 3u) << Transcript();
    // The transcript doubles backslashes and the C++ literal doubles them again, so four here
    // stand for one in A:\CASTOR32.EXE. The second quoted part is the argument string: it is empty
    // even in the case started with /T, and the path is upper case even when install was started
    // in lower case.
    EXPECT_EQ(own[1], "INSTALL exec \"A:\\\\CASTOR32.EXE\" \"\"");
    EXPECT_EQ(own[2], "INSTALL exit 0");
    // castor32 got no arguments and ran the script to its end.
    EXPECT_EQ(Matching("CASTOR32 start"), std::vector<std::string>{"CASTOR32 start \"A:\\\\CASTOR32.EXE\""});
    EXPECT_EQ(Matching("CASTOR32 exit"), std::vector<std::string>{"CASTOR32 exit 0"});
    std::string t = Transcript();
    EXPECT_LT(t.find("INSTALL exit 0"), t.find("CASTOR32 exit 0")) << "install ends before castor32";
}

INSTANTIATE_TEST_SUITE_P(Starts, HandOff,
                         ::testing::Values(HandOffCase{"AsItIs", "A:\\INSTALL.EXE", {}},
                                           HandOffCase{"LowerCaseWithSwitch", "a:\\install.exe", {"/T"}}),
                         [](const ::testing::TestParamInfo<HandOffCase>& info) { return info.param.name; });

TEST_F(OlderInstall, WithoutCastor32TheHandOffEndsAtOnceAndWritesNothing) {
    MakeMachine("20");
    Diskette(1, {{"DISK.NUM", "1 1 "}}, false);
    ASSERT_EQ(zel({"insert", machine.string(), "A:", (set / "DISK1").string()}).code, 0);
    // Taken after the insert and before the run, so any difference comes from the run alone.
    auto before = DriveFiles();
    Outcome r = Run("handoff_quit.script", "A:\\INSTALL.EXE");
    EXPECT_EQ(r.code, 0) << r.err << Transcript();
    EXPECT_EQ(Matching("INSTALL show"), std::vector<std::string>{});
    EXPECT_EQ(Matching("INSTALL exit"), std::vector<std::string>{"INSTALL exit 0"});
    EXPECT_EQ(DriveFiles(), before);
}

TEST_F(OlderInstall, OnTheOlderSystemInstallInstallsWithoutConfigurationOrDesktop) {
    MakeMachine("10");
    MakeThreeDiskettes();
    // Read before the run, to prove afterwards that the installation left it untouched.
    std::string config = File('C', "CONFIG.SYS");
    // "/T" changes nothing in this build: the files are transferred.
    Outcome r = Run("all_three.script", "A:\\INSTALL.EXE", {"/T"});
    ASSERT_EQ(r.code, 0) << r.err << Transcript();

    std::string t = Transcript();
    EXPECT_TRUE(contains(t, "INSTALL show dialog 101 \"\""));
    EXPECT_TRUE(contains(t, "INSTALL show dialog 102 \"\"")) << "the status dialog has no title";
    // The older directory table: "DLL\" with its backslash for the samples
    // and the tools, ZELHELP in place of CARHELP for the samples.
    EXPECT_TRUE(contains(t, "INSTALL exec \"C:\\\\ferrix.exe\" \"A:\\\\DLL\\\\\\\\* D:\\\\ZOROZA20\\\\DLL\\\\\""));
    // Undoing both levels of escaping gives A:\DLL\\* as the source: the table entry already ends
    // in a backslash and the wildcard brings its own. The target is E:\ZOROZA20\DLL\, the tools'
    // drive, as against D: for the samples.
    EXPECT_TRUE(contains(t, "INSTALL exec \"C:\\\\ferrix.exe\" \"A:\\\\DLL\\\\\\\\* E:\\\\ZOROZA20\\\\DLL\\\\\""));
    EXPECT_FALSE(contains(t, "CARHELP"));
    EXPECT_EQ(Matching("INSTALL exec \"C:\\\\ferrix.exe\" \"A:\\\\ZELHELP\\\\* E:\\\\ZOROZA20\\\\ZELHELP\"").size(), 2u)
        << "once for the samples (onto the tools' drive) and once for the tools";
    EXPECT_TRUE(contains(t, "INSTALL text dialog 102 270 \"Updating environment, please wait...\""));
    EXPECT_FALSE(contains(t, "Updating desktop"));
    EXPECT_EQ(Matching("INSTALL msgbox 620").size(), 1u) << "the shutdown advice";

    // Each group goes to its own drive: samples to D, books to C, tools to E. The contents differ
    // from file to file, so a mix-up would show.
    EXPECT_EQ(File('D', "ZOROZA20/C/SAMPLES/HELLO/HELLO.C"), "hello");
    EXPECT_EQ(File('D', "ZOROZA20/DLL/DESKCLS.DLL"), "class sample");
    EXPECT_EQ(File('C', "ZOROZA20/BOOK/REF.BOK"), "book");
    EXPECT_EQ(File('E', "ZOROZA20/ZELBIN/RC.EXE"), "rc");
    EXPECT_EQ(File('E', "ZOROZA20/DLL/DKCLSLST.DLL"), "class list");
    EXPECT_EQ(File('E', "ZOROZA20/ZELHELP/RC.HLP"), "rc help");
    EXPECT_EQ(File('E', "ZOROZA20/C/ZELH/ZEL.H"), "header");
    EXPECT_EQ(File('E', "ZOROZA20/READ.ME"), "Toolkit read-me\r\n");
    EXPECT_FALSE(fs::exists(Drive('D') / "ZOROZA20/ZELHELP/SMPINTRO.HLP"));

    EXPECT_EQ(File('C', "CONFIG.SYS"), config);
    EXPECT_FALSE(fs::exists(Drive('C') / "CONFIG.ORI"));
    EXPECT_FALSE(fs::exists(Drive('C') / "ZEL/DESKTOP"));
    EXPECT_EQ(File('C', "ZEL/INSTALL/DKCREATE.EXE"), slurp(DKCREATE_BIN));
    // Read from the file, not the transcript, so backslashes are escaped only once here. The first
    // registration carries the samples' drive D, the second the tools' drive E, and both lines end
    // in a space before the line break.
    EXPECT_EQ(File('C', "ZEL/INSTALL/TKINSTAL.CMD"),
              header +
                  "DKCREATE.EXE -R DKProgram D:\\ZOROZA20\\DLL\\DESKCLS.DLL \"DKSample\" "
                  "\"ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO\" \"Desktop Class Sample\" "
                  "\"<DK_CSAMPLE>\" \r\n"
                  "DKCREATE.EXE -R DKKList E:\\ZOROZA20\\DLL\\DKCLSLST.DLL \"DKClassList\" "
                  "\"ICONFILE=E:\\ZOROZA20\\\" \"Class List\" \"<DK_DEVTOOLS>\" \r\n" +
                  closing);
    // The copies of start-up are gone again; the exit routine leaves the
    // command file and the tool.
    EXPECT_FALSE(fs::exists(Drive('C') / "FERRIX.EXE"));
    EXPECT_FALSE(fs::exists(Drive('C') / "ZEL/HELP/INSTALL.HLP"));

    // Moved to the newer system, the command file registers the classes.
    Outcome set20 = zel({"set", machine.string(), "--version", "20"});
    ASSERT_EQ(set20.code, 0) << set20.err;
    // Started directly, not through Run, because this step needs neither a script nor a
    // transcript. It keeps the same guard against hanging, with 60 seconds.
    Outcome ran = runProgram({"/usr/bin/timeout", "-k", "5", "60", ZEL_BIN, "run", machine.string(), "--",
                              "C:\\ZEL\\INSTALL\\TKINSTAL.CMD"});
    EXPECT_EQ(ran.code, 0) << ran.out << ran.err;
    Outcome desktop = zel({"desktop", machine.string()});
    ASSERT_EQ(desktop.code, 0) << desktop.err;
    EXPECT_TRUE(contains(desktop.out, "Desktop Class Sample")) << desktop.out;
    EXPECT_TRUE(contains(desktop.out, "Class List")) << desktop.out;
}

TEST_F(OlderInstall, BooksOnlyGiveACommandFileWithoutRegistrations) {
    MakeMachine("10");
    MakeThreeDiskettes();
    Outcome r = Run("books_only.script", "A:\\INSTALL.EXE");
    ASSERT_EQ(r.code, 0) << r.err << Transcript();
    EXPECT_EQ(File('C', "ZEL/INSTALL/TKINSTAL.CMD"), header + closing);
}

TEST_F(OlderInstall, WithoutTheInstallDirectoryTheInstallationStillCompletes) {
    MakeMachine("10");
    MakeThreeDiskettes();
    // Must come after MakeMachine and before the run. The checks below then show that install does
    // not create the folder again and still copies the book.
    fs::remove_all(Drive('C') / "ZEL/INSTALL");
    Outcome r = Run("books_only.script", "A:\\INSTALL.EXE");
    ASSERT_EQ(r.code, 0) << r.err << Transcript();
    EXPECT_FALSE(fs::exists(Drive('C') / "ZEL/INSTALL"));
    EXPECT_EQ(File('C', "ZOROZA20/BOOK/REF.BOK"), "book");
}

// The heap the start-up takes its labels and drive nodes from: none at all,
// room for one label, room for the labels and one drive node.
class HeapFailure : public OlderInstall, public ::testing::WithParamInterface<int> {};

// Rewrites the heap setting in machine.ini between creating the machine and running install, then
// expects one message box and exit code 1.
TEST_P(HeapFailure, InitializationFails) {
    MakeMachine("10");
    MakeThreeDiskettes();
    fs::path ini = machine / "machine.ini";
    std::string text = slurp(ini);
    // Starts with a line break and has none at the end, so it fits both the replacement and the
    // insertion below. The leading break in the search also ties the match to the start of a line.
    std::string line = "\nheap = " + std::to_string(GetParam());
    size_t at = text.find("\nheap = ");
    if (at != std::string::npos) {
        // Searching from at + 1 skips the break that was just matched and finds the end of the old
        // line. If the setting is the last line without a break, the count runs past the end and
        // replace stops at the end of the text.
        text.replace(at, text.find('\n', at + 1) - at, line);
    } else {
        at = text.find("[system]");
        ASSERT_NE(at, std::string::npos) << text;
        // 8 is the length of "[system]", so for 60 the text becomes "[system]", a line break,
        // "heap = 60", and then whatever followed the section name.
        text.insert(at + 8, line);
    }
    spit(ini, text);
    Outcome r = Run("init_failed.script", "A:\\INSTALL.EXE");
    EXPECT_EQ(r.code, 1) << r.err << Transcript();
    EXPECT_EQ(Matching("INSTALL msgbox 0 ").size(), 1u) << Transcript();
    // Matched letter for letter, so the spelling here has to stay identical to the program's
    // message.
    EXPECT_TRUE(contains(Transcript(), "\"Initalization failed.\""));
}

// No name generator is given, so gtest numbers these cases 0, 1 and 2; case 1 is the heap of 60.
INSTANTIATE_TEST_SUITE_P(Sizes, HeapFailure, ::testing::Values(0, 60, 130));

}  // namespace
