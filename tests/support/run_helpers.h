// Helpers of the end-to-end tests: real processes, real folders.
#ifndef TESTS_SUPPORT_RUN_HELPERS_H
#define TESTS_SUPPORT_RUN_HELPERS_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;  // exit code, or 128 + signal
    std::string out;
    std::string err;
    bool timedOut = false;  // killed at runProgram's time limit
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "zel-e2e-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Runs argv[0] (a host path) with the test's environment less its ZEL_
// variables, plus extraEnv ("NAME=value", replacing a variable of that name
// the test's environment has); in cwd when given. Standard input is
// /dev/null; both outputs are collected. With limitSeconds, the program runs
// in a process group of its own, which is killed whole at the limit
// (timedOut says so): a test of something that must not hang never does.
inline Outcome runProgram(const std::vector<std::string>& argv, const std::string& cwd = "",
                          const std::vector<std::string>& extraEnv = {}, int limitSeconds = 0) {
    Outcome r;
    char outName[] = "/tmp/zel-e2e-out-XXXXXX";
    char errName[] = "/tmp/zel-e2e-err-XXXXXX";
    int outFd = ::mkstemp(outName);
    int errFd = ::mkstemp(errName);
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.compare(0, 4, "ZEL_") == 0) continue;
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced = replaced || nameOf(x) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> cargv, cenv;
    std::vector<std::string> args = argv;
    for (std::string& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (limitSeconds > 0) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = 0;
    int rc = posix_spawn(&pid, cargv[0], &fa, &attr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc == 0) {
        int status = 0;
        if (limitSeconds > 0) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= until) {
                    r.timedOut = true;
                    ::kill(-pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        r.err = std::string("spawn failed: ") + std::strerror(rc);
    }
    ::close(outFd);
    ::close(errFd);
    r.out += slurp(outName);
    r.err += slurp(errName);
    ::unlink(outName);
    ::unlink(errName);
    return r;
}

// Every line of a text (split at "\n", a preceding "\r" kept).
// A build under AddressSanitizer or ThreadSanitizer: its programs carry the
// sanitizers' checks and are larger than any diskette.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SANITIZED_BUILD = true;
#else
inline constexpr bool SANITIZED_BUILD = false;
#endif

// The arguments of `zel disks ARGS...` as a test that builds a folder set
// gives them (the zel binary goes before them): a
// sanitizer build's programs carry the sanitizers' checks and never fit on
// diskette 1, so there `zel disks` refuses them unless told to count them as
// taking no room (--large-programs); everywhere else the set is the real one.
inline std::vector<std::string> disksArguments(std::vector<std::string> args) {
    if (SANITIZED_BUILD) args.insert(args.begin(), "--large-programs");
    args.insert(args.begin(), "disks");
    return args;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

inline bool contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

}  // namespace e2e

#endif
