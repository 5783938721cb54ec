// FERRIX.EXE end to end: `zel new`, `zel label`, `zel insert`, then `zel
// run` of the utility on a real diskette folder, as real processes.
#include "run_helpers.h"

#include "packed_format.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

using namespace e2e;

namespace {

// Returns the packed form as a string rather than a byte vector, so that a test can hand it
// straight to spit or cut and alter single bytes of it first.
std::string packedOf(const std::string& text) {
    std::vector<uint8_t> p = zel::packed::pack(text.data(), text.size(), 3);
    return std::string(p.begin(), p.end());
}

// The generator is seeded by the caller, so the same n and seed give the same bytes in every run;
// each character is the low byte of one draw.
std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// Every line carries the length reached before it, so no two lines are alike, and two calls with
// the same n give equal text. A test can therefore build the expected contents anew instead of
// keeping them.
std::string textOf(size_t n) {
    std::string s;
    while (s.size() < n) s += "The quick brown fox " + std::to_string(s.size()) + "\r\n";
    // The loop stops at or past n, so this cuts the text to exactly n bytes, often in the middle
    // of a line.
    s.resize(n);
    return s;
}

// The files of a folder (names -> contents), not descending.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened gives an empty map instead of
    // an exception, and the comparison in the test then shows what is absent.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) out[e.path().filename().string()] = slurp(e.path());
    return out;
}

class Ferrix : public ::testing::Test {
protected:
    // Must stay ahead of machine and disk, whose initialisers read tmp.path; members are
    // initialised in the order of their declaration.
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path disk = tmp.path / "DISK";

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
    // The options go to `zel new` after the machine's path. The tests write their source files
    // into the disk folder after this call, so they count on the inserted diskette showing the
    // folder as it is at the time of the run. A failed ASSERT here leaves only this helper, and
    // the test body goes on.
    void makeMachine(std::vector<std::string> options = {}, const std::string& ferrixName = "FERRIX.EXE") {
        std::vector<std::string> args{"new", machine.string()};
        args.insert(args.end(), options.begin(), options.end());
        Outcome made = zel(args);
        ASSERT_EQ(made.code, 0) << made.err;
        fs::create_directories(disk);
        fs::copy_file(FERRIX_BIN, disk / ferrixName);
        ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
        ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    }
    fs::path driveD() const { return machine / "drives/D"; }
    // What follows "--" is the program and its own arguments. The outcome is returned unchecked,
    // because many tests expect the run to fail.
    Outcome ferrix(std::vector<std::string> args, const std::string& program = "A:\\FERRIX.EXE") {
        std::vector<std::string> all{"run", machine.string(), "--headless", "--", program};
        all.insert(all.end(), args.begin(), args.end());
        return zel(all);
    }
    // The one error line the utility must have written, and nothing else.
    void expectErrorLine(const Outcome& r, const char* number) {
        // For number "0112" the line must begin "SYS0112" and go on for at least one more
        // character. Progress lines on the standard output are allowed here, since a copy can fail
        // after some files; a caller that expects none checks r.out itself.
        EXPECT_EQ(r.code, 1);
        std::vector<std::string> errLines = lines(r.err);
        ASSERT_EQ(errLines.size(), 1u) << r.err;
        const std::string& line = errLines[0];
        // Keeps the substr calls and back() below within the line.
        ASSERT_GE(line.size(), 8u) << line;
        EXPECT_EQ(line.substr(0, 3), "SYS") << line;
        EXPECT_EQ(line.substr(3, 4), number) << line;
        EXPECT_EQ(line.back(), '\r') << "an error line ends with CR LF";
        EXPECT_FALSE(contains(r.out, "transferred")) << "no end line after an error";
    }
};

// Host names and typed ZEL paths are separate fields so that they can differ in letter case, which
// the utility must bridge.
struct CaseVariant {
    const char* name;
    const char* ferrixHost;  // host name of the utility on the diskette
    const char* sourceHost;  // host name of the source folder
    const char* targetHost;  // host name of the target folder on D
    const char* program;     // ZEL paths as typed
    const char* pattern;
    const char* target;
    const char* shown;       // folder part of the progress lines
};

// Found by GoogleTest through the type's namespace; without it a failure would print the struct as
// raw bytes.
void PrintTo(const CaseVariant& c, std::ostream* os) { *os << c.name; }

class FerrixLetterCase : public Ferrix, public ::testing::WithParamInterface<CaseVariant> {};

TEST_P(FerrixLetterCase, CopiesEveryFileOfTheFolder) {
    const CaseVariant& c = GetParam();
    makeMachine({}, c.ferrixHost);
    std::map<std::string, std::string> want = {
        {"Hello.c", "int main(void) { return 0; }\r\n"},
        {"readme.TXT", textOf(3000)},
        {"DATA.BIN", randomBytes(70000, 1)},
        {"big.txt", textOf(1 << 20)},
    };
    fs::path src = disk / c.sourceHost;
    // Two of the four files lie packed on the diskette, yet all are compared with the unpacked
    // data in want, so one run covers both kinds side by side.
    for (const auto& [name, data] : want)
        spit(src / name, (name == "Hello.c" || name == "big.txt") ? packedOf(data) : data);
    spit(src / "SUB/INNER.TXT", "folders are not copied");
    fs::create_directories(driveD() / c.targetHost);

    Outcome r = ferrix({c.pattern, c.target}, c.program);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string shown = c.shown;
    // In listing order (letter case does not count), each line ending CR LF.
    EXPECT_EQ(r.out, "-" + shown + "big.txt\r\n-" + shown + "DATA.BIN\r\n-" + shown + "Hello.c\r\n-" + shown +
                         "readme.TXT\r\n 4 file(s) transferred.\r\n");
    EXPECT_EQ(r.err, "");
    // The map's keys are host file names, so this also requires the copies to keep the letter case
    // of their sources.
    EXPECT_EQ(filesIn(driveD() / c.targetHost), want);
    // Needs its own check because filesIn passes over folders.
    EXPECT_FALSE(fs::exists(driveD() / c.targetHost / "SUB"));
}

INSTANTIATE_TEST_SUITE_P(
    AnyCase, FerrixLetterCase,
    ::testing::Values(
        CaseVariant{"upper", "FERRIX.EXE", "SRC", "OUT", "A:\\FERRIX.EXE", "A:\\SRC\\*", "D:\\OUT", "A:\\SRC\\"},
        CaseVariant{"lower", "ferrix.exe", "src", "Out", "a:\\FeRRiX.eXe", "A:\\SRC\\*", "d:\\out", "A:\\SRC\\"},
        CaseVariant{"mixed", "Ferrix.Exe", "Src", "out", "A:\\ferrix.exe", "a:/sRc/*", "D:\\OUT\\", "a:\\sRc\\"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ferrix, PackedAndPlainFilesArriveAsTheirOriginals) {
    makeMachine();
    fs::path src = disk / "SRC";
    spit(src / "EMPTY.TXT", "");
    spit(src / "EMPTYPK.TXT", packedOf(""));
    spit(src / "LOOKSLIKE.TXT", "ZELPACK but not packed");          // part of the magic only
    // The explicit length 8 takes the seven letters and the byte 0x1B. The file must be copied as
    // it stands, not treated as packed and refused.
    spit(src / "MAGIC7.TXT", std::string("ZELPACK\x1B", 8) + "xyz");  // all but the last magic byte
    spit(src / "LARGE.DAT", packedOf(textOf(3 << 20)));
    spit(src / "TOOL.EXE", "#!/bin/sh\necho tool\n");
    ::chmod((src / "TOOL.EXE").c_str(), 0755);
    fs::create_directories(driveD() / "OUT");

    Outcome r = ferrix({"A:\\SRC\\*", "D:\\OUT"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, " 6 file(s) transferred.\r\n"));
    fs::path out = driveD() / "OUT";
    EXPECT_EQ(slurp(out / "EMPTY.TXT"), "");
    EXPECT_EQ(slurp(out / "EMPTYPK.TXT"), "");
    EXPECT_EQ(slurp(out / "LOOKSLIKE.TXT"), "ZELPACK but not packed");
    EXPECT_EQ(slurp(out / "MAGIC7.TXT"), std::string("ZELPACK\x1B", 8) + "xyz");
    EXPECT_EQ(slurp(out / "LARGE.DAT"), textOf(3 << 20));
    EXPECT_EQ(slurp(out / "TOOL.EXE"), "#!/bin/sh\necho tool\n");
    EXPECT_TRUE(::access((out / "TOOL.EXE").c_str(), X_OK) == 0) << "a plain program file stays runnable";

    // A second run replaces what the first left.
    spit(src / "EMPTY.TXT", "now with text");
    ASSERT_EQ(ferrix({"A:\\SRC\\*", "D:\\OUT"}).code, 0);
    EXPECT_EQ(slurp(out / "EMPTY.TXT"), "now with text");
}

struct FullCase {
    const char* name;
    bool packed;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class FerrixFullDrive : public Ferrix, public ::testing::WithParamInterface<FullCase> {};

TEST_P(FerrixFullDrive, EndsWithError112AndNoHalfFile) {
    // The large file holds 4 << 20 = 4194304 bytes against a capacity of 3000000. In the packed
    // case it is the unpacked size that cannot fit, however small the file on the diskette is.
    makeMachine({"--fixed", "D=3000000"});
    std::string big = GetParam().packed ? textOf(4 << 20) : randomBytes(4 << 20, 2);
    spit(disk / "SRC/A.TXT", "small, first");
    spit(disk / "SRC/BIG.DAT", GetParam().packed ? packedOf(big) : big);
    spit(disk / "SRC/C.TXT", "never reached");
    fs::create_directories(driveD() / "OUT");

    Outcome r = ferrix({"A:\\SRC\\*", "D:\\OUT"});
    expectErrorLine(r, "0112");
    // The progress line comes before the copy, so BIG.DAT is named although it fails; C.TXT is
    // not, as the run ends at the first error.
    EXPECT_EQ(r.out, "-A:\\SRC\\A.TXT\r\n-A:\\SRC\\BIG.DAT\r\n");
    EXPECT_EQ(filesIn(driveD() / "OUT"), (std::map<std::string, std::string>{{"A.TXT", "small, first"}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FerrixFullDrive,
                         ::testing::Values(FullCase{"plain", false}, FullCase{"packed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ferrix, CopiesNothingFromOutsideTheDiskette) {
    makeMachine();
    spit(tmp.path / "outside/SECRET.TXT", "secret");
    spit(disk / "SRC/OK.TXT", "fine");
    fs::create_symlink(tmp.path / "outside/SECRET.TXT", disk / "SRC/LEAK.TXT");
    fs::create_directory_symlink(tmp.path / "outside", disk / "LINKDIR");
    fs::create_directories(driveD() / "OUT");

    Outcome r = ferrix({"A:\\SRC\\*", "D:\\OUT"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The link that leads out of the diskette is passed over without an error: it gets no progress
    // line and is not counted.
    EXPECT_EQ(r.out, "-A:\\SRC\\OK.TXT\r\n 1 file(s) transferred.\r\n");
    EXPECT_EQ(filesIn(driveD() / "OUT"), (std::map<std::string, std::string>{{"OK.TXT", "fine"}}));

    Outcome viaFolder = ferrix({"A:\\LINKDIR\\*", "D:\\OUT"});
    // A folder reached through such a link is reported as error 3, the same as a folder that does
    // not exist.
    expectErrorLine(viaFolder, "0003");
    EXPECT_EQ(filesIn(driveD() / "OUT").size(), 1u);
}

TEST_F(Ferrix, NeverWritesOutsideItsTargetFolder) {
    makeMachine();
    // Host names that a ZEL path would read as folders or a drive.
    spit(disk / "SRC/A.TXT", "a");
    // On the host the backslash is an ordinary character of one file name; read as a ZEL path, the
    // name would climb from DEEP\OUT to DEEP.
    spit(disk / "SRC/..\\ESCAPE.TXT", "escape");
    fs::create_directories(driveD() / "DEEP/OUT");
    Outcome r = ferrix({"A:\\SRC\\*", "D:\\DEEP\\OUT"});
    // Either result is accepted, passing over the file or ending with error 123; the checks below
    // hold for both.
    if (r.code != 0) expectErrorLine(r, "0123");
    std::vector<fs::path> outside;
    for (const auto& e : fs::recursive_directory_iterator(driveD()))
        if (e.is_regular_file() && e.path().parent_path() != driveD() / "DEEP/OUT") outside.push_back(e.path());
    // The message is built only when the check fails, so outside[0] is not read from an empty
    // vector.
    EXPECT_TRUE(outside.empty()) << outside[0];
    EXPECT_FALSE(fs::exists(driveD() / "DEEP/ESCAPE.TXT"));
}

TEST_F(Ferrix, ReportsEachFailureWithItsSystemMessage) {
    makeMachine();
    spit(disk / "SRC/A.TXT", "a");
    // Also brings D:\OUT into being, so the cases that name it as target fail for the reason under
    // test and not for want of a target.
    spit(driveD() / "OUT/FILE.TXT", "a file, not a folder");
    fs::create_directories(disk / "NOFILES/SUB");
    struct Case {
        std::vector<std::string> args;
        const char* number;
    } cases[] = {
        {{}, "0087"},
        {{"A:\\SRC\\*"}, "0087"},
        {{"A:\\SRC\\*", "D:\\OUT", "extra"}, "0087"},
        {{"A:\\NOPE\\*", "D:\\OUT"}, "0003"},
        {{"A:\\NOFILES\\*", "D:\\OUT"}, "0002"},   // only a folder: no file matches
        {{"A:\\SRC\\*.XYZ", "D:\\OUT"}, "0002"},
        {{"A:\\SRC\\*", "D:\\MISSING"}, "0003"},
        {{"A:\\SRC\\*", "D:\\OUT\\FILE.TXT"}, "0003"},
        {{"A:\\SRC\\*", "a:\\src\\"}, "0087"},      // onto itself
    };
    // Errors 87 stand for a wrong number of arguments or a target that is the source folder, 3 for
    // a source or target folder that is not there, and 2 for a pattern that matches no file.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Outcome r = ferrix(c.args);
        expectErrorLine(r, c.number);
        EXPECT_EQ(r.out, "");
    }
    // Copying the folder onto itself must be refused before the source is opened for writing, or
    // A.TXT could end up empty.
    EXPECT_EQ(slurp(disk / "SRC/A.TXT"), "a");
    // The line is the system message file's own text.
    Outcome missing = ferrix({"A:\\SRC\\*.XYZ", "D:\\OUT"});
    EXPECT_EQ(missing.err, "SYS0002: The system cannot find the file specified.\r\n");
}

TEST_F(Ferrix, DamagedPackedFileIsError23AndLeavesNothing) {
    makeMachine();
    std::string good = packedOf(textOf(200000));
    std::string flipped = good;
    // Exclusive-or with a value other than zero is sure to change the byte, whatever it was.
    flipped[flipped.size() / 2] ^= 0x5A;
    std::string wrongCrc = good;
    wrongCrc[20] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"flipped byte", flipped},
        {"truncated", good.substr(0, good.size() - 10)},
        {"header only", good.substr(0, 16)},
        {"wrong checksum", wrongCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(disk / "SRC");
        // Each case starts with an empty target, so a B.DAT left by one case cannot be blamed on
        // the next.
        fs::remove_all(driveD() / "OUT");
        fs::create_directories(driveD() / "OUT");
        spit(disk / "SRC/A.TXT", "first");
        spit(disk / "SRC/B.DAT", c.bytes);
        Outcome r = ferrix({"A:\\SRC\\*", "D:\\OUT"});
        expectErrorLine(r, "0023");
        // A.TXT comes first in listing order and stays; of the damaged B.DAT not even a partial
        // file may remain.
        EXPECT_EQ(filesIn(driveD() / "OUT"), (std::map<std::string, std::string>{{"A.TXT", "first"}}));
    }
}

// The installer's own way: C:\ferrix.exe started asynchronously by a ZEL
// program with both outputs on one pipe, the lines classified as it reads
// them; and the transcript of the whole run.
TEST_F(Ferrix, ThroughAPipeAsTheInstallerReadsIt) {
    makeMachine();
    fs::copy_file(FERRIX_BIN, machine / "drives/C/FERRIX.EXE");
    fs::copy_file(READER_BIN, machine / "drives/C/READER.EXE");
    spit(disk / "SRC/ONE.TXT", "1");
    spit(disk / "SRC/two.c", packedOf("2"));
    fs::create_directories(driveD() / "OUT");
    fs::path transcript = tmp.path / "t.txt";

    Outcome r = zel({"run", machine.string(), "--headless", "--transcript", transcript.string(), "--",
                     "C:\\READER.EXE", "A:\\SRC\\*", "D:\\OUT"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "progress ONE.TXT\nprogress two.c\nend\neof\nchild 0\n");
    EXPECT_EQ(slurp(driveD() / "OUT/two.c"), "2");

    std::string t = slurp(transcript);
    // The transcript doubles each backslash inside quotes and the C++ literal doubles it again, so
    // four here stand for one in the path.
    std::vector<std::string> want = {
        "READER start \"C:\\\\READER.EXE\" \"A:\\\\SRC\\\\*\" \"D:\\\\OUT\"",
        "READER exec \"C:\\\\ferrix.exe\" \"A:\\\\SRC\\\\* D:\\\\OUT\"",
        "FERRIX start \"C:\\\\ferrix\" \"A:\\\\SRC\\\\*\" \"D:\\\\OUT\"",
        "FERRIX exit 0",
        "READER exit 0",
    };
    size_t at = 0;
    for (const std::string& w : want) {
        // The added newline makes the match reach the line's end. Each search starts where the
        // last match was found, which enforces the order; after a miss the position stays, so the
        // remaining lines are still looked for.
        size_t found = t.find(w + "\n", at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << w << "\n" << t;
        if (found != std::string::npos) at = found;
    }

    // A failing run: the error line is the last thing on the pipe.
    Outcome failed = zel({"run", machine.string(), "--headless", "--", "C:\\READER.EXE", "A:\\SRC\\*",
                          "D:\\NOWHERE"});
    // The reader itself ends with 0 even when its child fails; the child's own code 1 appears in
    // the reader's output.
    ASSERT_EQ(failed.code, 0) << failed.err;
    EXPECT_EQ(failed.out, "error 3\neof\nchild 1\n");
}

}  // namespace
