// The sample program driven headless by scripts through `zel run`, checked
// by its transcript and exit code.
#include "test_machine.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Each test puts the sample program on a fresh test machine, runs it headless in a child process
// under a script, and judges it by the exit code and the transcript it leaves. runSample does the
// whole trip and returns both in a RunResult; expectInOrder then looks for the wanted lines in the
// transcript. The tests share no state, and because runSample waits for the child to end, they can
// read the transcript and the machine's files afterwards. The code stays -1 when the process did
// not exit by itself.
struct RunResult {
    int code = -1;
    std::vector<std::string> lines;
};

// Runs the sample on the machine under the script; at most 60 seconds.
RunResult runSample(zel::test::TestMachine& m, const std::string& script) {
    std::ifstream bin(ZEL_SAMPLE_BIN, std::ios::binary);
    std::stringstream bytes;
    bytes << bin.rdbuf();
    m.write('C', "SAMPLE.EXE", bytes.str(), 0755);
    std::string scriptPath = m.folder() + "/script.txt";
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the child can read it.
    std::ofstream(scriptPath) << script;
    std::string transcript = m.folder() + "/run.txt";
    // Without this, a run that writes no transcript would be judged by one left from an earlier
    // run on the same machine.
    std::remove(transcript.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        execl(ZEL_TOOL_BIN, "zel", "run", m.folder().c_str(), "--headless", "--script", scriptPath.c_str(),
              "--transcript", transcript.c_str(), "--", "C:\\SAMPLE.EXE", static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit skips the exit handlers and stream buffers copied
        // from the test process, and 127 then shows up as the run's code.
        _exit(127);
    }
    RunResult r;
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, waitpid returns 0 while the child still runs, so this polls every 20 ms and
    // can enforce the time limit.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // Reaps the killed child and fills in the status: a death by signal, which becomes
            // code -1 below. ADD_FAILURE does not return, so the transcript up to that point is
            // still collected.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the run did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(transcript);
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
}

// The expected lines appear in this order (others may come between).
void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    // Counts the wanted lines found so far. For want {A, B} and lines A, X, B it goes 1, 1, 2. One
    // transcript line satisfies at most one wanted line, so a line listed twice must also occur
    // twice.
    size_t i = 0;
    for (const std::string& l : lines)
        if (i < want.size() && l == want[i]) ++i;
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    // When lines run short, i is the index of the first wanted line that did not turn up after its
    // predecessors.
    EXPECT_EQ(i, want.size()) << "missing: " << (i < want.size() ? want[i] : "") << "\ntranscript:\n" << all;
}

TEST(SampleE2E, MenusDialogListAndMessageBoxes) {
    zel::test::TestMachine m;
    RunResult r = runSample(m, R"(# the whole sample, by mouse and keys
wait frame 1
expect disabled menu 210
expect enabled frame 1 button 0
click frame 1 button 0
expect checked frame 1 button 0
expect enabled menu 210
expect text frame 1 0 "Pick what you like:"
menu 210
wait dialog 100
expect text dialog 100 110 "C"
select dialog 100 110 "D"
click dialog 100 130
wait gone dialog 100
wait text frame 1 10 "Drive D chosen"
menu "Settings..."
wait dialog 100
key Esc
wait gone dialog 100
expect text frame 1 10 "Drive D chosen"
menu 220
answer No
expect text frame 1 10 "No"
key F3
answer No
dblclick frame 1 button 1
expect unchecked frame 1 button 1
key Tab
key Space
expect checked frame 1 button 1
key Alt+F4
answer Yes
# Pears is checked: the exit routine's box, while the process ends
wait msgbox 700
answer OK
)");
    EXPECT_EQ(r.code, 0);
    // The hexadecimal values are the style flags the sample passes to WinMessageBox, so changing
    // flags there changes these lines. The box "Really quit?" is listed twice because F3 is
    // answered No, which keeps the program running, and Alt+F4 is answered Yes.
    expectInOrder(r.lines, {
                               "SAMPLE show frame 1 \"Sample Program\"",
                               "SAMPLE show dialog 100 \"Sample Settings\"",
                               "SAMPLE text dialog 100 110 \"D\"",
                               "SAMPLE text frame 1 10 \"Drive D chosen\"",
                               "SAMPLE hide dialog 100",
                               "SAMPLE show dialog 100 \"Sample Settings\"",
                               "SAMPLE hide dialog 100",
                               "SAMPLE msgbox 5 0x4014 \"Sample Program\" \"Do you like this sample?\"",
                               "SAMPLE answer msgbox 5 NO",
                               "SAMPLE text frame 1 10 \"No\"",
                               "SAMPLE msgbox 600 0x4014 \"Sample Program\" \"Really quit?\"",
                               "SAMPLE answer msgbox 600 NO",
                               "SAMPLE msgbox 600 0x4014 \"Sample Program\" \"Really quit?\"",
                               "SAMPLE answer msgbox 600 YES",
                               "SAMPLE msgbox 700 0x4030 \"Sample Program\" \"Enjoy your pears.\"",
                               "SAMPLE answer msgbox 700 OK",
                               "SAMPLE exit 0",
                           });
}

TEST(SampleE2E, KeyboardMenuAndAboutBox) {
    zel::test::TestMachine m;
    // Right moves from Options to Help, the first Enter opens it and the second picks About. Alt+o
    // and x use the letters marked with ~ in the menu texts. Pears stays unchecked, so no box 700
    // holds up the end.
    RunResult r = runSample(m, R"(wait frame 1
key F10
key Right
key Enter
key Enter
wait msgbox 1
answer OK
key Alt+o
key x
answer Yes
)");
    EXPECT_EQ(r.code, 0);
    expectInOrder(r.lines, {"SAMPLE alarm WA_NOTE",
                            "SAMPLE msgbox 1 0x4030 \"Sample Program\" \"A sample program of the platform layer.\"",
                            "SAMPLE answer msgbox 1 OK", "SAMPLE answer msgbox 600 YES"});
}

// Every wait returns once the program is idle again: the line written right
// after the one waited for is there for the next expect, though the program
// paused between the two.
TEST(SampleE2E, WaitsReturnOnceTheProgramIsIdleAgain) {
    zel::test::TestMachine m;
    // Menu item 240 starts a worker that sleeps 100 ms; the sample then pauses 50 ms between its
    // two lines. If the wait returned within that pause, the expect for the second line would fail
    // and the run would end with code 3.
    RunResult r = runSample(m, R"(wait frame 1
click frame 1 button 0
wait checked frame 1 button 0
expect enabled menu 240
menu 240
wait text frame 1 10 "First line"
expect text frame 1 11 "Second line"
key F3
answer Yes
)");
    EXPECT_EQ(r.code, 0);
    expectInOrder(r.lines, {"SAMPLE text frame 1 10 \"First line\"", "SAMPLE text frame 1 11 \"Second line\"",
                            "SAMPLE exit 0"});
}

TEST(SampleE2E, ScriptFailuresEndTheProgramWithCode3) {
    // Pairs a script with the message it must end in. The number after "script:" is the script
    // line that failed, counted from 1: in "wait frame 1\nmenu 210\n" the menu command gives 2.
    struct Case {
        const char* script;
        const char* line;
    } cases[] = {
        {"wait frame 1\nmenu 210\n", "SAMPLE script: 2: menu item 210 is disabled"},
        {"wait frame 1\nwait dialog 100 0.2\n", "SAMPLE script: 2: timed out waiting for dialog 100"},
        {"wait frame 1\nexpect checked frame 1 button 0\n", "SAMPLE script: 2: frame 1 button 0 is unchecked"},
        {"wait frame 1\nwait checked frame 1 button 0 0.1\n",
         "SAMPLE script: 2: timed out waiting for frame 1 button 0 to be checked"},
        {"wait frame 1\nfly away\n", "SAMPLE script: 2: unknown command 'fly'"},
        {"wait frame 1\nmenu 220\nclick frame 1 button 0\n", "SAMPLE script: 3: frame 1 button 0 is disabled"},
        {"wait frame 1\neject C:\n", "SAMPLE script: 2: C: is not a diskette drive"},
        {"wait frame 1\nexpect disabled frame 1 button 0\n", "SAMPLE script: 2: frame 1 button 0 is enabled"},
        // a failure while the process already ends (in its exit routine's box)
        {"wait frame 1\nclick frame 1 button 1\nkey Alt+F4\nanswer Yes\nwait msgbox 700\nanswer Yes\n",
         "SAMPLE script: 6: msgbox 700 has no Yes button"},
        {"wait frame 1\nkey Hyper\n", "SAMPLE script: 2: unknown key 'Hyper'"},
        {"wait frame 1\nanswer OK\n", "SAMPLE script: 2: no message box is shown"},
        {"wait frame 1\nexpect text frame 1 0 \"Other\"\n",
         "SAMPLE script: 2: the text of frame 1 0 is \"Pick what you like:\", not \"Other\""},
        // numbers that would wrap or never end
        {"wait frame 65537\n", "SAMPLE script: 1: a window id must be 0 to 65535, not 65537"},
        {"wait frame 1\nclick frame 1 button 65536\n",
         "SAMPLE script: 2: a control id must be 0 to 65535, not 65536"},
        {"wait frame 1\nmenu -1\n", "SAMPLE script: 2: a menu item id must be 0 to 65535, not -1"},
        {"wait frame 1 inf\n", "SAMPLE script: 1: expected seconds (0 to 86400), found 'inf'"},
        {"wait frame 1 nan\n", "SAMPLE script: 1: expected seconds (0 to 86400), found 'nan'"},
        {"wait frame 1 1e300\n", "SAMPLE script: 1: expected seconds (0 to 86400), found '1e300'"},
    };
    for (const Case& c : cases) {
        // A machine for each case, so no transcript or file carries over to the next.
        zel::test::TestMachine m;
        RunResult r = runSample(m, c.script);
        EXPECT_EQ(r.code, 3) << c.script;
        expectInOrder(r.lines, {c.line});
    }
}

TEST(SampleE2E, InsertAndEjectChangeTheMachinesDiskette) {
    struct Case {
        const char* command;
        bool inserted;  // drive A holds disks/two afterwards
    } cases[] = {
        {"insert A: disks/two", true},  // relative to the machine's folder
        {"eject A:", false},
    };
    for (const Case& c : cases) {
        zel::test::TestMachine m;
        std::string two = m.newDiskette("two", "TWO");
        // Ejecting needs a diskette in the drive first, while the insert case starts without one
        // to show that the command put it there.
        if (!c.inserted) m.insert('A', two);
        // The script quits through the confirmation box, so the run ends with code 0.
        RunResult r = runSample(m, std::string("wait frame 1\n") + c.command + "\nkey Alt+F4\nanswer Yes\n");
        EXPECT_EQ(r.code, 0) << c.command;
        std::ifstream ini(m.folder() + "/machine.ini");
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::string all((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
        // Compares presence with expectation, so the eject case passes only if the diskette's
        // entry is absent from the file.
        EXPECT_EQ(all.find("diskette = " + two) != std::string::npos, c.inserted) << c.command << "\n" << all;
    }
}

}  // namespace
