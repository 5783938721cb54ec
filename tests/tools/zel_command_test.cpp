// The host command `zel`, run as a real process on real folders.
#include "run_helpers.h"

#include "control/machine.h"

#include <zel/dos.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cctype>
#include <map>

using namespace e2e;

namespace {

// Runs the zel binary as a child process on a machine folder inside a temporary directory, then
// judges it by exit code, output and the files it leaves. What a command stored is read back
// through the library's own loader rather than trusted from its printed text. Most tests start
// with `new`, since the machine folder does not exist until a command or the test makes it; the
// refusal cases then run against the same folder and check that it stayed as it was.
class ZelCommand : public ::testing::Test {
protected:
    // Must be declared before `machine`, whose initialiser reads tmp.path: members are initialised
    // in declaration order. The test framework builds a new fixture for each test, so no test sees
    // another's folder.
    TempDir tmp;
    // Only a path. The refusal tests for `new` rely on the folder not being made here.
    fs::path machine = tmp.path / "M";

    // The arguments are taken by value so that the binary can be put in front: {"new", "x"} runs
    // `zel new x`. A test passes cwd when it wants relative paths resolved.
    Outcome zel(std::vector<std::string> args, const std::string& cwd = "") {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args, cwd);
    }
    // A failed load is reported with EXPECT, because a fatal ASSERT can only be used in a function
    // that returns void. The caller then goes on with a default configuration, so the first
    // message is the one that matters.
    zel::MachineConfig load(const fs::path& m) {
        std::string error;
        auto c = zel::loadMachine(m.string(), error);
        EXPECT_TRUE(c) << error;
        return c ? *c : zel::MachineConfig{};
    }
    // Puts PROBE.EXE on drive C: of the machine.
    void installProbe() { fs::copy_file(PROBE_BIN, machine / "drives/C/PROBE.EXE"); }
};

TEST_F(ZelCommand, NewMakesTheDefaultMachine) {
    Outcome r = zel({"new", machine.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    zel::MachineConfig m = load(machine);
    EXPECT_EQ(m.version, 20);
    EXPECT_EQ(m.boot, 'C');
    EXPECT_EQ(m.decimal, '.');
    EXPECT_EQ(m.screenWidth, 640);
    EXPECT_EQ(m.screenHeight, 480);
    // Drives are indexed by letter, 0 for A up to 25 for Z. The default machine has a diskette
    // drive A, fixed drives C and D, and nothing else, so a stray drive at any letter fails here.
    for (int d = 0; d < 26; ++d) {
        zel::DriveKind want = d == 0 ? zel::DriveKind::Diskette
                              : (d == 2 || d == 3) ? zel::DriveKind::Fixed
                                                   : zel::DriveKind::None;
        EXPECT_EQ(m.drives[d].kind, want) << "drive " << char('A' + d);
    }
    EXPECT_EQ(m.drives[0].disketteSize, 35);
    EXPECT_TRUE(m.drives[0].diskette.empty());
    // No size was asked for C, and that is stored as 0. Compare F=5000000 in the next test, which
    // stores the number.
    EXPECT_EQ(m.drives[2].capacity, 0u);
    EXPECT_EQ(fs::path(m.drives[3].folder), machine / "drives/D");
    EXPECT_TRUE(fs::is_directory(machine / "drives/D"));

    fs::path c = machine / "drives/C";
    ASSERT_TRUE(fs::is_regular_file(c / "CONFIG.SYS"));
    EXPECT_EQ(fs::file_size(c / "CONFIG.SYS"), 0u);
    EXPECT_TRUE(fs::is_directory(c / "ZEL/HELP"));
    EXPECT_TRUE(fs::is_directory(c / "ZEL/INSTALL"));
    // Compares the whole contents, so an empty or cut-off copy of the message file would fail.
    EXPECT_EQ(slurp(c / "ZEL/SYSTEM/ZEL001.MSG"), slurp(MESSAGE_FILE));
    // The command processor for command files, a runnable copy of the build's.
    ASSERT_TRUE(fs::is_regular_file(c / "ZEL/CMD.EXE"));
    // access() returns 0 when this process may execute the file. A copy that lost its execute bit
    // would have the right bytes and still not run.
    EXPECT_EQ(::access((c / "ZEL/CMD.EXE").c_str(), X_OK), 0);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binaries, as
    // EXPECT_EQ would.
    EXPECT_TRUE(slurp(c / "ZEL/CMD.EXE") == slurp(CMD_BIN));
}

TEST_F(ZelCommand, NewTakesEveryOption) {
    // Covers both forms of each drive option, with and without a value, and a lower-case boot
    // letter: `e` must be stored as 'E', and a plain `--diskette A` must get the default size 35
    // that is checked below.
    Outcome r = zel({"new", machine.string(), "--version", "10", "--boot", "e", "--fixed", "E",
                 "--fixed", "F=5000000", "--diskette", "B=525", "--diskette", "A", "--decimal", ",",
                 "--screen", "800x600"});
    ASSERT_EQ(r.code, 0) << r.err;
    zel::MachineConfig m = load(machine);
    EXPECT_EQ(m.version, 10);
    EXPECT_EQ(m.boot, 'E');
    EXPECT_EQ(m.decimal, ',');
    EXPECT_EQ(m.screenWidth, 800);
    EXPECT_EQ(m.screenHeight, 600);
    // Exactly the drives given: no C or D any more.
    EXPECT_EQ(m.drives[2].kind, zel::DriveKind::None);
    EXPECT_EQ(m.drives[3].kind, zel::DriveKind::None);
    EXPECT_EQ(m.drives[4].kind, zel::DriveKind::Fixed);
    EXPECT_EQ(m.drives[5].kind, zel::DriveKind::Fixed);
    EXPECT_EQ(m.drives[5].capacity, 5000000u);  // an empty drive: all of it free
    EXPECT_EQ(m.drives[0].kind, zel::DriveKind::Diskette);
    EXPECT_EQ(m.drives[0].disketteSize, 35);
    EXPECT_EQ(m.drives[1].kind, zel::DriveKind::Diskette);
    EXPECT_EQ(m.drives[1].disketteSize, 525);
    // The system files follow the boot drive: E gets them because of `--boot e`, while F, which is
    // only a fixed drive, must stay empty.
    EXPECT_TRUE(fs::is_regular_file(machine / "drives/E/CONFIG.SYS"));
    EXPECT_TRUE(fs::is_regular_file(machine / "drives/E/ZEL/SYSTEM/ZEL001.MSG"));
    EXPECT_FALSE(fs::exists(machine / "drives/F/CONFIG.SYS"));
}

TEST_F(ZelCommand, FixedOnlyDriveKeepsBootAndDisketteDrives) {
    // Names neither the boot drive nor a diskette drive. Listing fixed drives replaces the default
    // ones, but the machine must still be able to boot, so C comes back even though it was not
    // listed.
    ASSERT_EQ(zel({"new", machine.string(), "--fixed", "D=3000000"}).code, 0);
    zel::MachineConfig m = load(machine);
    EXPECT_EQ(m.drives[0].kind, zel::DriveKind::Diskette);  // the default diskette drive stays
    EXPECT_EQ(m.drives[2].kind, zel::DriveKind::Fixed);     // the boot drive is added
    EXPECT_EQ(m.drives[3].kind, zel::DriveKind::Fixed);
    EXPECT_EQ(m.drives[3].capacity, 3000000u);
}

TEST_F(ZelCommand, FreeBytesAreWhatTheDriveReportsFree) {
    // The boot drive already holds the message file: its capacity covers that too.
    ASSERT_EQ(zel({"new", machine.string(), "--fixed", "C=1000000", "--fixed", "D=3000000"}).code, 0);
    std::string error;
    // Attaches the machine to the test process itself, so the Dos call below is answered here and
    // not in a child.
    ASSERT_TRUE(zel::attachMachine(machine.string(), error)) << error;
    // Disk numbers start at 1 for A, so 3 is C and 4 is D. That is also why the messages subtract
    // 1 from the letter.
    for (auto [disk, want] : {std::pair<ULONG, uint64_t>{3, 1000000}, {4, 3000000}}) {
        FSALLOCATE a;
        ASSERT_EQ(DosQueryFSInfo(disk, FSIL_ALLOC, &a, sizeof a), 0u);
        // Free units times sectors per unit times bytes per sector. The first factor is widened so
        // that the product is computed in 64 bits.
        uint64_t avail = uint64_t(a.cUnitAvail) * a.cSectorUnit * a.cbSector;
        EXPECT_LE(avail, want) << "drive " << char('A' + disk - 1);
        // Free space is counted in whole units, so it may fall short of the request by less than
        // one unit. With units of 512 bytes, for example, 1000000 would be reported as 1953 units
        // or 999936 bytes, and one more unit gives 1000448, which is above the request.
        EXPECT_GT(avail + uint64_t(a.cSectorUnit) * a.cbSector, want) << "drive " << char('A' + disk - 1);
    }
    zel::MachineConfig m = load(machine);
    // The size given on the command line is free space, while the stored capacity is the total. It
    // therefore includes the two files that `new` copies to the boot drive; CONFIG.SYS is empty
    // and adds nothing.
    EXPECT_EQ(m.drives[2].capacity, 1000000u + fs::file_size(MESSAGE_FILE) + fs::file_size(CMD_BIN));
}

TEST_F(ZelCommand, NewRefusesBadRequests) {
    // `says` is a piece of text that the error output must contain, so a case passes only when it
    // is refused for the expected reason. The pair D and d shows that drive letters are compared
    // without regard to case.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--version", "30"}, "version"},
        {{"--boot", "A"}, "boot"},
        {{"--boot", "7"}, "boot"},
        {{"--fixed", "D", "--fixed", "d"}, "twice"},
        {{"--fixed", "A"}, "twice"},  // A is also the default diskette drive
        {{"--diskette", "A=800"}, "35"},
        {{"--fixed", "D=0"}, "positive"},
        {{"--fixed", "D=lots"}, "positive"},
        {{"--fixed", "DD"}, "drive letter"},
        {{"--screen", "10x10"}, "screen"},
        {{"--screen", "wide"}, "screen"},
        {{"--decimal", ",,"}, "decimal"},
    };
    // All cases use the same machine folder. That works only because a refused `new` leaves
    // nothing there that would make the next case fail with a different message.
    for (const Case& c : cases) {
        std::vector<std::string> args{"new", machine.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = zel(args);
        std::string shown = c.args[0] + " " + c.args[1];
        EXPECT_NE(r.code, 0) << shown;
        EXPECT_TRUE(contains(r.err, c.says)) << shown << ": " << r.err;
        // The options must be checked before the machine file is written, otherwise a refused
        // request would leave a machine behind.
        EXPECT_FALSE(fs::exists(machine / zel::MACHINE_FILE)) << shown;
    }
}

TEST_F(ZelCommand, NewRefusesAFolderThatHoldsSomething) {
    spit(machine / "notes.txt", "mine");
    Outcome r = zel({"new", machine.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "not empty")) << r.err;
    // A refusal must leave the user's own file as it was, not just return an error.
    EXPECT_EQ(slurp(machine / "notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(machine / zel::MACHINE_FILE));
    // An existing empty folder is fine.
    fs::create_directories(tmp.path / "empty");
    EXPECT_EQ(zel({"new", (tmp.path / "empty").string()}).code, 0);
}

TEST_F(ZelCommand, SetChangesWhatItIsGivenAndKeepsTheRest) {
    // Version, decimal sign and the size of D all differ from the defaults, so a `set` that wrote
    // defaults over the settings it was not given would be noticed.
    ASSERT_EQ(zel({"new", machine.string(), "--version", "10", "--decimal", ",", "--fixed", "C", "--fixed",
                   "D=3000000"})
                  .code,
              0);
    zel::MachineConfig before = load(machine);
    Outcome r = zel({"set", machine.string(), "--version", "20"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The report names only the setting that changed, with its old and new value. The exact match
    // also fails if an unchanged setting is listed.
    EXPECT_EQ(r.out, "machine " + machine.string() + ": version 10 -> 20\n");
    zel::MachineConfig after = load(machine);
    EXPECT_EQ(after.version, 20);
    EXPECT_EQ(after.decimal, ',');
    EXPECT_EQ(after.drives[3].capacity, before.drives[3].capacity);
    EXPECT_EQ(after.drives[3].folder, before.drives[3].folder);

    // Several settings in one call, and the version goes back down: `set` is not limited to moving
    // a machine to a newer version.
    ASSERT_EQ(zel({"set", machine.string(), "--version", "10", "--decimal", ".", "--screen", "800x600"}).code, 0);
    after = load(machine);
    EXPECT_EQ(after.version, 10);
    EXPECT_EQ(after.decimal, '.');
    EXPECT_EQ(after.screenWidth, 800);
    EXPECT_EQ(after.screenHeight, 600);
}

TEST_F(ZelCommand, SetRefusesBadRequestsAndChangesNothing) {
    ASSERT_EQ(zel({"new", machine.string(), "--version", "10"}).code, 0);
    // The raw text is kept, not the loaded settings, so that even a rewrite with equal meaning but
    // different bytes counts as a change.
    const std::string before = slurp(machine / zel::MACHINE_FILE);
    // Two cases join a valid `--version 20` with a bad second option. They show that everything is
    // checked before anything is stored; applying options one by one would leave the version at
    // 20.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"set", machine.string()}, "nothing to change"},
        {{"set", machine.string(), "--version", "30"}, "version"},
        {{"set", machine.string(), "--version", "twenty"}, "version"},
        {{"set", machine.string(), "--version", "20", "--decimal", ",,"}, "decimal"},
        {{"set", machine.string(), "--version", "20", "--screen", "wide"}, "screen"},
        {{"set", machine.string(), "--colour", "red"}, "colour"},
        {{"set", (tmp.path / "none").string(), "--version", "20"}, "no machine"},
        {{"set", "--version", "20"}, "MACHINE"},
    };
    for (const Case& c : cases) {
        Outcome r = zel(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_NE(r.code, 0) << shown;
        EXPECT_TRUE(contains(r.err, c.says)) << shown << ": " << r.err;
        // Changes are announced on standard output, so a refused request must print nothing there.
        EXPECT_TRUE(r.out.empty()) << shown << ": " << r.out;
    }
    // One comparison after the loop is enough: no case asks for version 10, so a change made by an
    // earlier case would not be undone by a later one.
    EXPECT_EQ(slurp(machine / zel::MACHINE_FILE), before);
    // Asking to change a machine that does not exist must not create its folder.
    EXPECT_FALSE(fs::exists(tmp.path / "none"));
}

TEST_F(ZelCommand, LabelWritesTheVolumeLabel) {
    fs::path disk = tmp.path / "DISK1";
    fs::create_directories(disk);
    ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
    // The label file holds exactly the label, with no line end added.
    EXPECT_EQ(slurp(disk / zel::LABEL_FILE), "ZEL TLKT 1");
    // Eleven characters is the longest label accepted, and it replaces the earlier one. The next
    // call has twelve and must be refused.
    ASSERT_EQ(zel({"label", disk.string(), "ELEVEN CHRS"}).code, 0);
    EXPECT_EQ(slurp(disk / zel::LABEL_FILE), "ELEVEN CHRS");

    Outcome tooLong = zel({"label", disk.string(), "TWELVE CHARS"});
    EXPECT_EQ(tooLong.code, 1);
    EXPECT_TRUE(contains(tooLong.err, "11")) << tooLong.err;
    // The label refused for its length must not have cut short or emptied the one already there.
    EXPECT_EQ(slurp(disk / zel::LABEL_FILE), "ELEVEN CHRS");
    EXPECT_EQ(zel({"label", (tmp.path / "nowhere").string(), "X"}).code, 1);
}

TEST_F(ZelCommand, InsertStoresAnAbsoluteFolderAndShelvesIt) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::create_directories(tmp.path / "disks/DISK1");
    // Relative machine and diskette folders, resolved against the current directory.
    Outcome r = zel({"insert", "M", "a:", "disks/DISK1"}, tmp.path.string());
    ASSERT_EQ(r.code, 0) << r.err;
    // Inserts the same folder again, this time with the drive written as `A` instead of `a:`. Both
    // forms must work, and the shelf must still list the folder once.
    ASSERT_EQ(zel({"insert", "M", "A", "disks/DISK1"}, tmp.path.string()).code, 0);
    zel::MachineConfig m = load(machine);
    EXPECT_EQ(fs::path(m.drives[0].diskette), tmp.path / "disks/DISK1");
    EXPECT_EQ(m.shelf, std::vector<std::string>{(tmp.path / "disks/DISK1").string()});
    // The absolute path has to be in the file itself, since a relative one would point elsewhere
    // when a later command runs from another directory.
    EXPECT_TRUE(contains(slurp(machine / zel::MACHINE_FILE), (tmp.path / "disks/DISK1").string()));

    ASSERT_EQ(zel({"eject", machine.string(), "A:"}).code, 0);
    m = load(machine);
    EXPECT_TRUE(m.drives[0].diskette.empty());
    EXPECT_EQ(m.shelf.size(), 1u);  // still known to the machine
}

TEST_F(ZelCommand, InsertTakesADisketteFolderOfAnyLength) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    // Adds names of 200 characters until the path has at least 3000. Each step adds 201 with the
    // separator, so the result stays below 3201: longer than a small fixed buffer would hold, yet
    // within the usual Linux limits of 255 for a name and 4096 for a path.
    fs::path disk = tmp.path;
    while (disk.string().size() < 3000) disk /= std::string(200, 'd');
    fs::create_directories(disk);
    ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    // The machine file it wrote reads back: later commands work on it.
    EXPECT_EQ(fs::path(load(machine).drives[0].diskette), disk);
    Outcome r = zel({"eject", machine.string(), "A:"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The long path must survive a second write as well: eject loads the machine file, changes it
    // and stores it again.
    EXPECT_EQ(load(machine).shelf, std::vector<std::string>{disk.string()});
}

TEST_F(ZelCommand, InsertAndEjectRefuseWhatCannotBe) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::create_directories(tmp.path / "D1");
    std::string before = slurp(machine / zel::MACHINE_FILE);
    // A default machine has its only diskette drive at A, so C, B and D are refused in the same
    // way whether the drive is a fixed one or absent.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"insert", machine.string(), "C:", (tmp.path / "D1").string()}, "not a diskette drive"},
        {{"insert", machine.string(), "B:", (tmp.path / "D1").string()}, "not a diskette drive"},
        {{"insert", machine.string(), "A:", (tmp.path / "none").string()}, "not a folder"},
        {{"insert", (tmp.path / "nomachine").string(), "A:", (tmp.path / "D1").string()}, "no machine"},
        {{"eject", machine.string(), "D:"}, "not a diskette drive"},
        {{"eject", (tmp.path / "nomachine").string(), "A:"}, "no machine"},
    };
    for (const Case& c : cases) {
        Outcome r = zel(c.args);
        EXPECT_EQ(r.code, 1) << c.args[0] << " " << c.args[2];
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
    }
    // Covers all the cases at once: neither a refused insert nor a refused eject may touch the
    // machine file.
    EXPECT_EQ(slurp(machine / zel::MACHINE_FILE), before);
}

TEST_F(ZelCommand, EverySubcommandHasHelp) {
    for (const char* sub :
         {"new", "set", "label", "insert", "eject", "shelf", "run", "desktop", "demo", "pack", "unpack"}) {
        Outcome r = zel({sub, "--help"});
        EXPECT_EQ(r.code, 0) << sub;
        EXPECT_TRUE(contains(r.out, "Usage")) << sub << ": " << r.out;
        // The help has to name the subcommand it was asked for.
        EXPECT_TRUE(contains(r.out, sub)) << sub;
    }
    Outcome top = zel({"--help"});
    EXPECT_EQ(top.code, 0);
    EXPECT_TRUE(contains(top.out, "insert"));
}

TEST_F(ZelCommand, DesktopPrintsTheStoreAsATree) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    Outcome r = zel({"desktop", machine.string()});
    EXPECT_EQ(r.code, 0);
    // A machine that has no object store yet is an empty desktop and a success; only a missing
    // machine, checked next, is an error.
    EXPECT_EQ(r.out, "Desktop of " + machine.string() + "\n  (empty)\n");
    EXPECT_EQ(zel({"desktop", (tmp.path / "none").string()}).code, 1);

    fs::path store = machine / "drives" / "C" / "ZEL" / "DESKTOP" / "OBJECTS.DAT";
    fs::create_directories(store.parent_path());
    // An object line holds a number, class, title, the id of the folder it lies in, its own id and
    // a setup string. Object 4 names a folder that no object has, and object 5 belongs to Toolkit
    // although it comes after Inner's contents. Backslashes are doubled in the store and come out
    // single in the listing.
    spit(store,
         "# ZEL desktop object store\n"
         "class \"DKSample\" \"D:\\\\S.DLL\"\n"
         "object 1 \"DKFolder\" \"Toolkit\" \"<DK_DESKTOP>\" \"<DK_T>\" \"OBJECTID=<DK_T>;\"\n"
         "object 2 \"DKFolder\" \"Inner\" \"<DK_T>\" \"<DK_I>\" \"OBJECTID=<DK_I>;\"\n"
         "object 3 \"DKProgram\" \"Hello\" \"<DK_I>\" \"\" \"EXENAME=D:\\\\H.EXE;\"\n"
         "object 4 \"DKSample\" \"Lost\" \"<DK_GONE>\" \"\" \"\"\n"
         "object 5 \"DKProgram\" \"Second\" \"<DK_T>\" \"\" \"\"\n");
    r = zel({"desktop", machine.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // Each level is indented by two more spaces: Toolkit by 2, Inner by 4, Hello by 6. Inner's
    // contents are printed before Toolkit's next child, Second. An object without an id shows only
    // its class, and one whose folder is missing is listed apart instead of being dropped.
    EXPECT_EQ(r.out, "Desktop of " + machine.string() +
                         "\n"
                         "  \"Toolkit\" (DKFolder <DK_T>) OBJECTID=<DK_T>;\n"
                         "    \"Inner\" (DKFolder <DK_I>) OBJECTID=<DK_I>;\n"
                         "      \"Hello\" (DKProgram) EXENAME=D:\\H.EXE;\n"
                         "    \"Second\" (DKProgram)\n"
                         "Not on the desktop (their folder is missing):\n"
                         "  \"Lost\" (DKSample) in <DK_GONE>\n"
                         "Registered classes:\n"
                         "  DKSample D:\\S.DLL\n");

    // Replaces the whole store with one malformed line. The error must give the line number so
    // that the user can find it.
    spit(store, "object broken\n");
    r = zel({"desktop", machine.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "line 1")) << r.err;
}

TEST_F(ZelCommand, DesktopWalksADeeplyNestedStore) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::path store = machine / "drives" / "C" / "ZEL" / "DESKTOP" / "OBJECTS.DAT";
    fs::create_directories(store.parent_path());
    const int depth = 6000;
    std::string text = "# ZEL desktop object store\n";
    for (int i = 1; i <= depth; ++i) {
        // Builds one long chain: folder 1 lies on the desktop and every later one in the folder
        // before it. Object 2, for example, lies in <F1> and has the id <F2>.
        std::string in = i == 1 ? "<DK_DESKTOP>" : "<F" + std::to_string(i - 1) + ">";
        text += "object " + std::to_string(i) + " \"DKFolder\" \"F\" \"" + in + "\" \"<F" + std::to_string(i) +
                ">\" \"\"\n";
    }
    spit(store, text);
    // A small stack (the child inherits it) shows a walk that recurses per folder.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_STACK, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the old value can be put back without special rights.
    // 262144 bytes shared among 6000 levels is about 43 bytes each, too little for a call frame
    // per folder.
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_STACK, &small), 0);
    // The limit is restored right after this call and before the next assertion, which could leave
    // the test early and let the small stack reach later tests in this process.
    Outcome r = zel({"desktop", machine.string()});
    ::setrlimit(RLIMIT_STACK, &saved);
    ASSERT_EQ(r.code, 0) << r.err.substr(0, 2000);
    // The deepest folder is indented by two spaces per level, 12000 in all. Finding its line
    // proves that the walk reached the end of the chain.
    std::string last = std::string(2 * depth, ' ') + "\"F\" (DKFolder <F" + std::to_string(depth) + ">)\n";
    EXPECT_NE(r.out.find(last), std::string::npos);
    EXPECT_FALSE(contains(r.out, "Not on the desktop"));
}

TEST_F(ZelCommand, RunStartsTheProgramWithItsZelPathAndEnvironment) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    // Has to come after `new`: copying a file does not create the folders above it.
    installProbe();
    fs::path script = tmp.path / "s.txt";
    spit(script, "# nothing\n");
    // Machine, script and transcript are given relative to the working directory, while the
    // program must see absolute paths. Everything after `--` belongs to the program, so `-T` is
    // passed on and not read as an option of zel.
    Outcome r = zel({"run", "M", "--headless", "--script", "s.txt", "--transcript", "t.txt", "--",
                 "c:\\probe.exe", "env", "-T", "two words"},
                tmp.path.string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "argv0=c:\\probe.exe\n")) << r.out;
    // "two words" must arrive as a single argument, with its space kept.
    EXPECT_TRUE(contains(r.out, "arg=-T\narg=two words\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "ZEL_MACHINE=" + machine.string() + "\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "ZEL_DISPLAY=headless\n"));
    EXPECT_TRUE(contains(r.out, "ZEL_TRANSCRIPT=" + (tmp.path / "t.txt").string() + "\n"));
    EXPECT_TRUE(contains(r.out, "ZEL_SCRIPT=" + script.string() + "\n"));

    std::string t = slurp(tmp.path / "t.txt");
    // The transcript quotes each argument and doubles backslashes, so c:\probe.exe appears with
    // two. The four in the literal are C++ escaping on top of that.
    EXPECT_TRUE(contains(t, "PROBE start \"c:\\\\probe.exe\" \"env\" \"-T\" \"two words\"\n")) << t;
    EXPECT_TRUE(contains(t, "PROBE exit 0\n")) << t;

    // Without the options, on a host with a display: a window display, no
    // script and no transcript (the probe opens no window, so any DISPLAY
    // value will do).
    Outcome plain = runProgram({ZEL_BIN, "run", machine.string(), "--", "C:\\PROBE.EXE"}, "",
                               {"DISPLAY=:zel-test", "HOME=/home/someone", "XDG_CACHE_HOME="});
    // XDG_CACHE_HOME was set to empty for this run, so that the expected cache path depends on
    // HOME and not on the environment in which the tests are started.
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_TRUE(contains(plain.out, "ZEL_DISPLAY=sdl\n"));
    EXPECT_TRUE(contains(plain.out, "ZEL_SCRIPT=(unset)\n"));
    EXPECT_TRUE(contains(plain.out, "ZEL_TRANSCRIPT=(unset)\n"));
    // The run names the font-match cache for its programs (one started with
    // an environment block keeps only the ZEL_ variables, not HOME); a
    // caller's own choice stands.
    EXPECT_TRUE(contains(plain.out, "ZEL_FONT_CACHE=/home/someone/.cache/zel/font-match\n")) << plain.out;
    Outcome chosen = runProgram({ZEL_BIN, "run", machine.string(), "--headless", "--", "C:\\PROBE.EXE"}, "",
                                {"ZEL_FONT_CACHE=/somewhere/fonts", "HOME=/home/someone"});
    EXPECT_TRUE(contains(chosen.out, "ZEL_FONT_CACHE=/somewhere/fonts\n")) << chosen.out;

    // Without a display and without a script a program that opens no window
    // runs all the same; the window system would refuse to start in it.
    Outcome bare = runProgram({ZEL_BIN, "run", machine.string(), "--", "C:\\PROBE.EXE"}, "",
                              {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    // The display variables are emptied explicitly because the tests may themselves run on a
    // desktop, whose values would otherwise reach the child.
    ASSERT_EQ(bare.code, 0) << bare.err;
    EXPECT_TRUE(contains(bare.out, "ZEL_DISPLAY=none\n")) << bare.out;
}

TEST_F(ZelCommand, RunReturnsTheProgramsExitCode) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    installProbe();
    EXPECT_EQ(zel({"run", machine.string(), "--headless", "--", "C:\\PROBE.EXE", "exit", "0"}).code, 0);
    // A code other than 0 and 1 shows that the program's own value is passed on and not reduced to
    // success or failure.
    EXPECT_EQ(zel({"run", machine.string(), "--headless", "--", "C:\\PROBE.EXE", "exit", "7"}).code, 7);
    Outcome killed = zel({"run", machine.string(), "--headless", "--", "C:\\PROBE.EXE", "signal", "9"});
    // A program ended by a signal has no exit code, so run returns 128 plus the signal number as
    // shells do: 137 here.
    EXPECT_EQ(killed.code, 128 + 9);
    EXPECT_TRUE(contains(killed.err, "signal 9")) << killed.err;
}

TEST_F(ZelCommand, RunWaitsForEveryDescendant) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    installProbe();
    fs::path mark = tmp.path / "grandchild-done";
    Outcome r = zel({"run", machine.string(), "--headless", "--", "C:\\PROBE.EXE", "linger", "400", mark.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // The mark is checked as soon as zel returns, without waiting. It can only be there if zel
    // stayed until the grandchild had finished, even though the grandchild's parent was gone.
    EXPECT_TRUE(fs::exists(mark)) << "zel run returned before the orphaned grandchild ended";
}

TEST_F(ZelCommand, RunExplainsWhatIsMissing) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    // Exists but is given no execute permission, so it must be reported as something that cannot
    // be run, not as something missing.
    spit(machine / "drives/C/DATA.TXT", "not a program");
    ::chmod((machine / "drives/C/DATA.TXT").c_str(), 0644);
    // Marked runnable, but no program the host can execute: the exec's own refusal.
    spit(machine / "drives/C/BROKEN.EXE", std::string("\x7f" "ELF not really", 16));
    ::chmod((machine / "drives/C/BROKEN.EXE").c_str(), 0755);
    // The codes follow the shell custom: 127 when the program is not found, 126 when it is found
    // but cannot be run, and 125 when zel itself cannot set up the run. The probe is installed
    // only after this table, because one case needs C:\PROBE.EXE to be missing.
    struct Case {
        std::string machine;
        std::string program;
        int code;
        const char* says;
    } cases[] = {
        {(tmp.path / "none").string(), "C:\\PROBE.EXE", 125, "no machine"},
        {machine.string(), "Q:\\PROBE.EXE", 127, "no drive Q:"},
        {machine.string(), "A:\\PROBE.EXE", 127, "empty"},
        {machine.string(), "C:\\NOWHERE\\PROBE.EXE", 127, "no such folder"},
        {machine.string(), "C:\\PROBE.EXE", 127, "no such program"},
        {machine.string(), "C:\\ZEL", 126, "folder"},
        {machine.string(), "C:\\DATA.TXT", 126, "cannot be run"},
        {machine.string(), "C:\\BROKEN.EXE", 126, "BROKEN.EXE) cannot be started: Exec format error"},
    };
    for (const Case& c : cases) {
        Outcome r = zel({"run", c.machine, "--", c.program});
        EXPECT_EQ(r.code, c.code) << c.program;
        EXPECT_TRUE(contains(r.err, c.says)) << c.program << ": " << r.err;
    }

    // A transcript that cannot be written stops the run before the program starts.
    installProbe();
    fs::path ran = tmp.path / "ran";
    // Two ways for a transcript to be unwritable: its folder does not exist, or the path is itself
    // a folder.
    for (fs::path transcript : {tmp.path / "nowhere/t.txt", machine / "drives"}) {
        Outcome r = zel({"run", machine.string(), "--headless", "--transcript", transcript.string(), "--",
                         "C:\\PROBE.EXE", "linger", "0", ran.string()});
        EXPECT_EQ(r.code, 125) << transcript;
        EXPECT_TRUE(contains(r.err, "transcript " + transcript.string() + " cannot be written")) << r.err;
        // Had the program started, it would have left this mark, so its absence shows that the
        // transcript is checked first.
        EXPECT_FALSE(fs::exists(ran)) << transcript;
    }
    // One that does not exist yet is made by the program as before.
    fs::path fresh = tmp.path / "fresh.txt";
    EXPECT_EQ(zel({"run", machine.string(), "--transcript", fresh.string(), "--", "C:\\PROBE.EXE", "exit", "0"})
                  .code,
              0);
}

TEST_F(ZelCommand, RunStartsACommandFileUnderTheCommandProcessor) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    installProbe();
    // The two programs end with 0 and 7, and the command file's result is that of the last one, 7.
    spit(machine / "drives/C/JOBS/RUN.CMD", "rem two programs\r\nC:\\PROBE.EXE exit 0\r\nC:\\PROBE.EXE exit 7\r\n");
    fs::path transcript = tmp.path / "t.txt";
    // The machine's own processor, then (with it gone) the one beside zel.
    for (const char* processor : {"C:\\\\ZEL\\\\CMD.EXE", "CMD.EXE"}) {
        // Without this the second round could pass on lines left by the first.
        fs::remove(transcript);
        Outcome r = zel({"run", machine.string(), "--transcript", transcript.string(), "--", "c:\\jobs\\run.cmd"});
        EXPECT_EQ(r.code, 7) << processor << r.err;
        std::string t = slurp(transcript);
        // The names in the loop already carry doubled backslashes, as the transcript writes them.
        // The command file's drive letter is recorded in upper case while the rest of the path
        // stays as typed.
        EXPECT_TRUE(contains(t, std::string("CMD start \"") + processor + "\" \"C:\\\\jobs\\\\run.cmd\"\n"))
            << processor << "\n" << t;
        EXPECT_TRUE(contains(t, "CMD exec \"C:\\\\PROBE.EXE\" \"exit 7\"\n")) << t;
        EXPECT_TRUE(contains(t, "CMD exit 7\n")) << t;
        // Removes the machine's own processor after the first round, which forces the second to
        // use the one beside zel. In the second round there is nothing left to remove, and
        // fs::remove then returns false without an error.
        fs::remove(machine / "drives/C/ZEL/CMD.EXE");
    }
}

// --transcript-times: the lines of every process of the run (the command
// processor and its two programs) carry the time since the run started,
// never decreasing within a process; without it (even with a stale start in
// the caller's environment) the lines are as they always were, and the
// timed lines less their times are the same lines.
TEST_F(ZelCommand, RunTimesTheTranscriptOnlyWhenAsked) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    installProbe();
    spit(machine / "drives/C/RUN.CMD", "C:\\PROBE.EXE exit 0\r\nC:\\PROBE.EXE exit 3\r\n");
    fs::path plain = tmp.path / "plain.txt", timed = tmp.path / "timed.txt";
    Outcome p = runProgram({ZEL_BIN, "run", machine.string(), "--transcript", plain.string(), "--", "C:\\RUN.CMD"},
                           "", {"ZEL_TRANSCRIPT_START=1"});
    ASSERT_EQ(p.code, 3) << p.err;
    // Taken before zel is launched and read again after it returns, so the span is longer than the
    // run itself and is an upper bound for every time in the transcript.
    auto before = std::chrono::steady_clock::now();
    Outcome t =
        zel({"run", machine.string(), "--transcript", timed.string(), "--transcript-times", "--", "C:\\RUN.CMD"});
    double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    ASSERT_EQ(t.code, 3) << t.err;

    std::vector<std::string> untimed = lines(slurp(plain)), stamped = lines(slurp(timed));
    // Guards the comparisons below: two empty transcripts would be equal and prove nothing.
    ASSERT_GE(untimed.size(), 8u);
    for (const std::string& l : untimed) EXPECT_NE(l[0], '+') << l;
    std::vector<std::string> stripped;
    // The programs run one after the other: a line is of the latest process
    // of its name to have started.
    std::map<std::string, int> starts;
    std::map<std::string, double> lastOf;
    for (const std::string& l : stamped) {
        ASSERT_EQ(l[0], '+') << l;
        size_t space = l.find(' ');
        ASSERT_NE(space, std::string::npos) << l;
        // A line such as "+12.5 PROBE start" has its first space at 5, so the four characters
        // after the plus sign give 12.5, and the rest begins with the name PROBE.
        double ms = std::stod(l.substr(1, space - 1));
        std::string rest = l.substr(space + 1), name = rest.substr(0, rest.find(' '));
        stripped.push_back(rest);
        EXPECT_GE(ms, 0) << l;
        EXPECT_LE(ms, elapsedMs) << l;
        // The text " start " is 7 characters long and must follow the name directly. Counting
        // happens before the key is built, so a start line already belongs to the new process.
        if (rest.compare(name.size(), 7, " start ") == 0) ++starts[name];
        // Gives each process its own key, such as PROBE#1 and PROBE#2. Times are only compared
        // within a key, because the order is promised per process and not across the whole
        // transcript.
        std::string process = name + "#" + std::to_string(starts[name]);
        if (lastOf.count(process)) {
            EXPECT_GE(ms, lastOf[process]) << l;
        }
        lastOf[process] = ms;
    }
    EXPECT_EQ(starts["PROBE"], 2);
    // Compares the complete sequence, so a line that was lost, added or moved by the timing fails
    // too.
    EXPECT_EQ(stripped, untimed);

    // Times have nowhere to go without a transcript, so this is refused, and the message must name
    // the option that is needed.
    Outcome alone = zel({"run", machine.string(), "--transcript-times", "--", "C:\\PROBE.EXE"});
    EXPECT_NE(alone.code, 0);
    EXPECT_TRUE(contains(alone.err, "--transcript")) << alone.err;
    Outcome help = zel({"run", "--help"});
    EXPECT_TRUE(contains(help.out, "--transcript-times")) << help.out;
}

TEST_F(ZelCommand, PackAndUnpackRoundTrip) {
    std::string text;
    // The lines are nearly alike, so packing has to make the file smaller; without that, the size
    // check below would be unfair.
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
    spit(tmp.path / "a.txt", text);
    ASSERT_EQ(zel({"pack", (tmp.path / "a.txt").string(), (tmp.path / "a.pk").string()}).code, 0);
    EXPECT_LT(fs::file_size(tmp.path / "a.pk"), text.size());
    ASSERT_EQ(zel({"unpack", (tmp.path / "a.pk").string(), (tmp.path / "b.txt").string()}).code, 0);
    EXPECT_EQ(slurp(tmp.path / "b.txt"), text);
    Outcome notPacked = zel({"unpack", (tmp.path / "a.txt").string(), (tmp.path / "c.txt").string()});
    EXPECT_EQ(notPacked.code, 1);
    // Input that is not packed must be refused without leaving an empty or partial output file.
    EXPECT_FALSE(fs::exists(tmp.path / "c.txt"));
}

// The number a text shows just before `after` ("  +  44  of SC" -> 44), or -1.
long numberBefore(const std::string& text, const std::string& after) {
    // Uses the first occurrence, so `after` has to be specific enough not to match earlier in the
    // text.
    size_t end = text.find(after);
    if (end == std::string::npos) return -1;
    while (end > 0 && text[end - 1] == ' ') --end;
    // `end` now stands just behind the last digit, and `begin` walks back to the first. In "  +
    // 44  of SC" that gives 5 and 7, hence 44. The walk stops at anything that is not a digit, so
    // a number with thousands separators would yield only its last group.
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(text[begin - 1]))) --begin;
    // No digit before the text gives -1, the same as a text that is not found. Callers therefore
    // check for a number above 0 before they calculate with it.
    return begin == end ? -1 : std::stol(text.substr(begin, end - begin));
}

// The demo's report of where the files went: a table whose columns line up,
// "1 file" for one, and a count that follows from the one `zel disks`
// printed before it.
void expectATidyPlacementReport(const std::string& out) {
    long setFiles = numberBefore(out, " files, ");  // zel disks: ... (228 files, 22,144,176 bytes packed ...)
    ASSERT_GT(setFiles, 0) << out;
    // Only the part from this heading on is searched for rows, so byte counts printed earlier are
    // not taken for table rows.
    size_t from = out.find("where the files went");
    ASSERT_NE(from, std::string::npos) << out;
    std::vector<std::string> rows;
    // A row is a line that ends in " bytes" with something before it. The explanatory lines around
    // the table do not end that way and are left out.
    for (const std::string& l : lines(out.substr(from)))
        if (l.size() > 6 && l.compare(l.size() - 6, 6, " bytes") == 0) rows.push_back(l);
    ASSERT_GE(rows.size(), 10u) << out;
    // The first row sets the column for the others. Searching for " file" matches both "1 file"
    // and "44 files", so singular and plural rows must line up alike.
    size_t column = rows[0].find(" file");
    bool one = false;
    for (const std::string& r : rows) {
        EXPECT_EQ(r.find(" file"), column) << r;
        EXPECT_EQ(r.size(), rows[0].size()) << r;
        EXPECT_FALSE(contains(r, " 1 files")) << r;
        one = one || contains(r, " 1 file ");
    }
    EXPECT_TRUE(one) << "READ.ME is a folder's one file";
    long installed = numberBefore(out, " installed files are in place and equal to the media's:\n");
    ASSERT_GT(installed, 0) << out;
    EXPECT_EQ(numberBefore(out, "  the set's files, as zel disks counted them\n"), setFiles) << out;
    long twice = numberBefore(out, "  of SC, ICON and DLL once more: two groups install them, on D: and on E:\n");
    ASSERT_GT(twice, 0) << out;
    // Files installed twice count twice, and one further file comes on top. With the figures used
    // as examples in the comments here, 228 in the set and 44 repeated, the report would have to
    // say 273.
    EXPECT_EQ(setFiles + twice + 1, installed) << out;
    // The last row is the total, and its file count must agree with the sentence above the table.
    EXPECT_TRUE(contains(rows.back(), "  together ")) << rows.back();
    EXPECT_EQ(numberBefore(rows.back(), " files "), installed) << rows.back();
}

TEST_F(ZelCommand, DemoRunsTheInstallerAndCanBeRepeated) {
    fs::path demo = tmp.path / "demo";
    // Both rounds use the same folder, so the second also shows that an existing demo machine can
    // be replaced.
    for (int round = 0; round < 2; ++round) {
        // Headless whatever the host has: the demo script drives the run. The
        // second time the host names a display that cannot be reached: the
        // window's run ends at once, and the headless one follows.
        std::vector<std::string> env =
            round == 0 ? std::vector<std::string>{"ZEL_DEMO_HEADLESS=1"}
                       : std::vector<std::string>{"DISPLAY=:97", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
        Outcome r = runProgram({ZEL_BIN, "demo", demo.string()}, "", env);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        expectATidyPlacementReport(r.out);
        if (round == 1) {
            EXPECT_TRUE(contains(r.out, "zel demo: no window could be opened; the headless demo instead\n"))
                << r.out;
            EXPECT_TRUE(contains(r.err, "CASTOR32: cannot open a window")) << r.err;
            // The failed attempt with a window and the headless one that follows use the same
            // transcript, which must be started afresh in between.
            EXPECT_FALSE(contains(slurp(demo / "transcript.txt"), "exit 126"))
                << "the failed run's lines are gone";
        }
        EXPECT_TRUE(contains(r.out, "CASTOR32 show dialog 101 \"\"\n")) << r.out;
        EXPECT_TRUE(contains(r.out, "CASTOR32 show frame 1 \"Toolkit Installation\"\n")) << r.out;
        EXPECT_TRUE(contains(r.out, "CASTOR32 answer msgbox 600 YES\n")) << r.out;
        EXPECT_TRUE(contains(r.out, "CASTOR32 exit 0\n")) << r.out;
        EXPECT_TRUE(fs::exists(demo / "diskettes/DISK1/CASTOR32.EXE"));
        EXPECT_TRUE(fs::exists(demo / "diskettes/DISK1/FERRIX.EXE"));
        // The installer files belong on the diskettes, and this one must not end up in the root of
        // drive C.
        EXPECT_FALSE(fs::exists(demo / "drives/C/FERRIX.EXE"));
        // The pictures of the run, real PNG files.
        int pictures = 0;
        for (const auto& entry : fs::directory_iterator(demo / "screenshots")) {
            // A PNG file starts with byte 0x89 followed by the letters PNG. The hex escape ends by
            // itself there, because P is not a hex digit.
            EXPECT_EQ(slurp(entry.path()).substr(0, 4), "\x89PNG") << entry.path();
            ++pictures;
        }
        EXPECT_GE(pictures, 2);
    }
    // A folder that is not a demo machine is never replaced.
    spit(tmp.path / "mine/keep.txt", "x");
    // The folder holds a file but no demo machine, so the demo must refuse it rather than clear it
    // as it does with its own.
    EXPECT_EQ(zel({"demo", (tmp.path / "mine").string()}).code, 1);
    EXPECT_TRUE(fs::exists(tmp.path / "mine/keep.txt"));
}

TEST_F(ZelCommand, DemoOfTheOlderSystemEndsWithTheCommandFileRunOnTheNewer) {
    fs::path demo = tmp.path / "demo10";
    Outcome r = runProgram({ZEL_BIN, "demo", demo.string(), "--version", "10"}, "", {"ZEL_DEMO_HEADLESS=1"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "INSTALL show frame 1 \"Toolkit Installation\"\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "INSTALL exit 0\n")) << r.out;
    // The space after the name keeps the check to transcript lines of that program; its file name
    // in a listing does not match.
    EXPECT_FALSE(contains(r.out, "CASTOR32 ")) << "the older system's own installer ran";
    EXPECT_TRUE(contains(r.out, "files are in place and equal to the media's")) << r.out;
    // This installer does not copy everything, and the report has to account for the files left
    // behind with a count above zero.
    EXPECT_GT(numberBefore(r.out, "  of CARHELP, which this installer leaves on the diskettes\n"), 0) << r.out;
    EXPECT_FALSE(fs::exists(demo / "drives/C/CONFIG.ORI"));
    EXPECT_TRUE(fs::exists(demo / "drives/C/ZEL/INSTALL/TKINSTAL.CMD"));
    // Moved to version 20, the command file gave the desktop its classes.
    EXPECT_TRUE(contains(slurp(demo / "machine.ini"), "version = 20"));
    EXPECT_TRUE(contains(r.out, "\"Desktop Class Sample\" (DKSample)")) << r.out;
    EXPECT_TRUE(contains(r.out, "\"Class List\" (DKClassList)")) << r.out;
    // Uses a folder of its own, so the refusal comes from the version and not from a machine that
    // is already there.
    EXPECT_NE(zel({"demo", (tmp.path / "demo11").string(), "--version", "11"}).code, 0);
}

}  // namespace
