// Mistakes a person makes with `zel`, and runs that nobody could drive: what
// zel says (on standard error, nothing on standard output) and its exit
// code. Every run has a time limit, so a run that would wait forever fails
// here instead of hanging the suite.
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace e2e;

namespace {

constexpr int LIMIT_SECONDS = 60;

// runProgram with the time limit: the whole process group is killed at the
// limit, and timedOut says so.
struct Timed {
    Outcome outcome;
    bool timedOut = false;
};

Timed runWithin(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                const std::string& cwd = "") {
    Timed t;
    t.outcome = runProgram(argv, cwd, extraEnv, LIMIT_SECONDS);
    t.timedOut = t.outcome.timedOut;
    return t;
}

std::string shown(const std::vector<std::string>& args) {
    std::string s = "zel";
    for (const std::string& a : args) s += " " + a;
    return s;
}

// The lines of a text that are ours ("zel ...", "CASTOR32: ..."): not the
// host libraries' own complaints (sound, Wayland) that a program opening a
// window may print, nor the sanitizer build's report.
std::vector<std::string> ourLines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines(text))
        if (l.rfind("zel", 0) == 0 || l.rfind("CASTOR32", 0) == 0) out.push_back(l);
    return out;
}

class ZelUsage : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    // A private runtime folder, so that the display cases differ only in what they name.
    fs::path runtime = tmp.path / "runtime";

    void SetUp() override {
        ASSERT_EQ(runProgram({ZEL_BIN, "new", machine.string()}).code, 0);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        // The installer on drive C: (enough to show that it would open
        // windows), and a script that takes it from its about box to its end.
        fs::copy_file(CASTOR32_BIN, machine / "drives/C/CASTOR32.EXE");
        spit(tmp.path / "quit.script",
             "wait dialog 101\nkey Enter\nwait frame 1\nmenu 230\nwait msgbox 600\nanswer Yes\n");
    }
    Timed zel(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
        std::vector<std::string> argv{ZEL_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
        return runWithin(argv, env);
    }
};

// Command lines that are wrong: one line naming the mistake, prefixed by
// the subcommand, a line on where the usage is, nothing on standard output,
// and code 2.
TEST_F(ZelUsage, AWrongCommandLineIsNamedOnOneLineWithCode2) {
    const std::string m = machine.string();
    struct Case {
        std::vector<std::string> args;
        std::string says;  // the first line of standard error, exactly
        std::string help;  // the second: "" for none
    } cases[] = {
        {{}, "zel: a command is required", "zel"},
        {{"insrt", m, "A:", "D"}, "zel: unknown command 'insrt'; did you mean 'insert'?", ""},
        {{"isnert"}, "zel: unknown command 'isnert'; did you mean 'insert'?", ""},
        {{"dsks"}, "zel: unknown command 'dsks'; did you mean 'disks'?", ""},
        {{"frobnicate"}, "zel: unknown command 'frobnicate'", "zel"},
        {{"--verbose", "new", m}, "zel: unknown option '--verbose'", "zel"},
        {{"new", m, "--fixd", "D"}, "zel new: unexpected argument '--fixd'", "zel new"},
        {{"new", m, "extra"}, "zel new: unexpected argument 'extra'", "zel new"},
        {{"new"}, "zel new: missing argument MACHINE", "zel new"},
        {{"new", m, "--fixed"}, "zel new: --fixed needs a value: X[=FREEBYTES]", "zel new"},
        {{"new", m, "--version"}, "zel new: --version needs a value: 10 or 20", "zel new"},
        {{"set", m, "--screen"}, "zel set: --screen needs a value", "zel set"},
        {{"set", m, "--version", "twenty"}, "zel set: invalid value 'twenty' for --version", "zel set"},
        {{"disks", "--format", "3M", "media", "out"},
         "zel disks: --format takes 1.44M or 1.2M, not '3M'",
         "zel disks"},
        {{"disks", "--scale", "0", "media", "out"}, "zel disks: --scale takes 1 to 64, not '0'", "zel disks"},
        {{"demo", (tmp.path / "d").string(), "--version", "11"},
         "zel demo: --version takes 10 or 20, not '11'",
         "zel demo"},
        {{"insert", m, "A:"}, "zel insert: missing argument DISKETTE", "zel insert"},
        // Values the parser lets through but that name nothing possible.
        {{"new", (tmp.path / "d").string(), "--version", "30"}, "zel new: --version takes 10 or 20, not '30'",
         "zel new"},
        {{"new", (tmp.path / "d").string(), "--fixed", "C", "--fixed", "C"}, "zel new: drive C is given twice",
         "zel new"},
        {{"set", m}, "zel set: nothing to change: give --version 10|20 (or --decimal C, --screen WxH)", "zel set"},
        {{"insert", m, "AB", "."}, "zel insert: \"AB\" is not a drive (A: to Z:)", "zel insert"},
        {{"disks", "--level", "30", "media", "out"}, "zel disks: --level must be 1 to 22", "zel disks"},
        {{"run", m}, "zel run: missing argument PROGRAM", "zel run"},
        {{"run", m, "--transcript-times", "--", "C:\\CASTOR32.EXE"},
         "zel run: --transcript-times requires --transcript",
         "zel run"},
        {{"run", m, "--scrpt", "s", "--", "C:\\CASTOR32.EXE"},
         "zel run: unexpected argument '--scrpt'",
         "zel run"},
    };
    for (const Case& c : cases) {
        Timed t = zel(c.args);
        ASSERT_FALSE(t.timedOut) << shown(c.args) << " did not end";
        std::vector<std::string> err = lines(t.outcome.err);
        EXPECT_EQ(t.outcome.code, 2) << shown(c.args) << "\n" << t.outcome.err;
        ASSERT_FALSE(err.empty()) << shown(c.args);
        EXPECT_EQ(err[0], c.says) << shown(c.args);
        if (c.help.empty()) {
            EXPECT_EQ(err.size(), 1u) << shown(c.args) << "\n" << t.outcome.err;
        } else {
            ASSERT_EQ(err.size(), 2u) << shown(c.args) << "\n" << t.outcome.err;
            EXPECT_EQ(err[1], "Try '" + c.help + " --help' for its usage.") << shown(c.args);
        }
        EXPECT_EQ(t.outcome.out, "") << shown(c.args);
    }
    EXPECT_FALSE(fs::exists(tmp.path / "d"));
}

// A program with windows that nobody could see or drive ends at once with
// 126 and says why, whatever the reason: headless without a script, no
// display, a display that cannot be reached.
TEST_F(ZelUsage, AWindowNobodyCouldSeeOrDriveEndsTheRunAt126) {
    const std::string m = machine.string();
    const std::string program = "C:\\CASTOR32.EXE";
    const std::vector<std::string> noDisplay{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string says;
    } cases[] = {
        {"headless, no script",
         {"run", m, "--headless", "--", program},
         {"DISPLAY=:0"},
         "headless with no script"},
        {"no display", {"run", m, "--", program}, noDisplay, "there is no display"},
        {"a dead X display",
         {"run", m, "--", program},
         {"DISPLAY=:97", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         "no display can be reached (DISPLAY=:97"},
        {"a Wayland display without its runtime folder",
         {"run", m, "--", program},
         {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=/nonexistent"},
         "no display can be reached (WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=/nonexistent)"},
    };
    for (const Case& c : cases) {
        auto before = std::chrono::steady_clock::now();
        Timed t = zel(c.args, c.env);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        ASSERT_FALSE(t.timedOut) << c.what << ": the run waited for input that never comes";
        EXPECT_EQ(t.outcome.code, 126) << c.what << "\n" << t.outcome.err;
        std::vector<std::string> err = ourLines(t.outcome.err);
        ASSERT_EQ(err.size(), 1u) << c.what << "\n" << t.outcome.err;
        EXPECT_EQ(err[0].rfind("CASTOR32: ", 0), 0u) << c.what << ": " << err[0];
        EXPECT_TRUE(contains(err[0], c.says)) << c.what << ": " << err[0];
        EXPECT_TRUE(contains(err[0], "--script")) << c.what << ": the message names the fix: " << err[0];
        EXPECT_EQ(t.outcome.out, "") << c.what;
        // Before any window could be shown, let alone waited on: far below
        // the robot's default wait, on a loaded machine too.
        EXPECT_LT(seconds, 10) << c.what;
    }
}

// With a script, a display that cannot be opened is no reason to stop: the
// run goes on headless, says so in one line, and the script drives it to
// its end.
TEST_F(ZelUsage, WithAScriptADisplayThatCannotBeOpenedFallsBackToHeadless) {
    fs::path transcript = tmp.path / "t.txt";
    std::vector<std::string> disks = disksArguments({MEDIA_DIR, (tmp.path / "set").string()});
    disks.insert(disks.begin(), ZEL_BIN);
    ASSERT_EQ(runProgram(disks).code, 0);
    ASSERT_EQ(runProgram({ZEL_BIN, "insert", machine.string(), "A:", (tmp.path / "set/DISK1").string()}).code, 0);
    for (std::vector<std::string> env :
         {std::vector<std::string>{"DISPLAY=:97", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
          {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=/nonexistent"}}) {
        fs::remove(transcript);
        Timed t = zel({"run", machine.string(), "--script", (tmp.path / "quit.script").string(), "--transcript",
                       transcript.string(), "--", "A:\\CASTOR32.EXE"},
                      env);
        ASSERT_FALSE(t.timedOut) << env[0];
        EXPECT_EQ(t.outcome.code, 0) << env[0] << "\n" << t.outcome.err;
        std::vector<std::string> err = ourLines(t.outcome.err);
        ASSERT_EQ(err.size(), 1u) << t.outcome.err;
        const std::string ends = "; running headless under the script";
        EXPECT_EQ(err[0].rfind("CASTOR32: cannot open a window: ", 0), 0u) << err[0];
        EXPECT_TRUE(err[0].size() > ends.size() &&
                    err[0].compare(err[0].size() - ends.size(), ends.size(), ends) == 0)
            << err[0];
        std::string events = slurp(transcript);
        EXPECT_TRUE(contains(events, "CASTOR32 answer msgbox 600 YES\n")) << events;
        EXPECT_TRUE(contains(events, "CASTOR32 exit 0\n")) << events;
    }
}

TEST_F(ZelUsage, VersionAndHelpAnswerOnStandardOutput) {
    Timed v = zel({"--version"});
    EXPECT_EQ(v.outcome.code, 0);
    const std::string& version = v.outcome.out;
    EXPECT_EQ(version.rfind("zel ", 0), 0u) << version;
    EXPECT_EQ(version.find_first_not_of("0123456789.", 4), version.size() - 1) << version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_EQ(version.back(), '\n');
    EXPECT_EQ(v.outcome.err, "");

    // One short line per subcommand, and every exit code.
    Timed h = zel({"--help"});
    EXPECT_EQ(h.outcome.code, 0);
    EXPECT_EQ(h.outcome.err, "");
    const std::string& out = h.outcome.out;
    for (const char* sub : {"new", "set", "label", "insert", "eject", "run", "desktop", "demo", "pack", "unpack",
                            "disks", "helpc"}) {
        size_t at = out.find(std::string("\n  ") + sub + " ");
        ASSERT_NE(at, std::string::npos) << sub << "\n" << out;
        std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
        EXPECT_LE(line.size(), 90u) << line;
        size_t text = line.find_first_not_of(' ', 2 + std::strlen(sub));
        EXPECT_TRUE(text != std::string::npos && text > 2 + std::strlen(sub)) << "no text: " << line;
    }
    for (const char* code :
         {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  125 ", "\n  126 ", "\n  127 ", "\n  128+N "})
        EXPECT_TRUE(contains(out, code)) << code << "\n" << out;
    EXPECT_EQ(zel({"-h"}).outcome.out, out);
    // The details stay with the subcommand.
    Timed run = zel({"run", "--help"});
    EXPECT_EQ(run.outcome.code, 0);
    EXPECT_TRUE(contains(run.outcome.out, "Usage: zel run")) << run.outcome.out;
    EXPECT_TRUE(contains(run.outcome.out, "--transcript-times")) << run.outcome.out;
    EXPECT_EQ(zel({"help", "run"}).outcome.out, run.outcome.out);
    EXPECT_EQ(zel({"help"}).outcome.out, out);
}

}  // namespace
