// The machine file: reading, writing, broken files, and reloading.
#include "control/machine.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace zel::test {
namespace {

// Checks that a machine configuration survives the way into machine.ini and back, that malformed
// text is refused with a message naming the file and line, and that the attached machine follows
// its file. A test either fills a MachineConfig and sends it through saveMachine and loadMachine,
// or puts raw text in place with writeMachineFile and loads that. TestMachine comes first in each
// test, because its folder holds the subfolders the tests write to. The AttachedMachine tests go
// through currentMachine and attachMachine instead, which share one attached machine across the
// process.
std::string writeMachineFile(const std::string& folder, const std::string& text) {
    ::mkdir(folder.c_str(), 0755);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text is on disk before a caller loads it. Binary mode keeps carriage returns and NUL bytes
    // as given.
    std::ofstream(folder + "/machine.ini", std::ios::binary) << text;
    return folder;
}

TEST(MachineFile, SaveThenLoadGivesTheSameMachine) {
    TestMachine tm;
    MachineConfig m;
    // A folder of its own, so the save does not touch the machine.ini of the attached test
    // machine.
    m.folder = tm.folder() + "/other";
    ::mkdir(m.folder.c_str(), 0755);
    m.version = 10;
    m.minor = 30;
    m.boot = 'E';
    m.decimal = ';';  // would be a comment if written bare
    m.screenWidth = 800;
    m.screenHeight = 600;
    // Drives are indexed by letter, so 'E' - 'A' is entry 4. E has to be a fixed drive here
    // because it is also the boot drive, and loading refuses a boot drive of another kind.
    m.drives['E' - 'A'] = {DriveKind::Fixed, m.folder + "/drives/E", 3000000, 35, ""};
    m.drives['F' - 'A'] = {DriveKind::Fixed, "/somewhere/else", 0, 35, ""};
    m.drives['B' - 'A'] = {DriveKind::Diskette, "", 0, 525, "/x/DISK1"};
    m.drives['A' - 'A'] = {DriveKind::Diskette, "", 0, 35, ""};
    // These paths hold what a bare value could lose or have misread: a semicolon after a blank,
    // quotation marks, a number sign and a blank at the end.
    m.shelf = {"/x/DISK1", "/x/DISK2", "/x/a ;b", "/x/\"q\" ;c\"", "/x/#d "};
    std::string error;
    ASSERT_TRUE(saveMachine(m, error)) << error;

    auto back = loadMachine(m.folder, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->folder, m.folder);
    EXPECT_EQ(back->version, 10);
    EXPECT_EQ(back->minor, 30);
    EXPECT_EQ(back->boot, 'E');
    EXPECT_EQ(back->decimal, ';');
    EXPECT_EQ(back->screenWidth, 800);
    EXPECT_EQ(back->screenHeight, 600);
    // All 26 entries are compared, not just the four set above, so a drive that appears from
    // nowhere fails the test too.
    for (int d = 0; d < 26; ++d) {
        SCOPED_TRACE(std::string(1, static_cast<char>('A' + d)));
        EXPECT_EQ(back->drives[d].kind, m.drives[d].kind);
        EXPECT_EQ(back->drives[d].folder, m.drives[d].folder);
        EXPECT_EQ(back->drives[d].capacity, m.drives[d].capacity);
        EXPECT_EQ(back->drives[d].diskette, m.drives[d].diskette);
        // The size is compared for diskette drives only, since the file has no place for it on a
        // fixed drive: a size key there is an error.
        if (m.drives[d].kind == DriveKind::Diskette) {
            EXPECT_EQ(back->drives[d].disketteSize, m.drives[d].disketteSize);
        }
    }
    EXPECT_EQ(back->shelf, m.shelf);

    // A drive folder inside the machine folder is stored relative to it, so
    // the machine folder can move.
    std::ifstream in(m.folder + "/machine.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line break in the searched text pins the end of the value, and the text before it rules
    // out an absolute path.
    EXPECT_NE(text.find("folder = drives/E\n"), std::string::npos) << text;
}

// Paths as long as the host allows are written on one line each and read
// back whole, wherever they stand in the file.
TEST(MachineFile, LongPathsRoundTrip) {
    TestMachine tm;
    MachineConfig m;
    m.folder = tm.folder() + "/long";
    ::mkdir(m.folder.c_str(), 0755);
    // Each round adds 61 characters, a slash and 60 letters, so the loop stops after 66 rounds
    // with a path of 4026 characters.
    std::string deep;
    while (deep.size() < 4000) deep += "/" + std::string(60, 'd');
    m.drives['C' - 'A'] = {DriveKind::Fixed, m.folder + "/drives/C", 0, 35, ""};
    m.drives['D' - 'A'] = {DriveKind::Fixed, deep + "/D", 0, 35, ""};
    m.drives['A' - 'A'] = {DriveKind::Diskette, "", 0, 35, deep + "/DISK1"};
    // Starting at 1 drops the leading slash, which makes the path relative. The 188 characters are
    // three whole names, their slashes and five letters of a fourth, so the cut does not end on a
    // slash and "/rel" joins without doubling one.
    m.shelf = {deep.substr(1, 188) + "/rel", deep + "/DISK2"};  // the first relative to the machine folder
    std::string error;
    ASSERT_TRUE(saveMachine(m, error)) << error;
    auto back = loadMachine(m.folder, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->drives['D' - 'A'].folder, deep + "/D");
    EXPECT_EQ(back->drives['A' - 'A'].diskette, deep + "/DISK1");
    // Loading hands back absolute paths, so the relative first entry is expected with the machine
    // folder in front.
    std::vector<std::string> shelf = {m.folder + "/" + m.shelf[0], m.shelf[1]};
    EXPECT_EQ(back->shelf, shelf);
    // Saved again, the absolute shelf path (longer now) reads back the same.
    ASSERT_TRUE(saveMachine(*back, error)) << error;
    auto again = loadMachine(m.folder, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->shelf, shelf);
}

TEST(MachineFile, APathWithALineBreakIsNotSaved) {
    TestMachine tm;
    auto slurp = [&] {
        std::ifstream in(tm.folder() + "/machine.ini");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Read before the save is tried, as the refusal has to leave exactly these bytes.
    std::string before = slurp();
    MachineConfig m = currentMachine();
    // Written as it stands, the rest of this value would become lines of its own and define a
    // drive Q at the next load.
    m.drives[0].diskette = tm.folder() + "/x\n[drive Q]\nkind = fixed";
    std::string error;
    EXPECT_FALSE(saveMachine(m, error));
    EXPECT_NE(error.find("line break"), std::string::npos) << error;
    EXPECT_EQ(slurp(), before);
}

TEST(MachineFile, RelativeFoldersResolveAgainstTheMachineFolder) {
    TestMachine tm;
    // Drive C names no folder, D and A name relative ones, and A leaves out its size, so the
    // checks below cover both defaults and path resolution.
    std::string folder = writeMachineFile(tm.folder() + "/rel",
                                          "[system]\nboot = C\n"
                                          "[drive C]\nkind = fixed\n"
                                          "[drive D]\nkind = fixed\nfolder = data/d\n"
                                          "[drive A]\nkind = diskette\ndiskette = disks/one\n");
    std::string error;
    auto m = loadMachine(folder, error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->drives[2].folder, folder + "/drives/C");  // the default place
    EXPECT_EQ(m->drives[3].folder, folder + "/data/d");
    EXPECT_EQ(m->drives[0].diskette, folder + "/disks/one");
    EXPECT_EQ(m->drives[0].disketteSize, 35);
    // The root of a diskette drive is the folder of the diskette in it. Drive B has no section in
    // the file, so its root is empty.
    EXPECT_EQ(driveRoot(*m, 0), folder + "/disks/one");
    EXPECT_EQ(driveRoot(*m, 1), "");
}

// However a folder is spelled, it is saved so that it loads as the same
// folder: ".//x" once became "/x" when written relative to the machine
// folder, and a separator of white space came back as none.
TEST(MachineFile, OddSpellingsSaveAsTheSameFolders) {
    TestMachine tm;
    // The separator is a form feed, which counts as white space and therefore stands in quotation
    // marks.
    std::string folder = writeMachineFile(tm.folder() + "/odd",
                                          "[system]\nboot = C\ndecimal = \"\f\"\n"
                                          "[drive C]\nkind = fixed\nfolder = .//x//C/\n"
                                          "[drive D]\nkind = fixed\nfolder = /tmp//./d/\n"
                                          "[shelf]\ndisk = ./disks/./one\n");
    std::string error;
    auto m = loadMachine(folder, error);
    ASSERT_TRUE(m) << error;
    // Single dots, doubled slashes and the slash at the end all go: ".//x//C/" becomes "x/C" below
    // the machine folder.
    EXPECT_EQ(m->drives[2].folder, folder + "/x/C");
    EXPECT_EQ(m->drives[3].folder, "/tmp/d");
    EXPECT_EQ(m->shelf, std::vector<std::string>{folder + "/disks/one"});
    EXPECT_EQ(m->decimal, '\f');
    // This overwrites the odd spellings, so the second load reads what saveMachine wrote and not
    // the text above.
    ASSERT_TRUE(saveMachine(*m, error)) << error;
    auto back = loadMachine(folder, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->drives[2].folder, m->drives[2].folder);
    EXPECT_EQ(back->drives[3].folder, m->drives[3].folder);
    EXPECT_EQ(back->shelf, m->shelf);
    EXPECT_EQ(back->decimal, '\f');
}

// One row of the table below. The text is a std::string because a row may hold NUL bytes, which a
// plain C string could not carry.
struct BrokenCase {
    const char* what;
    std::string text;
    int line;             // expected line in the message (0: no line)
    const char* message;  // a part of the message
};

// Test names (and CTest's names for them) show the case, not its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class BrokenMachineFile : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenMachineFile, NamesTheFileAndTheLine) {
    const BrokenCase& c = GetParam();
    TestMachine tm;
    std::string folder = writeMachineFile(tm.folder() + "/broken", c.text);
    std::string error;
    EXPECT_FALSE(loadMachine(folder, error));
    std::string prefix = folder + "/machine.ini" + (c.line ? ":" + std::to_string(c.line) : std::string()) + ": ";
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the message begins with the prefix.
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

const char* const GOOD_DRIVES = "[drive C]\nkind = fixed\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenMachineFile,
    testing::Values(
        BrokenCase{"unknown key", "[system]\nversion = 20\ncolour = blue\n[drive C]\nkind = fixed\n", 3,
                   "unknown key \"colour\""},
        BrokenCase{"bad number", "[system]\nversion = twenty\n[drive C]\nkind = fixed\n", 2, "version"},
        BrokenCase{"version out of range", "[system]\nversion = 300\n[drive C]\nkind = fixed\n", 2, "version"},
        BrokenCase{"unknown section", "[drive C]\nkind = fixed\n\n[network]\nname = x\n", 5, "unknown section [network]"},
        BrokenCase{"drive for a non-letter", "[drive C]\nkind = fixed\n[drive 1]\nkind = fixed\n", 4, "drive letter"},
        BrokenCase{"drive for two letters", "[drive C]\nkind = fixed\n[drive CD]\nkind = fixed\n", 4, "drive letter"},
        BrokenCase{"diskette size", "[drive C]\nkind = fixed\n[drive A]\nkind = diskette\nsize = 40\n", 5, "35 or 525"},
        BrokenCase{"diskette size on a fixed drive", "[drive C]\nkind = fixed\nsize = 525\n", 2, "size = is for diskette"},
        BrokenCase{"negative capacity", "[drive C]\nkind = fixed\ncapacity = -5\n", 3, "capacity"},
        BrokenCase{"unknown kind", "[drive C]\nkind = cdrom\n", 2, "kind"},
        BrokenCase{"kind missing", "[drive C]\nkind = fixed\n[drive D]\nfolder = x\n", 4, "no kind"},
        BrokenCase{"not a key line", "[drive C]\nkind = fixed\nthis is not a setting\n", 3, "key = value"},
        BrokenCase{"two-character decimal", "[system]\ndecimal = ,,\n[drive C]\nkind = fixed\n", 2, "decimal"},
        BrokenCase{"bad screen", "[system]\nscreen = 640by480\n[drive C]\nkind = fixed\n", 2, "screen"},
        BrokenCase{"boot drive missing", "[system]\nboot = Q\n[drive C]\nkind = fixed\n", 2, "boot drive Q"},
        BrokenCase{"boot drive is a diskette drive", "[system]\nboot = A\n[drive A]\nkind = diskette\n", 2,
                   "not a fixed drive"},
        BrokenCase{"no boot drive at all", "[system]\nversion = 20\n", 0, "boot drive C"},
        BrokenCase{"a NUL byte in a value", std::string("[drive C]\nkind = fixed\n[shelf]\ndisk = /x/D\0\0\n", 45), 4,
                   "NUL byte"},
        BrokenCase{"a carriage return inside a value", "[drive C]\nkind = fixed\nfolder = /x/a\rb\r\n", 3,
                   "carriage return"},
        BrokenCase{"capacity on a diskette drive", "[drive C]\nkind = fixed\n[drive A]\nkind = diskette\ncapacity = 5\n", 4,
                   "capacity"},
        BrokenCase{"error after a long line",
                   "[drive C]\nkind = fixed\nfolder = /" + std::string(250, 'x') +
                       "\ncapacity = 5\ncolour = x\n",
                   5,
                   "unknown key \"colour\""},
        BrokenCase{"drive given twice", "[drive C]\nkind = fixed\n\n[drive c]\ncapacity = 5\n", 4,
                   "line 1"},
        BrokenCase{"key before any section", "version = 20\n[drive C]\nkind = fixed\n", 1, "before any section"}),
    [](const testing::TestParamInfo<BrokenCase>& info) {
        // Test names may hold only letters, digits and underscores, so "two-character decimal"
        // becomes "two_character_decimal". Two descriptions that differ only in punctuation would
        // give the same name, and names within a suite must be unique.
        std::string n;
        for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(MachineFile, MissingFileIsNamed) {
    TestMachine tm;
    std::string error;
    // The folder itself does not exist either. The message still names the file that was looked
    // for, without a line number.
    EXPECT_FALSE(loadMachine(tm.folder() + "/nowhere", error));
    EXPECT_EQ(error.rfind(tm.folder() + "/nowhere/machine.ini: ", 0), 0u) << error;
}

TEST(AttachedMachine, ReloadsWhenTheFileChangesAndKeepsTheLastGoodOne) {
    TestMachine tm;
    EXPECT_TRUE(machineAttached());
    EXPECT_EQ(currentMachine().drives[0].diskette, tm.root('A'));

    // A diskette change written by another program (a save renames a new
    // file over the old, same size or not) reaches this process.
    std::string disk = tm.newDiskette("DISK2", "");
    tm.insert('A', disk);
    // Nothing is reloaded by hand: asking for the current machine is what has to notice the
    // changed file.
    EXPECT_EQ(currentMachine().drives[0].diskette, disk);
    tm.eject('A');
    EXPECT_EQ(currentMachine().drives[0].diskette, "");

    // A broken file keeps the configuration that was loaded last.
    std::ofstream(tm.folder() + "/machine.ini", std::ios::binary | std::ios::app) << "[garbage\n";
    MachineConfig kept = currentMachine();
    EXPECT_EQ(kept.drives[3].kind, DriveKind::Fixed);
    // The last good state is the one after the eject, so the drive is empty and does not show
    // DISK2 again.
    EXPECT_EQ(kept.drives[0].diskette, "");

    // Mended, it is read again.
    tm.insert('A', disk);
    EXPECT_EQ(currentMachine().drives[0].diskette, disk);
}

TEST(AttachedMachine, AttachingABrokenMachineFails) {
    TestMachine tm;
    // 99 is not a diskette size at all, so the error stands at its own line, 3. A valid size on a
    // fixed drive is reported at the kind line instead, as in the table above.
    std::string folder = writeMachineFile(tm.folder() + "/broken", "[drive C]\nkind = fixed\nsize = 99\n");
    std::string error;
    EXPECT_FALSE(attachMachine(folder, error));
    EXPECT_NE(error.find("machine.ini:3:"), std::string::npos) << error;
    // The machine attached before stays.
    EXPECT_EQ(currentMachine().folder, tm.folder());
}

}  // namespace
}  // namespace zel::test
