// Pipes and child processes of the older generation (older.h): DosMakePipe
// and DosCwait against DosCreatePipe and DosWaitChild, with the process
// tests' child program (tests/zel/process/child.cpp) on C:\CHILD.EXE.
#include "process_fixture.h"

#include <zel/older.h>

#include <string>

namespace zel::test {
namespace {

class OlderProcess : public ProcessTest {
protected:
    // Starts the child asynchronously with handles 1 and 2 on the write end
    // of an older pipe; returns its process id (0 when it did not start).
    PID start(const std::string& args, HFILE16& rd) {
        HFILE16 wr = 0;
        EXPECT_EQ(DosMakePipe(&rd, &wr, 0), NO_ERROR);
        RESULTCODES rc{};
        {
            SavedStandard saved;
            HFILE one = HF_STDOUT, two = HF_STDERR;
            EXPECT_EQ(DosDupHandle(wr, &one), NO_ERROR);
            EXPECT_EQ(DosDupHandle(wr, &two), NO_ERROR);
            std::string block = argBlock(CHILD, args);
            EXPECT_EQ(DosExecPgm(nullptr, 0, EXEC_ASYNC, block.data(), nullptr, &rc, CHILD), NO_ERROR);
        }
        EXPECT_EQ(DosClose(wr), NO_ERROR);  // the child holds the only writers now
        return rc.codeTerminate;
    }

    static std::string readAll(HFILE16 rd) {
        std::string out;
        char buf[256];
        ULONG got = 0;
        while (DosRead(rd, buf, sizeof buf, &got) == NO_ERROR && got > 0) out.append(buf, got);
        return out;
    }
};

TEST_F(OlderProcess, PipeHandlesWorkWithTheOtherCalls) {
    HFILE16 rd = 0, wr = 0;
    ASSERT_EQ(DosMakePipe(&rd, &wr, 0), NO_ERROR);
    EXPECT_GE(rd, 3u);
    EXPECT_GE(wr, 3u);
    EXPECT_NE(rd, wr);
    ULONG done = 0;
    ASSERT_EQ(DosWrite(wr, "ping", 4, &done), NO_ERROR);
    EXPECT_EQ(done, 4u);
    // A duplicate of the write end writes into the same pipe.
    HFILE dup = 0xFFFFFFFFu;
    ASSERT_EQ(DosDupHandle(wr, &dup), NO_ERROR);
    ASSERT_EQ(DosWrite(dup, "pong", 4, &done), NO_ERROR);
    EXPECT_EQ(DosClose(dup), NO_ERROR);
    EXPECT_EQ(DosClose(wr), NO_ERROR);
    EXPECT_EQ(readAll(rd), "pingpong");
    EXPECT_EQ(DosClose(rd), NO_ERROR);
    // A size is a hint, as for DosCreatePipe.
    ASSERT_EQ(DosMakePipe(&rd, &wr, 0xFFFF), NO_ERROR);
    EXPECT_EQ(DosClose(rd), NO_ERROR);
    EXPECT_EQ(DosClose(wr), NO_ERROR);
    EXPECT_EQ(DosMakePipe(nullptr, &wr, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosMakePipe(&rd, nullptr, 0), ERROR_INVALID_PARAMETER);
}

TEST_F(OlderProcess, ChildWritesThroughThePipeAndIsWaitedFor) {
    const struct {
        const char* args;
        const char* output;
        USHORT terminate;
        USHORT result;
    } cases[] = {
        {"out:hello err:oops exit:4", "hello\noops\n", TC_EXIT, 4},
        {"out:one out:two", "one\ntwo\n", TC_EXIT, 0},
        {"exit:255", "", TC_EXIT, 255},
        {"out:before trap", "before\n", TC_TRAP, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        HFILE16 rd = 0;
        PID pid = start(c.args, rd);
        ASSERT_NE(pid, 0u);
        EXPECT_EQ(readAll(rd), c.output);
        EXPECT_EQ(DosClose(rd), NO_ERROR);
        RESULTCODES16 res{0xEEEE, 0xEEEE};
        PID16 which = 0;
        ASSERT_EQ(DosCwait(DCWA_PROCESS, DCWW_WAIT, &res, &which, static_cast<PID16>(pid)), NO_ERROR);
        EXPECT_EQ(which, static_cast<PID16>(pid));
        EXPECT_EQ(res.codeTerminate, c.terminate);
        EXPECT_EQ(res.codeResult, c.result);
    }
}

// The same answers as DosWaitChild, each asked of one child with the same
// story: no wait while it runs, then the end, then nothing left.
TEST_F(OlderProcess, AnswersAsDosWaitChild) {
    HFILE16 rd = 0;
    PID first = start("sleep:300 exit:7", rd);
    ASSERT_NE(first, 0u);
    HFILE16 rd2 = 0;
    PID second = start("sleep:300 exit:7", rd2);
    ASSERT_NE(second, 0u);

    RESULTCODES res{};
    PID which = 0;
    RESULTCODES16 res16{};
    PID16 which16 = 0;
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &res, &which, first), ULONG(ERROR_CHILD_NOT_COMPLETE));
    EXPECT_EQ(DosCwait(DCWA_PROCESS, DCWW_NOWAIT, &res16, &which16, static_cast<PID16>(second)),
              ERROR_CHILD_NOT_COMPLETE);
    // Not a child of this process.
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &res, &which, 1), ULONG(ERROR_INVALID_PROCID));
    EXPECT_EQ(DosCwait(DCWA_PROCESS, DCWW_NOWAIT, &res16, &which16, 1), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosWaitChild(2, DCWW_WAIT, &res, &which, first), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DosCwait(2, DCWW_WAIT, &res16, &which16, static_cast<PID16>(second)), ERROR_INVALID_PARAMETER);

    ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, first), NO_ERROR);
    // Any child (0), the tree scope waiting for the child itself.
    ASSERT_EQ(DosCwait(DCWA_PROCESSTREE, DCWW_WAIT, &res16, &which16, 0), NO_ERROR);
    EXPECT_EQ(which, first);
    EXPECT_EQ(which16, static_cast<PID16>(second));
    EXPECT_EQ(res.codeTerminate, ULONG(res16.codeTerminate));
    EXPECT_EQ(res.codeResult, ULONG(res16.codeResult));
    EXPECT_EQ(res16.codeResult, 7u);

    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &res, &which, 0), ULONG(ERROR_WAIT_NO_CHILDREN));
    EXPECT_EQ(DosCwait(DCWA_PROCESS, DCWW_NOWAIT, &res16, &which16, 0), ERROR_WAIT_NO_CHILDREN);
    // Waited for already: no longer a child to wait for.
    EXPECT_EQ(DosCwait(DCWA_PROCESS, DCWW_NOWAIT, &res16, &which16, static_cast<PID16>(second)),
              ERROR_INVALID_PROCID);
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &res, &which, first), ULONG(ERROR_INVALID_PROCID));
    DosClose(rd);
    DosClose(rd2);
}

// A child that has ended and is not yet collected is still found by its
// 16-bit id; the result records may be left out.
TEST_F(OlderProcess, AnEndedChildIsFoundByItsId) {
    HFILE16 rd = 0;
    PID pid = start("out:done exit:3", rd);
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(readAll(rd), "done\n");  // the pipe's end: the child has closed its handles
    DosClose(rd);
    for (int i = 0; i < 500 && !processGone(pid); ++i) DosSleep(10);
    ASSERT_EQ(DosCwait(DCWA_PROCESS, DCWW_WAIT, nullptr, nullptr, static_cast<PID16>(pid)), NO_ERROR);
    RESULTCODES16 res{};
    EXPECT_EQ(DosCwait(DCWA_PROCESS, DCWW_NOWAIT, &res, nullptr, 0), ERROR_WAIT_NO_CHILDREN);
}

}  // namespace
}  // namespace zel::test
