// Child processes: DosExecPgm, DosWaitChild, DosKillProcess, and
// ZelQueryArgString.
//
// A ZEL program file is a host executable. It is started directly with
// posix_spawn, never through a shell: argument 0 is the argument block's
// program name, the argument string is split at blanks into the further
// arguments, and no text of either is interpreted. The child's descriptors
// 0, 1 and 2 are this process's handles 0, 1 and 2 (see handles.h); every
// other descriptor is closed in the child.
//
// The argument string itself, unsplit, reaches the child in the variable
// ZEL_ARGSTRING of its environment; ZelQueryArgString gives it back, and
// uses it only when splitting it gives exactly the arguments the process
// has (so a value inherited from some other start is never taken).
//
// A command file (a name ending in ".CMD", any case) is not a host program:
// it runs under the command processor, started with argument 0 the
// processor's name, argument 1 the command file's ZEL path and the argument
// string's pieces after it. The processor is the program file \ZEL\CMD.EXE
// of the boot drive (`zel new` puts it there); on a machine without one, the
// host program named by ZEL_COMMAND_PROCESSOR (`zel run` sets it to the
// processor of its own build; its argument 0 is then "CMD.EXE"). When neither is there the start fails with
// ERROR_FILE_NOT_FOUND and pObjname names the missing \ZEL\CMD.EXE.
//
// The table of children holds every process started here that has not been
// waited for. A child is reaped only under the table's lock, and a kill
// checks the table under the same lock, so a process id is never signalled
// after the host could have reused it.
#include "current_dir.h"
#include "exec_hook.h"
#include "handles.h"
#include "host_processes.h"
#include "host_tree.h"
#include "machine.h"
#include "machine_snapshot.h"
#include "paths.h"
#include "pipe_ahead.h"
#include "threads.h"
#include "transcript.h"

#include <zel/argstring.h>
#include <zel/dos.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using zel::threads::checkpoint;

constexpr const char* ARGSTRING_ENV = "ZEL_ARGSTRING";
constexpr const char* COMMAND_PROCESSOR_ENV = "ZEL_COMMAND_PROCESSOR";
constexpr const char* COMMAND_PROCESSOR = "\\ZEL\\CMD.EXE";

// How long a wait for "any child" pauses when an ended child that it may not
// collect keeps answering (see awaitEnd).
constexpr long FOREIGN_CHILD_PAUSE_MS = 20;
// A program file still open for writing in another thread's child that has
// not reached its exec yet (ETXTBSY) is tried again this often, this far apart.
constexpr int BUSY_FILE_TRIES = 50;
constexpr long BUSY_FILE_PAUSE_MS = 10;

struct Children {
    std::mutex lock;
    // pid -> started with EXEC_SYNC (its own DosExecPgm waits for it; a
    // wait for "any child" leaves it alone).
    std::map<pid_t, bool> started;
};

std::atomic<const zel::exechook::Hook*>& execHook() {
    static std::atomic<const zel::exechook::Hook*> hook{nullptr};
    return hook;
}

Children& children() {
    static Children* c = new Children;  // never destroyed
    return *c;
}

void sleepMs(long ms) {
    struct timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void decode(int status, RESULTCODES& rc) {
    if (WIFEXITED(status)) {
        rc.codeTerminate = TC_EXIT;
        rc.codeResult = static_cast<ULONG>(WEXITSTATUS(status));
        return;
    }
    rc.codeResult = 0;
    int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    switch (sig) {
        case SIGSEGV:
        case SIGBUS:
        case SIGILL:
        case SIGFPE: rc.codeTerminate = TC_TRAP; break;
        case SIGABRT: rc.codeTerminate = TC_EXCEPTION; break;
        default: rc.codeTerminate = TC_KILLPROCESS; break;
    }
}

enum class Reap { Running, Ended, Gone };

// With the table locked: collects pid if it has ended.
Reap reapLocked(Children& c, pid_t pid, int& status) {
    pid_t r;
    do {
        r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return Reap::Running;
    c.started.erase(pid);
    return r == pid ? Reap::Ended : Reap::Gone;  // Gone: collected behind our back
}

// Blocks until pid (or, with pid -1, some child) has ended, without
// collecting it.
void awaitEnd(pid_t pid) {
    siginfo_t si;
    std::memset(&si, 0, sizeof si);
    int rc;
    do {
        rc = ::waitid(pid > 0 ? P_PID : P_ALL, pid > 0 ? static_cast<id_t>(pid) : 0, &si,
                      WEXITED | WNOWAIT);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return;  // nothing to wait for: the caller looks again
    if (pid > 0) return;
    // An ended child that this wait may not collect (one that some other
    // part of the host process started, or one whose EXEC_SYNC start is
    // collecting it) answers every wait at once: pause instead of spinning.
    bool mine = false;
    {
        Children& c = children();
        std::lock_guard<std::mutex> g(c.lock);
        auto it = c.started.find(si.si_pid);
        mine = it != c.started.end() && !it->second;
    }
    if (!mine) sleepMs(FOREIGN_CHILD_PAUSE_MS);
}

// Waits for one child, as DosWaitChild does. pid 0: any child not started
// synchronously.
APIRET waitChild(pid_t pid, bool wait, RESULTCODES& res, pid_t& which) {
    Children& c = children();
    for (;;) {
        {
            std::lock_guard<std::mutex> g(c.lock);
            std::vector<pid_t> candidates;
            if (pid != 0) {
                if (!c.started.count(pid)) return ERROR_INVALID_PROCID;
                candidates.push_back(pid);
            } else {
                for (auto& [p, sync] : c.started)
                    if (!sync) candidates.push_back(p);
                if (candidates.empty()) return ERROR_WAIT_NO_CHILDREN;
            }
            for (pid_t p : candidates) {
                int status = 0;
                Reap r = reapLocked(c, p, status);
                if (r == Reap::Running) continue;
                if (r == Reap::Gone) {
                    if (pid != 0) return ERROR_WAIT_NO_CHILDREN;
                    continue;
                }
                decode(status, res);
                which = p;
                return NO_ERROR;
            }
        }
        if (!wait) return ERROR_CHILD_NOT_COMPLETE;
        // A child may be writing into a pipe that still holds bytes this
        // process has read: they leave it before the wait.
        zel::pipeahead::settleAll();
        awaitEnd(pid != 0 ? pid : -1);
    }
}

// The ids of every process whose parent is in `of`.
std::vector<pid_t> childrenOf(const std::set<pid_t>& of) {
    std::vector<pid_t> out;
    for (pid_t p : zel::hostproc::processIds()) {
        pid_t parent = 0;
        if (zel::hostproc::parentOf(p, parent) && of.count(parent)) out.push_back(p);
    }
    return out;
}

// Kills pid and all its descendants. Each process found is stopped first, so
// none can start new ones while the tree is collected; then all are killed.
void killTree(pid_t root) {
    std::set<pid_t> tree{root};
    ::kill(root, SIGSTOP);
    for (bool grown = true; grown;) {
        grown = false;
        for (pid_t p : childrenOf(tree)) {
            if (tree.insert(p).second) {
                ::kill(p, SIGSTOP);
                grown = true;
            }
        }
    }
    for (pid_t p : tree) ::kill(p, SIGKILL);
}

// Splits the argument string at blanks (spaces and tabs); empty pieces vanish.
void splitArgs(const char* s, std::vector<std::string>& out) {
    std::string cur;
    for (; *s; ++s) {
        if (*s == ' ' || *s == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += *s;
        }
    }
    if (!cur.empty()) out.push_back(cur);
}

bool isZelVariable(const char* entry) {
    return std::strncmp(entry, "ZEL_", 4) == 0;
}

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Sets NAME=value in env, replacing every entry of that name.
void setVariable(std::vector<std::string>& env, const std::string& name, const std::string& value) {
    std::string entry = name + "=" + value;
    bool replaced = false;
    for (auto& e : env) {
        if (nameOf(e) == name) {
            e = entry;
            replaced = true;
        }
    }
    if (!replaced) env.push_back(entry);
}

// The child's environment: ours, or the block pEnv ("NAME=VALUE" strings,
// an empty one at the end) with our ZEL_* variables added where it has none;
// in both, ZEL_MACHINE names the machine this process runs on and
// ZEL_ARGSTRING holds the child's argument string.
std::vector<std::string> childEnvironment(PCSZ pEnv, const std::string& argString, const zel::MachineConfig& m) {
    std::vector<std::string> env;
    std::set<std::string> names;
    if (pEnv) {
        for (const char* p = pEnv; *p; p += std::strlen(p) + 1) {
            env.emplace_back(p);
            names.insert(nameOf(env.back()));
        }
    }
    for (char** e = environ; e && *e; ++e) {
        if (pEnv && !isZelVariable(*e)) continue;
        std::string entry(*e);
        if (names.insert(nameOf(entry)).second) env.push_back(entry);
    }
    if (zel::machineAttached()) setVariable(env, zel::ZEL_MACHINE_ENV, m.folder);
    setVariable(env, ARGSTRING_ENV, argString);
    // The child begins where this process is (current_dir.h).
    std::string here = zel::curdir::forChild(m);
    if (!here.empty()) setVariable(env, zel::curdir::ZEL_CURDIR_ENV, here);
    return env;
}

bool endsWithCmd(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".CMD";
}

bool runnableFile(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// The command processor: its ZEL name (the child's argument 0) and host
// file. False when the machine has none.
bool commandProcessor(const zel::MachineConfig& m, std::string& zelName, std::string& hostFile) {
    zelName = std::string(1, m.boot) + ":" + COMMAND_PROCESSOR;
    zel::paths::Resolved onDrive = zel::paths::resolve(m, zelName);
    const struct stat& st = onDrive.status;
    if (onDrive.error == 0 && onDrive.exists && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0) {
        zelName = onDrive.zelPath;
        hostFile = onDrive.hostPath;
        return true;
    }
    const char* fallback = std::getenv(COMMAND_PROCESSOR_ENV);
    if (fallback && *fallback == '/' && runnableFile(fallback)) {
        zelName = "CMD.EXE";
        hostFile = fallback;
        return true;
    }
    return false;
}

// The pieces the argument string splits into (no program name).
std::vector<std::string> piecesOf(const std::string& argString) {
    std::vector<std::string> out;
    splitArgs(argString.c_str(), out);
    return out;
}

// This process's host arguments 1, 2, ... as the host started it.
std::vector<std::string> ownArguments() {
    std::string all;
    zel::hosttree::readFile("/proc/self/cmdline", all);
    std::vector<std::string> args;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());
    return args;
}

APIRET spawnError(int err) {
    switch (err) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case ENOEXEC:
        case EISDIR:
        case ELIBBAD: return ERROR_BAD_EXE_FORMAT;
        case ENOMEM:
        case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
        case E2BIG: return ERROR_INVALID_PARAMETER;
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        default: return ERROR_GEN_FAILURE;
    }
}

// Starts the host file; returns 0 and the pid, or a host errno.
int spawn(const std::string& file, const std::vector<std::string>& args, const std::vector<std::string>& env,
          pid_t& pid, int extraFd) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int n = 0; n < 3; ++n) {
        int fd = zel::handles::standardFd(n);
        // A closed standard handle reaches the child as the null device, so
        // that the child's next open cannot land on 0, 1 or 2 and catch
        // output meant for the terminal.
        if (fd >= 0)
            posix_spawn_file_actions_adddup2(&fa, fd, n);
        else
            posix_spawn_file_actions_addopen(&fa, n, "/dev/null", n == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // The hook's descriptor (exec_hook.h) is never CHILD_FD itself, so the
    // copy clears its close-on-exec mark.
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&fa, extraFd, zel::exechook::CHILD_FD);
    posix_spawn_file_actions_addclosefrom_np(&fa, extraFd >= 0 ? zel::exechook::CHILD_FD + 1 : 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, deflt;
    sigemptyset(&none);
    sigemptyset(&deflt);
    // The runtime ignores SIGPIPE; a child starts with every signal at its
    // default and none blocked, whatever the starting thread had.
    sigaddset(&deflt, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &deflt);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    int rc = 0;
    // A program file that was just copied may still be open for writing in
    // a child of another thread that has not reached its exec yet.
    for (int attempt = 0; attempt < BUSY_FILE_TRIES; ++attempt) {
        rc = posix_spawn(&pid, file.c_str(), &fa, &attr, argv.data(), envp.data());
        if (rc != ETXTBSY) break;
        sleepMs(BUSY_FILE_PAUSE_MS);
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return rc;
}

}  // namespace

extern "C" APIRET APIENTRY DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg,
                                      PCSZ pEnv, PRESULTCODES pRes, PCSZ pName) {
    checkpoint();
    if (!pName || !pRes) return ERROR_INVALID_PARAMETER;
    if (execFlag != EXEC_SYNC && execFlag != EXEC_ASYNC && execFlag != EXEC_ASYNCRESULT)
        return ERROR_INVALID_FUNCTION;

    std::vector<std::string> args;
    const char* argString = "";
    if (pArg) {
        args.emplace_back(pArg);
        argString = pArg + std::strlen(pArg) + 1;
    }
    if (args.empty() || args[0].empty()) {
        args.assign(1, pName);
    }
    splitArgs(argString, args);

    zel::transcript::line("exec " + zel::transcript::quote(pName) + " " +
                          zel::transcript::quote(argString));

    // On failure pObjname names what could not be started.
    auto failNaming = [&](PCSZ what, APIRET rc) {
        if (pObjname && cbObjname > 0) {
            size_t n = std::min(std::strlen(what), static_cast<size_t>(cbObjname) - 1);
            std::memcpy(pObjname, what, n);
            pObjname[n] = 0;
        }
        return rc;
    };
    auto fail = [&](APIRET rc) { return failNaming(pName, rc); };

    // One snapshot of the machine for the whole start: the program's path,
    // the command processor and the child's environment.
    const auto held = zel::machineSnapshot();
    const zel::MachineConfig& machine = *held;
    zel::paths::Resolved where = zel::paths::resolve(machine, pName);
    if (where.error) return fail(where.error);
    if (!where.exists) return fail(ERROR_FILE_NOT_FOUND);
    if (where.isDir) return fail(ERROR_ACCESS_DENIED);
    const struct stat& st = where.status;
    if (!S_ISREG(st.st_mode)) return fail(ERROR_BAD_EXE_FORMAT);

    std::string hostFile = where.hostPath;
    std::string childArgString = argString;
    if (endsWithCmd(where.zelPath)) {
        std::string processor;
        if (!commandProcessor(machine, processor, hostFile))
            return failNaming(processor.c_str(), ERROR_FILE_NOT_FOUND);
        std::vector<std::string> pieces(args.begin() + 1, args.end());
        args = {processor, where.zelPath};
        args.insert(args.end(), pieces.begin(), pieces.end());
        childArgString = *argString ? where.zelPath + " " + argString : where.zelPath;
    } else if ((st.st_mode & 0111) == 0) {
        return fail(ERROR_BAD_EXE_FORMAT);
    }

    pid_t pid = 0;
    std::vector<std::string> env = childEnvironment(pEnv, childArgString, machine);
    const zel::exechook::Hook* hook = execHook().load();
    int extraFd = hook ? hook->prepare(env) : -1;
    int err = spawn(hostFile, args, env, pid, extraFd);
    if (hook && extraFd >= 0) hook->started(extraFd, err ? 0 : pid);
    if (err) return fail(spawnError(err));
    {
        Children& c = children();
        std::lock_guard<std::mutex> g(c.lock);
        c.started[pid] = execFlag == EXEC_SYNC;
    }

    if (execFlag != EXEC_SYNC) {
        pRes->codeTerminate = static_cast<ULONG>(pid);
        pRes->codeResult = 0;
        return NO_ERROR;
    }
    pid_t which = 0;
    RESULTCODES res{};
    APIRET rc = waitChild(pid, true, res, which);
    checkpoint();
    if (rc) return rc;
    *pRes = res;
    return NO_ERROR;
}

void zel::exechook::set(const Hook* hook) { execHook().store(hook); }

extern "C" APIRET APIENTRY DosWaitChild(ULONG action, ULONG option, PRESULTCODES pres, PPID ppid,
                                        PID pid) {
    checkpoint();
    // DCWA_PROCESSTREE waits for the child itself as DCWA_PROCESS does: its
    // descendants are not this process's children.
    if (action > DCWA_PROCESSTREE || option > DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
    if (pid > 0x7FFFFFFFu) return ERROR_INVALID_PROCID;
    RESULTCODES res{};
    pid_t which = 0;
    APIRET rc = waitChild(static_cast<pid_t>(pid), option == DCWW_WAIT, res, which);
    checkpoint();
    if (rc) return rc;
    if (pres) *pres = res;
    if (ppid) *ppid = static_cast<PID>(which);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosKillProcess(ULONG action, PID pid) {
    checkpoint();
    if (action != DKP_PROCESS && action != DKP_PROCESSTREE) return ERROR_INVALID_PARAMETER;
    if (pid == 0 || pid > 0x7FFFFFFFu) return ERROR_INVALID_PROCID;
    Children& c = children();
    std::lock_guard<std::mutex> g(c.lock);
    if (!c.started.count(static_cast<pid_t>(pid))) return ERROR_INVALID_PROCID;
    if (action == DKP_PROCESSTREE)
        killTree(static_cast<pid_t>(pid));
    else
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY ZelQueryArgString(PCHAR pBuf, ULONG cbBuf, PULONG pcbActual) {
    checkpoint();
    if (!pcbActual || (!pBuf && cbBuf > 0)) return ERROR_INVALID_PARAMETER;
    std::vector<std::string> own = ownArguments();
    const char* given = std::getenv(ARGSTRING_ENV);
    std::string text;
    if (given && piecesOf(given) == own) {
        text = given;
    } else {
        for (size_t i = 0; i < own.size(); ++i) text += (i ? " " : "") + own[i];
    }
    if (text.size() > 0xFFFFFFFEu) return ERROR_BUFFER_OVERFLOW;
    *pcbActual = static_cast<ULONG>(text.size());
    if (text.size() + 1 > cbBuf) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pBuf, text.c_str(), text.size() + 1);
    return NO_ERROR;
}
