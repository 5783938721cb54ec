// The toolkit's sample programs as the diskette set holds them (the build's
// share/samples), each run on a machine as a ZEL program: the window samples
// headless under a short script that waits for the main window and closes
// it, the others with their arguments and their output.
#include "run_helpers.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class Samples : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path drive = machine / "drives" / "C";

    void SetUp() override {
        Outcome made = runProgram({ZEL_BIN, "new", machine.string()});
        ASSERT_EQ(made.code, 0) << made.err;
        fs::create_directories(drive / "S");
        for (auto& e : fs::directory_iterator(SAMPLES_DIR))
            fs::copy_file(e.path(), drive / "S" / e.path().filename());
    }
    // One run; a run that hangs fails instead of holding up the suite.
    Outcome run(const std::vector<std::string>& program, const std::string& script = "") {
        std::vector<std::string> argv = {"/usr/bin/timeout", "-k", "5", "60", ZEL_BIN, "run", machine.string()};
        if (!script.empty()) {
            spit(tmp.path / "s", script);
            argv.insert(argv.end(), {"--headless", "--script", (tmp.path / "s").string(), "--transcript",
                                     (tmp.path / "t").string()});
        }
        argv.push_back("--");
        argv.insert(argv.end(), program.begin(), program.end());
        return runProgram(argv);
    }
};

struct WindowSample {
    const char* name;
    const char* title;
    const char* action;  // script lines between the window's showing and its closing
};

TEST_F(Samples, EveryWindowSampleShowsItsWindowAndEndsWhenItIsClosed) {
    const WindowSample table[] = {
        {"HELLO", "Hello", ""},
        {"CLOCK", "Clock", ""},
        {"FONTS", "Font Metrics", ""},
        {"PAINT", "Paint", "click frame 1 32776\n"},
        {"THREADS", "Threads", "click frame 1 32776\n"},
    };
    for (const WindowSample& s : table) {
        SCOPED_TRACE(s.name);
        fs::remove(tmp.path / "t");
        fs::path shot = tmp.path / (std::string(s.name) + ".png");
        std::string script = std::string("wait frame 1\n") + s.action + "screenshot \"" + shot.string() +
                             "\"\nkey Alt+F4\nwait gone frame 1\n";
        Outcome r = run({std::string("C:\\S\\") + s.name + ".EXE"}, script);
        std::string t = slurp(tmp.path / "t");
        EXPECT_EQ(r.code, 0) << r.err << t;
        EXPECT_TRUE(contains(t, std::string(s.name) + " show frame 1 \"" + s.title + "\"\n")) << t;
        EXPECT_TRUE(contains(t, std::string(s.name) + " exit 0")) << t;
        EXPECT_GT(fs::file_size(shot), 0u);
    }
}

TEST_F(Samples, FilesSumsATreeAndPipesNumbersTheLinesOfAChild) {
    fs::create_directories(drive / "S/DATA/SUB");
    spit(drive / "S/DATA/A.DAT", std::string(100, 'a'));
    spit(drive / "S/DATA/SUB/B.DAT", std::string(20, 'b'));
    spit(drive / "S/DATA/SUB/C.DAT", std::string(3, 'c'));

    Outcome files = run({"C:\\S\\FILES.EXE", "C:\\S\\DATA"});
    ASSERT_EQ(files.code, 0) << files.err;
    std::vector<std::string> out = lines(files.out);
    ASSERT_EQ(out.size(), 3u) << files.out;
    // The deepest folder first (each is listed once its walk is done), with
    // its own files; the total counts the whole tree.
    EXPECT_TRUE(contains(out[0], "  C:\\S\\DATA\\SUB")) << out[0];
    EXPECT_TRUE(contains(out[0], "    2 files        23 bytes")) << out[0];
    EXPECT_TRUE(contains(out[1], "C:\\S\\DATA ")) << out[1];
    EXPECT_TRUE(contains(out[1], "    1 files       100 bytes")) << out[1];
    EXPECT_EQ(out[2], "3 files, 123 bytes");

    Outcome pipes = run({"C:\\S\\PIPES.EXE", "C:\\S\\FILES.EXE", "C:\\S\\DATA"});
    ASSERT_EQ(pipes.code, 0) << pipes.err;
    std::vector<std::string> numbered = lines(pipes.out);
    ASSERT_EQ(numbered.size(), 4u) << pipes.out;
    EXPECT_EQ(numbered[0].substr(0, 6), "   1: ");
    EXPECT_EQ(numbered[2], "   3: 3 files, 123 bytes");
    EXPECT_EQ(numbered[3], "   4: ");  // the child's output ended with its last line

    Outcome missing = run({"C:\\S\\PIPES.EXE", "C:\\S\\NONE.EXE"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(contains(missing.out, "PIPES: C:\\S\\NONE.EXE cannot be started (error 2)")) << missing.out;
}

}  // namespace
