// The toolkit's sample programs as the diskette set holds them (the build's
// share/samples), each run on a machine as a ZEL program: the window samples
// headless under a short script that waits for the main window and closes
// it, the others with their arguments and their output; and each sample
// with resources doing what its source's header says.
#include "graphics/png.h"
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
    // The screenshot's pixel at x, y (0xRRGGBB, rows from the top).
    static uint32_t pixelOf(const fs::path& shot, int x, int y) {
        zel::gfx::Canvas c;
        std::string error;
        EXPECT_TRUE(zel::gfx::readPng(shot.string(), c, error)) << error;
        return c.width() > x && c.height() > y ? c.at(x, y) & 0xFFFFFF : 0;
    }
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
        {"DIALOG", "Dialog Sample", ""},
        {"MENUS", "Menus", ""},
        {"CLIPBRD", "Clipboard", ""},
        {"HELPDEMO", "Help Demo", ""},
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

// DIALOG: the name typed into the dialog's entry field is the main window's
// title after OK (and what the dialog shows when it opens again); Cancel
// keeps it.
TEST_F(Samples, DialogTakesTheNameTypedIntoItsEntryField) {
    fs::path shot = tmp.path / "dialog.png", after = tmp.path / "titled.png";
    Outcome r = run({"C:\\S\\DIALOG.EXE"},
                    "wait frame 1\n"
                    "menu \"Name...\"\n"
                    "wait dialog 100\n"
                    "expect text dialog 100 101 \"Dialog Sample\"\n"
                    "key A\nkey d\nkey a\n"
                    "screenshot \"" +
                        shot.string() +
                        "\"\n"
                        "key Enter\n"
                        "wait gone dialog 100\n"
                        "screenshot \"" +
                        after.string() +
                        "\"\n"
                        "menu \"Name...\"\n"
                        "wait dialog 100\n"
                        "expect text dialog 100 101 \"Ada\"\n"
                        "key End\nkey Backspace\nkey m\n"
                        "click dialog 100 2\n"
                        "wait gone dialog 100\n"
                        "menu \"Name...\"\n"
                        "wait dialog 100\n"
                        "expect text dialog 100 101 \"Ada\"\n"
                        "key Esc\n"
                        "key Alt+F4\nwait gone frame 1\n");
    std::string t = slurp(tmp.path / "t");
    EXPECT_EQ(r.code, 0) << r.err << t;
    EXPECT_TRUE(contains(t, "DIALOG text dialog 100 101 \"Ada\"\n")) << t;
    EXPECT_TRUE(contains(t, "DIALOG text dialog 100 101 \"Adm\"\n")) << t;
    EXPECT_GT(fs::file_size(shot), 0u);
    EXPECT_GT(fs::file_size(after), 0u);
}

// MENUS: F2 and Shift+F2 step through the colours (the accelerator table),
// as the Colour menu's items do; F3 ends it.
TEST_F(Samples, MenusChangesItsColourByItsAcceleratorsAndMenu) {
    std::vector<fs::path> shots;
    std::string script = "wait frame 1\n";
    for (const char* step : {"", "key F2\n", "key F2\n", "key Shift+F2\n", "menu \"Cyan\"\n"}) {
        shots.push_back(tmp.path / ("menus" + std::to_string(shots.size()) + ".png"));
        script += std::string(step) + "screenshot \"" + shots.back().string() + "\"\n";
    }
    script += "key F3\nwait gone frame 1\n";
    Outcome r = run({"C:\\S\\MENUS.EXE"}, script);
    ASSERT_EQ(r.code, 0) << r.err << slurp(tmp.path / "t");
    // The middle of the screen lies in the client window.
    std::vector<uint32_t> colours;
    for (const fs::path& p : shots) colours.push_back(pixelOf(p, 320, 240));
    EXPECT_EQ(colours[0], 0xFFFFFFu);   // white
    EXPECT_NE(colours[1], colours[0]);  // grey
    EXPECT_EQ(colours[2], 0xFFFF00u);   // yellow
    EXPECT_EQ(colours[3], colours[1]);  // back to grey
    EXPECT_EQ(colours[4], 0x00FFFFu);   // cyan
}

// CLIPBRD: Copy puts its text on the machine's clipboard, where the next
// program finds it; Paste takes what another program put there.
TEST_F(Samples, ClipboardCopiesToAndPastesFromTheMachinesClipboard) {
    Outcome copy = run({"C:\\S\\CLIPBRD.EXE"}, "wait frame 1\nmenu \"Copy\"\nkey Alt+F4\nwait gone frame 1\n");
    ASSERT_EQ(copy.code, 0) << copy.err;
    EXPECT_EQ(slurp(machine / "clipboard.txt"), "Text to copy");

    spit(machine / "clipboard.txt", "Put there by another program");
    fs::path shot = tmp.path / "pasted.png";
    Outcome paste = run({"C:\\S\\CLIPBRD.EXE"}, "wait frame 1\nmenu \"Paste\"\nscreenshot \"" + shot.string() +
                                                    "\"\nmenu \"Copy\"\nkey Alt+F4\nwait gone frame 1\n");
    ASSERT_EQ(paste.code, 0) << paste.err;
    // What it copied back is what it had pasted.
    EXPECT_EQ(slurp(machine / "clipboard.txt"), "Put there by another program");
    EXPECT_GT(fs::file_size(shot), 0u);
}

// HELPDEMO: F1 shows the panel its help table names for the frame, the Help
// menu the library's index; the library is read from the current directory.
TEST_F(Samples, HelpDemoShowsItsHelpPanels) {
    fs::copy_file(fs::path(SAMPLES_DIR) / "HELPDEMO.HLP", drive / "HELPDEMO.HLP");
    fs::path shot = tmp.path / "help.png";
    Outcome r = run({"C:\\S\\HELPDEMO.EXE"},
                    "wait frame 1\n"
                    "key F1\n"
                    "wait frame 32512\n"
                    "screenshot \"" +
                        shot.string() +
                        "\"\n"
                        "key Esc\n"
                        "wait gone frame 32512\n"
                        "menu \"General help\"\n"
                        "wait frame 32512\n"
                        "key Esc\n"
                        "menu \"Help index\"\n"
                        "wait frame 32512\n"
                        "key Esc\n"
                        "key Alt+F4\nwait gone frame 1\n");
    std::string t = slurp(tmp.path / "t");
    EXPECT_EQ(r.code, 0) << r.err << t;
    EXPECT_TRUE(contains(t, "HELPDEMO show frame 32512 \"Help Demo Help\"\nHELPDEMO help 2000\n")) << t;
    EXPECT_TRUE(contains(t, "HELPDEMO help index\n")) << t;
    EXPECT_NE(t.find("help 2000"), t.rfind("help 2000")) << t;  // F1 and General help: the main panel twice
    EXPECT_GT(fs::file_size(shot), 0u);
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
