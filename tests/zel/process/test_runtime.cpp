// The program start: a ZEL program without a usable machine runs nothing.
#include "process_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace zel::test {
namespace {

struct HostRun {
    int exitCode = -1;
    std::string err;
};

// Runs the test child directly on the host, with ZEL_MACHINE set to
// `machineFolder`, in the folder `cwd` (the test's own when empty), with the
// argument `arg`, collecting its standard error and output in `err`.
HostRun runOnHost(const std::string& machineFolder, const std::string& cwd = "",
                  const std::string& arg = "out:ran") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZEL_MACHINE=", 12) != 0) env.emplace_back(*e);
    env.push_back("ZEL_MACHINE=" + machineFolder);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = "C:\\CHILD.EXE", arg1 = arg;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};

    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = 0;
    HostRun r;
    EXPECT_EQ(posix_spawn(&pid, ZEL_TEST_CHILD, &fa, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.err.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST_F(ProcessTest, MissingMachineIsNamedWithHowToMakeIt) {
    machine.clearTranscript();
    std::string missing = machine.folder() + "/no-such-machine";
    HostRun r = runOnHost(missing);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zel new"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("zel demo"), std::string::npos) << r.err;
    EXPECT_TRUE(machine.transcript().empty()) << "the program started without a machine";
}

TEST_F(ProcessTest, BrokenMachineFileStopsTheStartWithTheLoadersMessage) {
    machine.clearTranscript();
    std::string broken = machine.folder() + "/broken";
    ASSERT_EQ(::mkdir(broken.c_str(), 0755), 0);
    {
        std::ofstream ini(broken + "/machine.ini");
        ini << "[system]\nversion = 20\nno-such-key = 1\n";
    }
    HostRun r = runOnHost(broken);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(broken + "/machine.ini:3:"), std::string::npos) << r.err;
    EXPECT_TRUE(machine.transcript().empty());

    // The same program on a good machine starts and ends normally.
    HostRun good = runOnHost(machine.folder());
    EXPECT_EQ(good.exitCode, 0) << good.err;
    std::vector<std::string> expected = {"CHILD start \"C:\\\\CHILD.EXE\" \"out:ran\"", "CHILD exit 0"};
    EXPECT_EQ(machine.transcript(), expected);
}

// A machine named relative to the folder the program starts in is that
// folder's machine, and the program passes it on to its children by its
// whole path (they may start elsewhere).
TEST_F(ProcessTest, AMachineNamedRelativeToTheStartFolderIsPassedOnWhole) {
    char* real = ::realpath(machine.folder().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::string folder = real;
    std::free(real);
    size_t cut = folder.rfind('/');
    ASSERT_NE(cut, std::string::npos);
    HostRun r = runOnHost(folder.substr(cut + 1), folder.substr(0, cut), "env:ZEL_MACHINE");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, folder + "\n");
}

#if defined(__SANITIZE_ADDRESS__)
// A ZEL program ends through _exit, which skips the sanitizer's own leak
// check at exit; the runtime runs it itself, so a leak fails the run.
TEST_F(ProcessTest, ALeakFailsTheRunOfASanitizerBuild) {
    ChildRun clean = run("out:fine");
    EXPECT_EQ(clean.result.codeResult, 0u) << clean.output;
    ChildRun leaky = run("leak out:after");
    EXPECT_NE(leaky.result.codeResult, 0u) << leaky.output;
    EXPECT_NE(leaky.output.find("LeakSanitizer"), std::string::npos) << leaky.output;
}
#endif

}  // namespace
}  // namespace zel::test
