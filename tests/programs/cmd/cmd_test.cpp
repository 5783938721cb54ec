// The command processor: command files started by DosExecPgm on a temporary
// machine, the processor and SAY.EXE (which tells how it was started) as
// real processes, their output read through a pipe.
#include "control/handles.h"
#include "test_machine.h"

#include <zel/argstring.h>
#include <zel/dos.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using zel::test::TestMachine;

namespace {

std::string FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Started {
    APIRET started = 0;
    ULONG code = 0;
    std::string output;  // handles 1 and 2
    std::string failed;  // DosExecPgm's pObjname after a failure
};

class CommandFile : public ::testing::Test {
protected:
    explicit CommandFile(zel::test::MachineLayout layout = {}) : m(layout) {}
    void SetUp() override {
        zel::handles::initStandard();
        say = FileBytes(SAY_BIN);
        ASSERT_FALSE(say.empty()) << SAY_BIN;
    }
    void PutSay(char drive, const std::string& path) { m.write(drive, path, say, 0755); }

    // Starts `file` as DosExecPgm starts any program, handles 1 and 2 on a
    // pipe; reads the pipe to its end and waits.
    Started Start(const std::string& file, const std::string& args = "") {
        Started r;
        HFILE rd = 0, wr = 0;
        EXPECT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
        HFILE out = 0xFFFFFFFF, err = 0xFFFFFFFF;
        EXPECT_EQ(DosDupHandle(HF_STDOUT, &out), NO_ERROR);
        EXPECT_EQ(DosDupHandle(HF_STDERR, &err), NO_ERROR);
        HFILE one = HF_STDOUT, two = HF_STDERR;
        EXPECT_EQ(DosDupHandle(wr, &one), NO_ERROR);
        EXPECT_EQ(DosDupHandle(wr, &two), NO_ERROR);
        std::string block = file + '\0' + args + '\0' + '\0';
        CHAR failed[260] = {};
        RESULTCODES rc{};
        r.started = DosExecPgm(failed, sizeof failed, EXEC_ASYNC, block.data(), nullptr, &rc, file.c_str());
        r.failed = failed;
        one = HF_STDOUT;
        two = HF_STDERR;
        EXPECT_EQ(DosDupHandle(out, &one), NO_ERROR);
        EXPECT_EQ(DosDupHandle(err, &two), NO_ERROR);
        DosClose(out);
        DosClose(err);
        DosClose(wr);
        if (r.started == NO_ERROR) {
            char buf[512];
            ULONG got = 0;
            while (DosRead(rd, buf, sizeof buf, &got) == NO_ERROR && got > 0) r.output.append(buf, got);
            RESULTCODES res{};
            PID which = 0;
            EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, rc.codeTerminate), NO_ERROR);
            EXPECT_EQ(res.codeTerminate, static_cast<ULONG>(TC_EXIT));
            r.code = res.codeResult;
        }
        DosClose(rd);
        return r;
    }

    TestMachine m;
    std::string say;
};

const std::string NOT_FOUND = "SYS0002: The system cannot find the file specified.\r\n";

TEST_F(CommandFile, RunsItsLinesInTurnUntilExit) {
    PutSay('C', "JOBS/SAY.EXE");
    PutSay('C', "BIN/SAY.EXE");
    m.write('C', "JOBS/RUN.CMD",
            "rem Runs three programs\r\n"
            "REM and a comment in capitals\r\n"
            "\r\n"
            "   \r\n"
            "SAY first  two\tparts \r\n"
            "NOSUCH.EXE arg\r\n"
            "C:\\BIN\\SAY.EXE code=3\r\n"
            "Exit\r\n"
            "SAY never\r\n");
    Started r = Start("C:\\JOBS\\RUN.CMD");
    ASSERT_EQ(r.started, NO_ERROR);
    // The argument string reaches the program as the line has it; an
    // unknown program gets the system's message and the next line runs.
    EXPECT_EQ(r.output, "C:\\JOBS\\SAY.EXE|first  two\tparts \r\n" + NOT_FOUND + "C:\\BIN\\SAY.EXE|code=3\r\n");
    EXPECT_EQ(r.code, 3u);
}

TEST_F(CommandFile, TheExitCodeIsThatOfTheLastProgramLine) {
    PutSay('C', "SAY.EXE");
    struct Case {
        const char* text;
        ULONG code;
    } cases[] = {
        {"SAY code=5\r\n", 5},
        {"SAY code=5\r\nSAY\r\n", 0},
        {"SAY code=5\r\nNOSUCH\r\n", 2},  // not found: its error number
        {"SAY code=6\r\nexit\r\nSAY code=7\r\n", 6},
        {"rem nothing to run\r\n", 0},
        {"SAY code=4", 4},              // no line end at the end
        {"SAY code=8\nSAY code=9\x1A" "SAY code=1\r\n", 9},  // LF only; Ctrl-Z ends the file
    };
    for (const Case& c : cases) {
        m.write('C', "RUN.CMD", c.text);
        Started r = Start("C:\\RUN.CMD");
        ASSERT_EQ(r.started, NO_ERROR) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text << "\n" << r.output;
    }
}

class SearchedCommandFile : public CommandFile {
protected:
    static zel::test::MachineLayout Layout() {
        zel::test::MachineLayout layout;
        layout.diskettes = {{'A', 35, false}};  // an empty drive on PATH is passed over
        return layout;
    }
    SearchedCommandFile() : CommandFile(Layout()) {}
};

TEST_F(SearchedCommandFile, ProgramsAreFoundInTheFilesFolderTheCurrentDirectoryThenPath) {
    m.write('C', "CONFIG.SYS",
            "SET PATH=D:\\OLD\r\n"
            "LIBPATH=D:\\TOOLS\r\n"
            "  set  path = A:\\;C:\\NOWHERE;;D:\\TOOLS\\ \r\n");
    PutSay('D', "OLD/SAY.EXE");  // on a PATH that a later line replaced
    struct Case {
        const char* name;
        std::vector<std::pair<char, const char*>> copies;
        std::string said;
    } cases[] = {
        // Names as the line and the command file's path spell them; the
        // lookup ignores case.
        {"all three", {{'C', "JOBS/SAY.EXE"}, {'C', "SAY.EXE"}, {'D', "TOOLS/SAY.EXE"}}, "C:\\jobs\\say.EXE|hello\r\n"},
        {"current directory and PATH", {{'C', "SAY.EXE"}, {'D', "TOOLS/SAY.EXE"}}, "C:\\say.EXE|hello\r\n"},
        {"PATH only", {{'D', "TOOLS/SAY.EXE"}}, "D:\\TOOLS\\say.EXE|hello\r\n"},
        {"nowhere", {}, NOT_FOUND},
    };
    for (const Case& c : cases) {
        for (const char* p : {"JOBS/SAY.EXE", "SAY.EXE"}) ::unlink(m.host('C', p).c_str());
        ::unlink(m.host('D', "TOOLS/SAY.EXE").c_str());
        for (const auto& [drive, path] : c.copies) PutSay(drive, path);
        m.write('C', "JOBS/RUN.CMD", "say hello\r\n");
        Started r = Start("c:\\jobs\\run.cmd");
        ASSERT_EQ(r.started, NO_ERROR) << c.name;
        EXPECT_EQ(r.output, c.said) << c.name;
    }
}

TEST_F(CommandFile, DosExecPgmStartsTheMachinesProcessorOrTheFallback) {
    m.write('C', "JOBS/RUN.CMD", "rem nothing\r\n");
    struct Case {
        const char* name;
        bool onDrive;
        bool fallback;
        APIRET started;
        const char* line;  // the processor's start in the transcript, or what pObjname names
    } cases[] = {
        {"on the boot drive", true, false, NO_ERROR,
         "CMD start \"C:\\\\ZEL\\\\CMD.EXE\" \"C:\\\\JOBS\\\\RUN.CMD\" \"a\" \"b\""},
        {"the fallback", false, true, NO_ERROR, "CMD start \"CMD.EXE\" \"C:\\\\JOBS\\\\RUN.CMD\" \"a\" \"b\""},
        {"none", false, false, ERROR_FILE_NOT_FOUND, "C:\\ZEL\\CMD.EXE"},
    };
    const char* fallback = std::getenv("ZEL_COMMAND_PROCESSOR");
    ASSERT_NE(fallback, nullptr) << "the test machine names the build's processor";
    const std::string processor = fallback;
    for (const Case& c : cases) {
        if (c.onDrive) m.write('C', "ZEL/CMD.EXE", FileBytes(CMD_BIN), 0755);
        else ::unlink(m.host('C', "ZEL/CMD.EXE").c_str());
        if (c.fallback) ::setenv("ZEL_COMMAND_PROCESSOR", processor.c_str(), 1);
        else ::unsetenv("ZEL_COMMAND_PROCESSOR");
        m.clearTranscript();
        Started r = Start("C:\\JOBS\\RUN.CMD", "a b");
        EXPECT_EQ(r.started, c.started) << c.name;
        if (c.started != NO_ERROR) {
            EXPECT_EQ(r.failed, c.line) << c.name;
            continue;
        }
        std::vector<std::string> t = m.transcript();
        bool seen = false;
        for (const std::string& l : t) seen = seen || l == c.line;
        EXPECT_TRUE(seen) << c.name;
    }
    ::setenv("ZEL_COMMAND_PROCESSOR", processor.c_str(), 1);
    Started missing = Start("C:\\JOBS\\NONE.CMD");
    EXPECT_EQ(missing.started, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing.failed, "C:\\JOBS\\NONE.CMD");
}

// The argument string of this process: no DosExecPgm started it, so it is
// its host arguments joined, whatever a stray variable says.
TEST(ArgString, AStrayValueIsNotTakenAndASmallBufferIsRefused) {
    ::setenv("ZEL_ARGSTRING", "not mine", 1);
    ULONG length = 0;
    char none[1];
    EXPECT_EQ(ZelQueryArgString(none, 0, &length), static_cast<APIRET>(ERROR_BUFFER_OVERFLOW));
    std::vector<char> buf(length + 1);
    ASSERT_EQ(ZelQueryArgString(buf.data(), static_cast<ULONG>(buf.size()), &length), NO_ERROR);
    EXPECT_NE(std::string(buf.data(), length), "not mine");
    EXPECT_EQ(buf[length], '\0');
    ::unsetenv("ZEL_ARGSTRING");
}

}  // namespace
