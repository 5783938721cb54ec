// zel run: starts a ZEL program on a machine and waits for it and for
// everything it started.
#include "commands.h"

#include "control/machine.h"
#include "control/paths.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

volatile sig_atomic_t startedChild = 0;

void forward(int sig) {
    if (startedChild > 0) ::kill(startedChild, sig);
}

// What the started program finds in its environment: ours, less every
// ZEL_ variable this run sets (a stale script or transcript from the
// caller's shell must not reach it).
// A host display the SDL front end can open: an X or Wayland display, or a
// video driver named explicitly (SDL_VIDEODRIVER=offscreen, say).
bool hostDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* s = std::getenv(v);
        if (s && *s && !(std::strcmp(v, "SDL_VIDEODRIVER") == 0 && std::strcmp(s, "dummy") == 0)) return true;
    }
    return false;
}

// ZEL_COMMAND_PROCESSOR is the processor for command files on machines
// without \ZEL\CMD.EXE (DosExecPgm reads it): the one beside zel, when
// there is one; otherwise the caller's, if any.
std::vector<std::string> childEnvironment(const RunOptions& o, const std::string& machine, const char* mode) {
    std::vector<std::string> env;
    std::string processor = commandProcessorSource();
    std::vector<std::string> ours{"ZEL_MACHINE=", "ZEL_TRANSCRIPT=", "ZEL_SCRIPT=", "ZEL_DISPLAY=", "ZEL_ARGSTRING="};
    if (!processor.empty()) ours.push_back("ZEL_COMMAND_PROCESSOR=");
    for (char** e = environ; e && *e; ++e) {
        bool drop = false;
        for (const std::string& p : ours) drop = drop || std::strncmp(*e, p.c_str(), p.size()) == 0;
        if (!drop) env.emplace_back(*e);
    }
    env.push_back("ZEL_MACHINE=" + machine);
    if (!processor.empty()) env.push_back("ZEL_COMMAND_PROCESSOR=" + processor);
    if (!o.transcript.empty()) env.push_back("ZEL_TRANSCRIPT=" + absolutePath(o.transcript));
    if (!o.script.empty()) env.push_back("ZEL_SCRIPT=" + absolutePath(o.script));
    env.push_back(std::string("ZEL_DISPLAY=") + mode);
    return env;
}

std::vector<char*> cStrings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (std::string& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

int cmdRun(const RunOptions& o) {
    const char* cmd = "run";
    std::string folder = absolutePath(o.machine);
    std::error_code ec;
    if (!sfs::exists(sfs::path(folder) / zel::MACHINE_FILE, ec)) {
        complain(cmd, "there is no machine in " + folder + " (no " + zel::MACHINE_FILE +
                          "); make one with `zel new " + o.machine + "`");
        return RUN_MACHINE_UNUSABLE;
    }
    std::string error;
    if (!zel::attachMachine(folder, error)) {
        complain(cmd, error);
        return RUN_MACHINE_UNUSABLE;
    }
    if (!o.script.empty() && !sfs::is_regular_file(absolutePath(o.script), ec)) {
        complain(cmd, "there is no script file " + absolutePath(o.script));
        return RUN_MACHINE_UNUSABLE;
    }

    // The program's host file, found as the machine finds any ZEL path.
    zel::paths::Resolved r = zel::paths::resolve(o.program);
    std::string drive = r.drive >= 0 ? std::string(1, static_cast<char>('A' + r.drive)) + ":" : "its drive";
    switch (r.error) {
        case 0: break;
        case 15:  // ERROR_INVALID_DRIVE
            complain(cmd, o.program + ": the machine has no drive " + drive);
            return RUN_NOT_FOUND;
        case 21:  // ERROR_NOT_READY
            complain(cmd, o.program + ": drive " + drive + " is empty (insert a diskette with `zel insert`)");
            return RUN_NOT_FOUND;
        case 3:  // ERROR_PATH_NOT_FOUND
            complain(cmd, o.program + ": no such folder on drive " + drive);
            return RUN_NOT_FOUND;
        default:
            complain(cmd, o.program + ": not a usable path (error " + std::to_string(r.error) + ")");
            return RUN_NOT_FOUND;
    }
    if (!r.exists) {
        complain(cmd, o.program + ": no such program on drive " + drive);
        return RUN_NOT_FOUND;
    }
    if (r.isDir) {
        complain(cmd, o.program + " is a folder, not a program");
        return RUN_CANNOT_START;
    }
    // A command file runs under the command processor: the machine's own
    // \ZEL\CMD.EXE, else the one beside zel. It gets the command file's
    // path as its first argument.
    std::string hostFile = r.hostPath;
    std::vector<std::string> argv{o.program};
    if (isCommandFile(r.zelPath)) {
        zel::MachineConfig m = zel::currentMachine();
        std::string onDrive = std::string(1, m.boot) + ":\\ZEL\\CMD.EXE";
        zel::paths::Resolved p = zel::paths::resolve(m, onDrive);
        if (p.error == 0 && p.exists && !p.isDir && ::access(p.hostPath.c_str(), X_OK) == 0) {
            hostFile = p.hostPath;
            argv = {p.zelPath, r.zelPath};
        } else if (!commandProcessorSource().empty()) {
            hostFile = commandProcessorSource();
            argv = {"CMD.EXE", r.zelPath};
        } else {
            complain(cmd, o.program + " is a command file, and there is no command processor to run it: " + onDrive +
                              " is missing and " + binDir() + "/cmd is not built");
            return RUN_NOT_FOUND;
        }
    } else if (::access(r.hostPath.c_str(), X_OK) != 0) {
        complain(cmd, o.program + " (" + r.hostPath + ") is not a program file: it cannot be run");
        return RUN_CANNOT_START;
    }

    // A window when there is a display and --headless is not given. Without
    // a display only a script can drive a program's windows: the program is
    // told so (ZEL_DISPLAY=none) and the window system refuses to start in
    // it, with a message and code 126. A program without windows (the
    // transfer utility, say) runs as it would headless.
    bool display = !o.headless && hostDisplay();
    const char* mode = display ? "sdl" : (o.headless || !o.script.empty()) ? "headless" : "none";
    argv.insert(argv.end(), o.args.begin(), o.args.end());
    std::vector<std::string> env = childEnvironment(o, folder, mode);
    std::vector<char*> cargv = cStrings(argv);
    std::vector<char*> cenv = cStrings(env);

    // Orphaned descendants come to us, so "every program it started has
    // ended" is something we can wait for.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        complain(cmd, std::string("cannot make a pipe: ") + std::strerror(errno));
        return RUN_CANNOT_START;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = ::fork();
    if (child < 0) {
        complain(cmd, std::string("cannot start a process: ") + std::strerror(errno));
        ::close(report[0]);
        ::close(report[1]);
        return RUN_CANNOT_START;
    }
    if (child == 0) {
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(hostFile.c_str(), cargv.data(), cenv.data());
        int e = errno;
        ssize_t ignored = ::write(report[1], &e, sizeof e);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int execErrno = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &execErrno, sizeof execErrno);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof execErrno)) {
        int status;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        complain(cmd, o.program + " (" + hostFile + ") cannot be started: " + std::strerror(execErrno));
        return RUN_CANNOT_START;
    }

    // The terminal sends SIGINT and SIGQUIT to the program itself; a TERM or
    // HUP sent to us is passed on to it. We wait either way.
    startedChild = child;
    struct sigaction fwd {}, ign{}, oldTerm{}, oldHup{}, oldInt{}, oldQuit{};
    fwd.sa_handler = forward;
    sigemptyset(&fwd.sa_mask);
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGTERM, &fwd, &oldTerm);
    ::sigaction(SIGHUP, &fwd, &oldHup);
    ::sigaction(SIGINT, &ign, &oldInt);
    ::sigaction(SIGQUIT, &ign, &oldQuit);

    int code = 0;
    while (true) {
        int status = 0;
        pid_t p = ::waitpid(-1, &status, 0);
        if (p < 0) {
            if (errno == EINTR) continue;
            break;  // ECHILD: every descendant has ended
        }
        if (p != child) continue;
        startedChild = 0;
        if (WIFEXITED(status)) {
            code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            code = 128 + WTERMSIG(status);
            std::fprintf(stderr, "zel run: %s ended by signal %d (%s)\n", o.program.c_str(), WTERMSIG(status),
                         strsignal(WTERMSIG(status)));
        }
    }
    startedChild = 0;
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    return code;
}

}  // namespace zeltool
