// Stands in for a program of the diskette set to measure its peak resident
// memory: runs the real program with the same arguments (argument 0, the ZEL
// path it was started by, included) and environment, waits for it, and
// appends "NAME KILOBYTES" to the file named by ZEL_BENCH_PEAK_LOG, where
// KILOBYTES is the child's peak resident set (ru_maxrss, the kernel's VmHWM
// at its end). NAME is the program's name as the transcript has it (the base
// of argument 0, without extension, upper-cased); the real program is named
// by ZEL_BENCH_REAL_<NAME>. The variables begin with ZEL_ because the system
// passes its ZEL_ variables on to every program it starts.
//
// A program that starts programs of its own (the installer) is measured by
// its own VmHWM instead, read from /proc every millisecond until it ends:
// ru_maxrss of a child also counts the children it waited for. Its name is
// listed, separated by commas, in ZEL_BENCH_POLL. (The last millisecond of
// such a program is not seen; its high-water mark is reached long before.)
//
// It ends as the program ended, so the installer sees the exit codes it
// would see. A wrapper costs a fork and a wait per run: bench/install takes
// its memory figures from a run of their own, never from the timed ones.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string nameOf(const char* argv0) {
    std::string s = argv0;
    size_t cut = s.find_last_of("\\/:");
    if (cut != std::string::npos) s = s.substr(cut + 1);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0) s.resize(dot);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    (void)argc;
    std::string name = nameOf(argv[0]);
    const char* real = std::getenv(("ZEL_BENCH_REAL_" + name).c_str());
    if (!real || !*real) {
        std::fprintf(stderr, "peak: ZEL_BENCH_REAL_%s names no program\n", name.c_str());
        return 127;
    }
    pid_t child = ::fork();
    if (child < 0) return 126;
    if (child == 0) {
        ::execv(real, argv);
        std::fprintf(stderr, "peak: cannot run %s: %s\n", real, std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    long kilobytes = 0;
    const char* poll = std::getenv("ZEL_BENCH_POLL");
    if (poll && ("," + std::string(poll) + ",").find("," + name + ",") != std::string::npos) {
        const std::string statusFile = "/proc/" + std::to_string(child) + "/status";
        for (;;) {
            if (FILE* f = std::fopen(statusFile.c_str(), "r")) {
                char line[256];
                long hwm = 0;
                while (std::fgets(line, sizeof line, f))
                    if (std::sscanf(line, "VmHWM: %ld", &hwm) == 1) break;
                std::fclose(f);
                if (hwm > kilobytes) kilobytes = hwm;
            }
            pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child || (done < 0 && errno != EINTR)) break;
            ::usleep(1000);
        }
    } else {
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        rusage use{};
        ::getrusage(RUSAGE_CHILDREN, &use);
        kilobytes = use.ru_maxrss;
    }
    if (const char* log = std::getenv("ZEL_BENCH_PEAK_LOG")) {
        std::string line = name + " " + std::to_string(kilobytes) + "\n";
        int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ssize_t ignored = ::write(fd, line.data(), line.size());
            (void)ignored;
            ::close(fd);
        }
    }
    if (WIFSIGNALED(status)) {
        ::signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
