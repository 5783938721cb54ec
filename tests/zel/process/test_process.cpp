// Child processes and pipes: DosExecPgm, DosWaitChild, DosKillProcess,
// DosCreatePipe and DosDupHandle, with a real child program.
#include "process_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace zel::test {
namespace {

int fdOf(HFILE h) {
    handles::Entry e;
    return handles::get(h, e) ? e.fd : -1;
}

ino_t inodeOf(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// Reads from the pipe until a line feed; the line without it.
std::string readLine(HFILE rd) {
    std::string line;
    char c;
    ULONG got = 0;
    while (DosRead(rd, &c, 1, &got) == NO_ERROR && got == 1 && c != '\n') line += c;
    return line;
}

bool waitUntilGone(PID pid) {
    for (int i = 0; i < 500 && !processGone(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return processGone(pid);
}

TEST_F(ProcessTest, SynchronousStartGivesTerminationAndExitCode) {
    struct Case {
        const char* args;
        ULONG terminate;
        ULONG result;
    } cases[] = {
        {"exit:0", TC_EXIT, 0},
        {"sleep:20 exit:3", TC_EXIT, 3},
        {"exit:255", TC_EXIT, 255},
        {"trap", TC_TRAP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string block = argBlock(CHILD, c.args);
        RESULTCODES rc{99, 99};
        ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_SYNC, block.data(), nullptr, &rc, CHILD), NO_ERROR);
        EXPECT_EQ(rc.codeTerminate, c.terminate);
        EXPECT_EQ(rc.codeResult, c.result);
    }
    // A synchronous child is collected by its start: nothing is left to wait for.
    RESULTCODES rc{};
    PID which = 0;
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &rc, &which, 0), ERROR_WAIT_NO_CHILDREN);
}

// The transfer utility's path: handles 1 and 2 on the pipe's write end, an
// asynchronous start, the output read through the pipe.
TEST_F(ProcessTest, AsynchronousChildWritesThroughPipeWhileHostStdoutStays) {
    int hostOut = inodeOf(STDOUT_FILENO);
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    SavedStandard saved;
    HFILE one = HF_STDOUT, two = HF_STDERR;
    ASSERT_EQ(DosDupHandle(wr, &one), NO_ERROR);
    ASSERT_EQ(DosDupHandle(wr, &two), NO_ERROR);
    EXPECT_EQ(one, HFILE(HF_STDOUT));

    // Handles 1 and 2 are the pipe now; the host's own descriptor 1 is not.
    EXPECT_EQ(inodeOf(fdOf(HF_STDOUT)), inodeOf(fdOf(wr)));
    EXPECT_EQ(inodeOf(STDOUT_FILENO), static_cast<ino_t>(hostOut));
    EXPECT_NE(inodeOf(STDOUT_FILENO), inodeOf(fdOf(wr)));
    const char marker[] = "[host stdout while redirected]\n";
    ASSERT_EQ(::write(STDOUT_FILENO, marker, sizeof marker - 1), ssize_t(sizeof marker - 1));

    std::string block = argBlock(CHILD, "out:hello err:oops exit:4");
    RESULTCODES rc{};
    ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_ASYNC, block.data(), nullptr, &rc, CHILD), NO_ERROR);
    PID pid = rc.codeTerminate;
    EXPECT_GT(pid, 0u);
    EXPECT_EQ(readLine(rd), "hello");
    EXPECT_EQ(readLine(rd), "oops");

    RESULTCODES res{};
    PID which = 0;
    ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, pid), NO_ERROR);
    EXPECT_EQ(which, pid);
    EXPECT_EQ(res.codeTerminate, ULONG(TC_EXIT));
    EXPECT_EQ(res.codeResult, 4u);
    saved.restore();
    DosClose(wr);
    char c;
    ULONG got = 1;
    EXPECT_EQ(DosRead(rd, &c, 1, &got), NO_ERROR);
    EXPECT_EQ(got, 0u) << "the marker written to the host's stdout reached the pipe";
    DosClose(rd);
}

TEST_F(ProcessTest, PipeEndIsSeenOnlyOnceParentCopiesAreClosed) {
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    SavedStandard saved;
    HFILE one = HF_STDOUT, two = HF_STDERR;
    ASSERT_EQ(DosDupHandle(wr, &one), NO_ERROR);
    ASSERT_EQ(DosDupHandle(wr, &two), NO_ERROR);
    std::string block = argBlock(CHILD, "out:done");
    RESULTCODES rc{};
    ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_ASYNC, block.data(), nullptr, &rc, CHILD), NO_ERROR);
    RESULTCODES res{};
    PID which = 0;
    ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, rc.codeTerminate), NO_ERROR);
    EXPECT_EQ(readLine(rd), "done");
    DosClose(wr);

    // The child has ended, but handles 1 and 2 still hold the write end: no end yet.
    struct pollfd p{fdOf(rd), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 100), 0) << "the pipe reported its end while this process still writes to it";

    saved.restore();
    char c;
    ULONG got = 1;
    EXPECT_EQ(DosRead(rd, &c, 1, &got), NO_ERROR);
    EXPECT_EQ(got, 0u);
    DosClose(rd);
}

TEST_F(ProcessTest, KilledChildEndsWithKillCodeAndInheritsNoOtherDescriptor) {
    // A descriptor the host left inheritable must still not reach the child.
    std::string marker = machine.folder() + "/marker";
    int leak = ::open(marker.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(leak, 0);

    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    PID pid = startWritingTo(wr, "out:ready hang");
    ASSERT_NE(pid, 0u);
    DosClose(wr);
    ::close(leak);
    ASSERT_EQ(readLine(rd), "ready");

    // The child's host descriptors: 0, 1 (the pipe) and 2 as given, and
    // beyond them only what its own runtime opened - never the marker.
    std::string fdDir = "/proc/" + std::to_string(pid) + "/fd/";
    char link[4096];
    ssize_t n = ::readlink((fdDir + "1").c_str(), link, sizeof link - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(link, n), "pipe:[" + std::to_string(inodeOf(fdOf(rd))) + "]");
    for (int fd = 3; fd < 64; ++fd) {
        n = ::readlink((fdDir + std::to_string(fd)).c_str(), link, sizeof link - 1);
        if (n > 0) {
            EXPECT_NE(std::string(link, n), marker) << "descriptor " << fd;
        }
    }

    RESULTCODES res{};
    PID which = 0;
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &res, &which, pid), ERROR_CHILD_NOT_COMPLETE);
    ASSERT_EQ(DosKillProcess(DKP_PROCESS, pid), NO_ERROR);
    ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, pid), NO_ERROR);
    EXPECT_EQ(res.codeTerminate, ULONG(TC_KILLPROCESS));
    EXPECT_TRUE(processGone(pid));
    // Collected: it is no longer a child of this process.
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, pid), ERROR_INVALID_PROCID);

    char c;
    ULONG got = 1;
    EXPECT_EQ(DosRead(rd, &c, 1, &got), NO_ERROR);
    EXPECT_EQ(got, 0u);
    DosClose(rd);
}

TEST_F(ProcessTest, ProcessTreeKillReachesGrandchildren) {
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    PID pid = 0;
    {
        SavedStandard saved;
        HFILE one = HF_STDOUT;
        ASSERT_EQ(DosDupHandle(wr, &one), NO_ERROR);
        std::string block = argBlock(CHILD, std::string("spawn:") + CHILD + " hang");
        RESULTCODES rc{};
        ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_ASYNC, block.data(), nullptr, &rc, CHILD), NO_ERROR);
        pid = rc.codeTerminate;
    }
    DosClose(wr);
    PID grandchild = static_cast<PID>(std::stoul(readLine(rd)));
    ASSERT_GT(grandchild, 0u);
    EXPECT_FALSE(processGone(grandchild));
    // The grandchild is its parent's child, not ours.
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, grandchild), ERROR_INVALID_PROCID);

    ASSERT_EQ(DosKillProcess(DKP_PROCESSTREE, pid), NO_ERROR);
    RESULTCODES res{};
    PID which = 0;
    ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, 0), NO_ERROR);
    EXPECT_EQ(which, pid);
    EXPECT_EQ(res.codeTerminate, ULONG(TC_KILLPROCESS));
    EXPECT_TRUE(waitUntilGone(grandchild));
    DosClose(rd);
}

TEST_F(ProcessTest, WaitAndKillRefuseProcessesNotStartedHere) {
    RESULTCODES res{};
    PID which = 0;
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, 0), ERROR_WAIT_NO_CHILDREN);
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, PID(::getppid())), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, PID(::getpid())), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosKillProcess(DKP_PROCESSTREE, 1), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, PID(::getppid())), ERROR_INVALID_PROCID);
}

TEST_F(ProcessTest, StartFailuresNameTheProgram) {
    machine.write('C', "TEXT.EXE", "not a program\n", 0644);
    machine.write('C', "JUNK.EXE", "\x01\x02 not a program either\n", 0755);
    machine.mkdir('C', "FOLDER.EXE");
    struct Case {
        const char* program;
        APIRET error;
    } cases[] = {
        {"C:\\NOPE.EXE", ERROR_FILE_NOT_FOUND},
        {"C:\\NODIR\\X.EXE", ERROR_PATH_NOT_FOUND},
        {"Q:\\X.EXE", ERROR_INVALID_DRIVE},
        {"C:\\TEXT.EXE", ERROR_BAD_EXE_FORMAT},  // no run bit
        {"C:\\JUNK.EXE", ERROR_BAD_EXE_FORMAT},  // runnable bit, but no program
        {"C:\\FOLDER.EXE", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        CHAR bad[260] = "untouched";
        RESULTCODES rc{};
        std::string block = argBlock(c.program, "");
        EXPECT_EQ(DosExecPgm(bad, sizeof bad, EXEC_ASYNC, block.data(), nullptr, &rc, c.program), c.error);
        EXPECT_STREQ(bad, c.program);
    }
    // The name is cut to the buffer, and the buffer stays terminated.
    CHAR small[5];
    RESULTCODES rc{};
    EXPECT_EQ(DosExecPgm(small, sizeof small, EXEC_SYNC, nullptr, nullptr, &rc, "C:\\NOPE.EXE"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(small, "C:\\N");
}

TEST_F(ProcessTest, ArgumentsSplitAtBlanksAndTranscriptShowsTheStart) {
    machine.clearTranscript();
    // The program name string need not be the path, and case does not
    // matter in the path.
    ChildRun r = run("  args   two\tthree ", "c:\\child.exe");
    ASSERT_EQ(r.started, NO_ERROR);
    EXPECT_EQ(r.output, "c:\\child.exe|args|two|three\n");

    std::string block = argBlock("C:\\child", "args \"quoted;$(x)\" `y`");
    RESULTCODES rc{};
    SavedStandard saved;
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    HFILE one = HF_STDOUT;
    ASSERT_EQ(DosDupHandle(wr, &one), NO_ERROR);
    ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_SYNC, block.data(), nullptr, &rc, CHILD), NO_ERROR);
    saved.restore();
    DosClose(wr);
    // No shell: quotes and shell characters arrive as they are.
    EXPECT_EQ(readLine(rd), "C:\\child|args|\"quoted;$(x)\"|`y`");
    DosClose(rd);

    std::vector<std::string> lines = machine.transcript();
    std::vector<std::string> expected = {
        "ZEL exec \"c:\\\\child.exe\" \"  args   two\\tthree \"",
        "CHILD start \"c:\\\\child.exe\" \"args\" \"two\" \"three\"",
        "CHILD exit 0",
        "ZEL exec \"C:\\\\CHILD.EXE\" \"args \\\"quoted;$(x)\\\" `y`\"",
        "CHILD start \"C:\\\\child\" \"args\" \"\\\"quoted;$(x)\\\"\" \"`y`\"",
        "CHILD exit 0",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ProcessTest, GivenEnvironmentReplacesOursButKeepsTheMachine) {
    ::setenv("ZEL_PROCESS_TEST_OURS", "ours", 1);
    ChildRun plain = run("env:ZEL_PROCESS_TEST_OURS env:ZEL_MACHINE");
    EXPECT_EQ(plain.output, "ours\n" + machine.folder() + "\n");

    // With an environment block the child sees that block, plus the ZEL_
    // variables that carry the machine and the transcript.
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    {
        SavedStandard saved;
        HFILE one = HF_STDOUT;
        ASSERT_EQ(DosDupHandle(wr, &one), NO_ERROR);
        std::string env = std::string("OWN=given") + '\0' + "ZEL_MACHINE=/elsewhere" + '\0' + '\0';
        std::string block = argBlock(CHILD, "env:OWN env:HOME env:ZEL_MACHINE");
        RESULTCODES rc{};
        ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_SYNC, block.data(), env.data(), &rc, CHILD), NO_ERROR);
        EXPECT_EQ(rc.codeResult, 0u);
    }
    DosClose(wr);
    EXPECT_EQ(readLine(rd), "given");
    EXPECT_EQ(readLine(rd), "-");
    EXPECT_EQ(readLine(rd), machine.folder());
    DosClose(rd);
    ::unsetenv("ZEL_PROCESS_TEST_OURS");
}

// A pipe read a byte at a time, as the installer reads its utility's lines:
// the reads, through any copy of the handle, give exactly the bytes written,
// in order, a read gives all there is up to its size, and the end comes once
// the writers are gone.
TEST(Pipes, SmallReadsGiveExactlyWhatWasWrittenThenTheEnd) {
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    HFILE copy = handles::INVALID;
    ASSERT_EQ(DosDupHandle(rd, &copy), NO_ERROR);
    auto write = [&](const std::string& s) {
        ULONG done = 0;
        EXPECT_EQ(DosWrite(wr, s.data(), static_cast<ULONG>(s.size()), &done), NO_ERROR);
    };
    auto read = [](HFILE h, ULONG n) {
        std::string out(n, '\0');
        ULONG got = 0;
        EXPECT_EQ(DosRead(h, out.data(), n, &got), NO_ERROR);
        out.resize(got);
        return out;
    };
    write("-A:\\ONE\r\n");
    std::string seen;
    for (int i = 0; i < 4; ++i) seen += read(rd, 1);
    write("-A:\\TWO\r\n");
    seen += read(copy, 3);
    EXPECT_EQ(seen, "-A:\\ONE");
    EXPECT_EQ(read(rd, 1024), "\r\n-A:\\TWO\r\n");  // both writes' rest: all there is
    write("x");
    EXPECT_EQ(read(rd, 100), "x");
    DosClose(wr);
    EXPECT_EQ(read(copy, 1), "");
    DosClose(copy);
    DosClose(rd);
}

// A read end that was read in small pieces and is then given to a child as
// its standard input: the child reads exactly the rest.
TEST_F(ProcessTest, AChildGivenAPipePartlyReadGetsExactlyTheRest) {
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    const std::string text = "abcdef\r\nthe rest";
    ULONG done = 0;
    ASSERT_EQ(DosWrite(wr, text.data(), static_cast<ULONG>(text.size()), &done), NO_ERROR);
    char c = 0;
    ULONG got = 0;
    for (char want : std::string("ab")) {
        ASSERT_EQ(DosRead(rd, &c, 1, &got), NO_ERROR);
        EXPECT_EQ(c, want);
    }
    DosClose(wr);  // the child reads to the end

    HFILE savedIn = handles::INVALID, in = HF_STDIN;
    ASSERT_EQ(DosDupHandle(HF_STDIN, &savedIn), NO_ERROR);
    ASSERT_EQ(DosDupHandle(rd, &in), NO_ERROR);
    ChildRun r = run("copy-in");
    in = HF_STDIN;
    ASSERT_EQ(DosDupHandle(savedIn, &in), NO_ERROR);
    DosClose(savedIn);
    DosClose(rd);
    ASSERT_EQ(r.started, NO_ERROR);
    EXPECT_EQ(r.output, "cdef\r\nthe rest");
}

// A child writing more than its pipe holds, whose parent has read some bytes
// one at a time and then waits for it: the bytes the parent has read leave
// the pipe before the wait, so the child finds the room it would find if
// every byte had been read by a host call of its own, and ends.
TEST_F(ProcessTest, WaitingForAChildMakesRoomForWhatItStillWrites) {
    constexpr size_t PAGE = 4096, SIZE = 65536 + PAGE;  // one page more than the pipe holds
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    PID pid = startWritingTo(wr, "fill:" + std::to_string(SIZE));
    ASSERT_NE(pid, 0u);
    DosClose(wr);
    // The pipe's first page, read once the pipe is full.
    int fd = fdOf(rd);
    for (int i = 0; i < 500; ++i) {
        int avail = 0;
        if (::ioctl(fd, FIONREAD, &avail) == 0 && static_cast<size_t>(avail) >= 65536) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Half of it in one read, the other half a byte at a time.
    char buf[8192];
    ULONG got = 0;
    ASSERT_EQ(DosRead(rd, buf, PAGE / 2, &got), NO_ERROR);
    size_t total = got;
    for (char c = 0; total < PAGE && DosRead(rd, &c, 1, &got) == NO_ERROR && got == 1;) ++total;
    ASSERT_EQ(total, PAGE);
    RESULTCODES res{};
    PID which = 0;
    ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &which, pid), NO_ERROR);
    EXPECT_EQ(res.codeResult, 0u);
    while (DosRead(rd, buf, sizeof buf, &got) == NO_ERROR && got > 0) total += got;
    EXPECT_EQ(total, SIZE);
    DosClose(rd);
}

TEST(Pipes, DupHandleErrorsAndTargets) {
    handles::initStandard();
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 0), NO_ERROR);
    EXPECT_GE(rd, 3u);
    EXPECT_GE(wr, 3u);
    EXPECT_GE(fdOf(rd), 3);
    EXPECT_TRUE(::fcntl(fdOf(rd), F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(::fcntl(fdOf(wr), F_GETFD) & FD_CLOEXEC);

    HFILE dup = 0xFFFFFFFFu;
    ASSERT_EQ(DosDupHandle(wr, &dup), NO_ERROR);
    EXPECT_NE(dup, wr);
    EXPECT_TRUE(::fcntl(fdOf(dup), F_GETFD) & FD_CLOEXEC);
    // Onto an open handle: that handle now writes into the pipe.
    HFILE onto = dup;
    ASSERT_EQ(DosDupHandle(wr, &onto), NO_ERROR);
    EXPECT_EQ(onto, dup);
    ULONG n = 0;
    ASSERT_EQ(DosWrite(dup, "x", 1, &n), NO_ERROR);
    char c = 0;
    ASSERT_EQ(DosRead(rd, &c, 1, &n), NO_ERROR);
    EXPECT_EQ(c, 'x');
    // Onto itself: nothing changes, the handle stays usable.
    HFILE self = wr;
    EXPECT_EQ(DosDupHandle(wr, &self), NO_ERROR);
    EXPECT_EQ(DosWrite(wr, "y", 1, &n), NO_ERROR);

    HFILE any = 0xFFFFFFFFu;
    EXPECT_EQ(DosDupHandle(200, &any), ERROR_INVALID_HANDLE);
    HFILE beyond = 100000;
    EXPECT_EQ(DosDupHandle(wr, &beyond), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosDupHandle(wr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCreatePipe(nullptr, &wr, 0), ERROR_INVALID_PARAMETER);
    DosClose(dup);
    DosClose(wr);
    DosClose(rd);
}

}  // namespace
}  // namespace zel::test
