// zel run: starts a ZEL program on a machine and waits for it and for
// everything it started.
//
// The steps: the machine is attached (as the program will find it), the
// program's ZEL path is resolved to its host file (a command file to the
// command processor that runs it), the display mode chosen, the program
// started with the machine in its environment, and then every descendant
// waited for, since `zel run` becomes their subreaper.
#include "commands.h"

#include "control/machine.h"
#include "control/paths.h"
#include "control/transcript.h"
#include "graphics/font_cache_path.h"

#include <zel/dos.h>

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

extern char** environ;

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

constexpr const char* CMD = "run";

volatile sig_atomic_t startedChild = 0;

void forward(int sig) {
    if (startedChild > 0) ::kill(startedChild, sig);
}

// A host display the SDL front end can open: an X or Wayland display, or a
// video driver named explicitly (SDL_VIDEODRIVER=offscreen, say).
bool hostDisplay() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* s = std::getenv(v);
        if (s && *s && !(std::strcmp(v, "SDL_VIDEODRIVER") == 0 && std::strcmp(s, "dummy") == 0)) return true;
    }
    return false;
}

// What the started program finds in its environment: ours, less every
// ZEL_ variable this run sets (a stale script or transcript from the
// caller's shell must not reach it). ZEL_COMMAND_PROCESSOR is the processor
// for command files on machines without \ZEL\CMD.EXE (DosExecPgm reads it):
// the one beside zel, when there is one; otherwise the caller's, if any.
std::vector<std::string> childEnvironment(const RunOptions& o, const std::string& machine, const char* mode,
                                          long long startedAt) {
    std::vector<std::string> env;
    std::string processor = commandProcessorSource();
    std::vector<std::string> ours{"ZEL_MACHINE=", "ZEL_TRANSCRIPT=", "ZEL_TRANSCRIPT_START=",
                                  "ZEL_SCRIPT=",  "ZEL_DISPLAY=",    "ZEL_ARGSTRING=", "ZEL_RECORD="};
    if (!processor.empty()) ours.push_back("ZEL_COMMAND_PROCESSOR=");
    for (char** e = environ; e && *e; ++e) {
        bool drop = false;
        for (const std::string& p : ours) drop = drop || std::strncmp(*e, p.c_str(), p.size()) == 0;
        if (!drop) env.emplace_back(*e);
    }
    env.push_back("ZEL_MACHINE=" + machine);
    if (!processor.empty()) env.push_back("ZEL_COMMAND_PROCESSOR=" + processor);
    if (!o.transcript.empty()) env.push_back("ZEL_TRANSCRIPT=" + absolutePath(o.transcript));
    if (!o.transcript.empty() && o.transcriptTimes)
        env.push_back(std::string(zel::transcript::ZEL_TRANSCRIPT_START_ENV) + "=" + std::to_string(startedAt));
    if (!o.script.empty()) env.push_back("ZEL_SCRIPT=" + absolutePath(o.script));
    if (!o.record.empty()) env.push_back("ZEL_RECORD=" + absolutePath(o.record));
    env.push_back(std::string("ZEL_DISPLAY=") + mode);
    // Every program of the run finds the font-match cache by this name, also
    // one started with an environment block that carries no HOME.
    if (!std::getenv("ZEL_FONT_CACHE")) {
        std::string fontCache = zel::gfx::fontCacheFileFromEnvironment();
        if (!fontCache.empty()) env.push_back("ZEL_FONT_CACHE=" + fontCache);
    }
    return env;
}

std::vector<char*> cStrings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (std::string& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// ----- the steps of cmdRun; each returns 0 to go on, or the run's exit code -----

// The program appends its transcript lines as it goes and cannot tell
// anyone when that fails, so a transcript that cannot be written is found
// out here, before the run: opened as the program will open it. A file
// made only to try is removed again.
bool canAppend(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = fd >= 0;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (made) ::unlink(path.c_str());
    return true;
}

// Attaches the machine of the folder to this process, as the program will
// find it, and checks that the script is there.
int attach(const RunOptions& o, const std::string& folder) {
    if (!machineIsThere(CMD, o.machine)) return RUN_MACHINE_UNUSABLE;
    std::string error;
    if (!zel::attachMachine(folder, error)) {
        complain(CMD, error);
        return RUN_MACHINE_UNUSABLE;
    }
    std::error_code ec;
    if (!o.script.empty() && !sfs::is_regular_file(absolutePath(o.script), ec)) {
        complain(CMD, "there is no script file " + absolutePath(o.script));
        return RUN_MACHINE_UNUSABLE;
    }
    if (!o.transcript.empty() && !canAppend(absolutePath(o.transcript), error)) {
        complain(CMD, "the transcript " + absolutePath(o.transcript) + " cannot be written: " + error);
        return RUN_MACHINE_UNUSABLE;
    }
    if (!o.record.empty() && !canAppend(absolutePath(o.record), error)) {
        complain(CMD, "the script " + absolutePath(o.record) + " cannot be written: " + error);
        return RUN_MACHINE_UNUSABLE;
    }
    return 0;
}

// What is started: a host program file and its arguments.
struct Start {
    std::string hostFile;
    std::vector<std::string> argv;
};

// A command file runs under the command processor: the machine's own
// \ZEL\CMD.EXE, else the one beside zel. It gets the command file's path as
// its first argument.
int commandProcessorFor(const RunOptions& o, const zel::paths::Resolved& file, Start& start) {
    zel::MachineConfig m = zel::currentMachine();
    std::string onDrive = std::string(1, m.boot) + ":\\ZEL\\CMD.EXE";
    zel::paths::Resolved p = zel::paths::resolve(m, onDrive);
    if (p.error == NO_ERROR && p.exists && !p.isDir && ::access(p.hostPath.c_str(), X_OK) == 0) {
        start = {p.hostPath, {p.zelPath, file.zelPath}};
        return 0;
    }
    if (!commandProcessorSource().empty()) {
        start = {commandProcessorSource(), {"CMD.EXE", file.zelPath}};
        return 0;
    }
    complain(CMD, o.program + " is a command file, and there is no command processor to run it: " + onDrive +
                      " is missing and " + binDir() + "/cmd is not built");
    return RUN_NOT_FOUND;
}

// The program's host file, found as the machine finds any ZEL path.
int findProgram(const RunOptions& o, Start& start) {
    zel::paths::Resolved r = zel::paths::resolve(o.program);
    std::string drive = r.drive >= 0 ? letterOf(r.drive) + ":" : "its drive";
    switch (r.error) {
        case NO_ERROR: break;
        case ERROR_INVALID_DRIVE:
            complain(CMD, o.program + ": the machine has no drive " + drive);
            return RUN_NOT_FOUND;
        case ERROR_NOT_READY:
            complain(CMD, o.program + ": drive " + drive + " is empty (insert a diskette with `zel insert`)");
            return RUN_NOT_FOUND;
        case ERROR_PATH_NOT_FOUND:
            complain(CMD, o.program + ": no such folder on drive " + drive);
            return RUN_NOT_FOUND;
        default:
            complain(CMD, o.program + ": not a usable path (error " + std::to_string(r.error) + ")");
            return RUN_NOT_FOUND;
    }
    if (!r.exists) {
        complain(CMD, o.program + ": no such program on drive " + drive);
        return RUN_NOT_FOUND;
    }
    if (r.isDir) {
        complain(CMD, o.program + " is a folder, not a program");
        return RUN_CANNOT_START;
    }
    if (isCommandFile(r.zelPath)) return commandProcessorFor(o, r, start);
    if (::access(r.hostPath.c_str(), X_OK) != 0) {
        complain(CMD, o.program + " (" + r.hostPath + ") is not a program file: it cannot be run");
        return RUN_CANNOT_START;
    }
    start = {r.hostPath, {o.program}};
    return 0;
}

// A window when there is a display and --headless is not given. Without a
// display only a script can drive a program's windows: the program is told
// so (ZEL_DISPLAY=none) and the window system refuses to start in it, with
// a message and code 126. So does the display when the program is headless
// without a script, or when its window cannot be opened and no script can
// take over (zel/display/display.cpp). A program without windows (the
// transfer utility, say) runs as it would headless.
const char* displayMode(const RunOptions& o) {
    bool display = !o.headless && hostDisplay();
    return display ? "sdl" : (o.headless || !o.script.empty()) ? "headless" : "none";
}

// Starts the program. posix_spawn starts it without copying this process
// (whose pages the child would only give up again at its exec) and reports
// an exec that failed with its errno; the child gets the default action of
// the signals we handle and no blocked signals.
int startProgram(const RunOptions& o, Start& start, std::vector<std::string>& env, pid_t& child) {
    std::vector<char*> cargv = cStrings(start.argv);
    std::vector<char*> cenv = cStrings(env);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::fflush(stdout);
    std::fflush(stderr);
    int e = ::posix_spawn(&child, start.hostFile.c_str(), nullptr, &attr, cargv.data(), cenv.data());
    posix_spawnattr_destroy(&attr);
    if (e == 0) return 0;
    // No process to run it in; anything else is the exec's own refusal.
    if (e == EAGAIN)
        complain(CMD, std::string("cannot start a process: ") + std::strerror(e));
    else
        complain(CMD, o.program + " (" + start.hostFile + ") cannot be started: " + std::strerror(e));
    return RUN_CANNOT_START;
}

// Waits until every descendant has ended; the started program's exit code.
// The terminal sends SIGINT and SIGQUIT to the program itself; a TERM or HUP
// sent to us is passed on to it. We wait either way.
int waitForEveryone(const RunOptions& o, pid_t child) {
    startedChild = child;
    struct sigaction fwd {
    }, ign{}, oldTerm{}, oldHup{}, oldInt{}, oldQuit{};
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
            code = RUN_SIGNALLED + WTERMSIG(status);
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

}  // namespace

int cmdRun(const RunOptions& o) {
    // What a timed transcript counts from: the run's start, before the machine is read.
    long long startedAt = zel::transcript::monotonicMicros();
    std::string folder = absolutePath(o.machine);
    if (int code = attach(o, folder)) return code;
    Start start;
    if (int code = findProgram(o, start)) return code;
    start.argv.insert(start.argv.end(), o.args.begin(), o.args.end());
    std::vector<std::string> env = childEnvironment(o, folder, displayMode(o), startedAt);

    // Orphaned descendants come to us, so "every program it started has
    // ended" is something we can wait for.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t child = 0;
    if (int code = startProgram(o, start, env, child)) return code;
    return waitForEveryone(o, child);
}

Subcommand addRunCommand(CLI::App& app) {
    auto o = std::make_shared<RunOptions>();
    std::string codes = std::to_string(RUN_SIGNALLED) + " + signal when a signal ended it; " +
                        std::to_string(RUN_SCRIPT_FAILED) + " script failed, " +
                        std::to_string(RUN_MACHINE_UNUSABLE) + " machine unusable, " +
                        std::to_string(RUN_CANNOT_START) + " cannot start, or windows nobody can see or drive, " +
                        std::to_string(RUN_NOT_FOUND) + " not found";
    std::string description =
        "Run a ZEL program on the machine: zel run MACHINE [options] -- 'A:\\PROG.EXE' [ARGS...]. A command file "
        "(a name ending in .CMD) runs under the command processor: the boot drive's \\ZEL\\CMD.EXE, or on a "
        "machine without one the cmd program beside zel. Returns when every program it started has ended, with "
        "the started program's exit code (" +
        codes + ").";
    CLI::App* c = app.add_subcommand("run", description);
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    CLI::Option* headless =
        c->add_flag("--headless", o->headless,
                    "No window: ZEL_DISPLAY=headless (sdl otherwise); a program with windows then needs --script, "
                    "else it ends at once with " +
                        std::to_string(RUN_CANNOT_START));
    CLI::Option* script = c->add_option("--script", o->script, "A robot script that drives the program");
    c->add_option("--record", o->record,
                  "Write what the person does in the window as a robot script to this file (Ctrl+F12 adds a "
                  "screenshot); docs/robot.md")
        ->excludes(script)
        ->excludes(headless);
    CLI::Option* transcript = c->add_option("--transcript", o->transcript, "Append the run's events to this file");
    c->add_flag("--transcript-times", o->transcriptTimes,
                "Begin every transcript line with the time since this run started, in monotonic milliseconds "
                "with microseconds after the dot (\"+1234.567 CASTOR32 start ...\"); every process of the run "
                "counts from the same start, and within one process the times never decrease")
        ->needs(transcript);
    c->add_option("PROGRAM", o->program, "The program's ZEL path, e.g. 'A:\\CASTOR32.EXE'")->required();
    c->add_option("ARGS", o->args, "The program's arguments");
    return {c, [o] { return cmdRun(*o); }};
}

}  // namespace zeltool
