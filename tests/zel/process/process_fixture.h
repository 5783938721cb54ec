// Shared by the process tests: a temporary machine with the test child
// program on C:\CHILD.EXE, and a helper that runs it the way the installer
// runs its transfer utility (handles 1 and 2 duplicated onto a pipe, an
// asynchronous start, the output read through the pipe, then a wait).
#ifndef TESTS_ZEL_PROCESS_FIXTURE_H
#define TESTS_ZEL_PROCESS_FIXTURE_H

#include "control/handles.h"
#include "test_machine.h"

#include <zel/dos.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zel::test {

// The argument block: program name, a zero, the argument string, two zeros.
inline std::string argBlock(const std::string& name, const std::string& args) {
    std::string b = name;
    b += '\0';
    b += args;
    b += '\0';
    b += '\0';
    return b;
}

struct ChildRun {
    APIRET started = 0;        // DosExecPgm's result
    APIRET waited = 0;         // DosWaitChild's result
    PID pid = 0;
    RESULTCODES result{};      // from DosWaitChild
    std::string output;        // everything read from the pipe
};

class ProcessTest : public ::testing::Test {
protected:
    static constexpr const char* CHILD = "C:\\CHILD.EXE";

    void SetUp() override {
        handles::initStandard();
        std::ifstream in(ZEL_TEST_CHILD, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ASSERT_FALSE(bytes.str().empty()) << "test child not found: " << ZEL_TEST_CHILD;
        machine.write('C', "CHILD.EXE", bytes.str(), 0755);
    }

    // Saves handles 1 and 2, and puts them back.
    struct SavedStandard {
        HFILE out = handles::INVALID, err = handles::INVALID;
        SavedStandard() {
            EXPECT_EQ(DosDupHandle(HF_STDOUT, &out), NO_ERROR);
            EXPECT_EQ(DosDupHandle(HF_STDERR, &err), NO_ERROR);
        }
        void restore() {
            if (out == handles::INVALID) return;
            HFILE one = HF_STDOUT, two = HF_STDERR;
            EXPECT_EQ(DosDupHandle(out, &one), NO_ERROR);
            EXPECT_EQ(DosDupHandle(err, &two), NO_ERROR);
            DosClose(out);
            DosClose(err);
            out = err = handles::INVALID;
        }
        ~SavedStandard() { restore(); }
    };

    // Starts the child with the argument string `args` asynchronously, its
    // handle 1 on the pipe's write end wr (this process's handle 1 is put
    // back); its process id, or 0 when it could not be started.
    PID startWritingTo(HFILE wr, const std::string& args) {
        SavedStandard saved;
        HFILE one = HF_STDOUT;
        EXPECT_EQ(DosDupHandle(wr, &one), NO_ERROR);
        std::string block = argBlock(CHILD, args);
        RESULTCODES rc{};
        APIRET started = DosExecPgm(nullptr, 0, EXEC_ASYNC, block.data(), nullptr, &rc, CHILD);
        EXPECT_EQ(started, NO_ERROR);
        return started == NO_ERROR ? rc.codeTerminate : 0;
    }

    // Starts `program` with the argument string `args` asynchronously,
    // its handles 1 and 2 on a pipe; reads the pipe to its end, then waits.
    ChildRun run(const std::string& args, const char* program = CHILD) {
        ChildRun r;
        HFILE rd = 0, wr = 0;
        EXPECT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
        {
            SavedStandard saved;
            HFILE one = HF_STDOUT, two = HF_STDERR;
            EXPECT_EQ(DosDupHandle(wr, &one), NO_ERROR);
            EXPECT_EQ(DosDupHandle(wr, &two), NO_ERROR);
            std::string block = argBlock(program, args);
            CHAR bad[260] = {};
            RESULTCODES rc{};
            r.started = DosExecPgm(bad, sizeof bad, EXEC_ASYNC, block.data(), nullptr, &rc, program);
            r.pid = rc.codeTerminate;
        }
        DosClose(wr);  // with 1 and 2 restored, the child holds the only writers
        if (r.started == NO_ERROR) {
            char buf[256];
            ULONG got = 0;
            while (DosRead(rd, buf, sizeof buf, &got) == NO_ERROR && got > 0) r.output.append(buf, got);
            PID which = 0;
            r.waited = DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &r.result, &which, r.pid);
            EXPECT_EQ(which, r.pid);
        }
        DosClose(rd);
        return r;
    }

    TestMachine machine;
};

// True once pid is gone or a zombie (killed, not yet collected by init).
inline bool processGone(PID pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

}  // namespace zel::test

#endif
