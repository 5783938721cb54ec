// Pipes and child processes of the older system generation: DosMakePipe
// over DosCreatePipe, DosCwait over DosWaitChild.
//
// A process id of the older form is 16 bits: the low 16 bits of the host's
// id, which may be wider. DosCwait finds the child a 16-bit id stands for
// among this process's own children, running or ended and not yet waited
// for, and waits for it by its whole id.
#include "control/threads.h"

#include <zel/older.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The whole id of this process's child whose low 16 bits are pid16 (read
// from /proc, where a child that has ended stays until it is collected);
// pid16 itself when there is none, so that DosWaitChild gives its answer
// for an id that is no child.
PID childFor(PID16 pid16) {
    pid_t self = ::getpid();
    PID found = pid16;
    DIR* d = ::opendir("/proc");
    if (!d) return found;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        unsigned long pid = std::strtoul(e->d_name, &end, 10);
        if (!end || *end || pid == 0 || (pid & 0xFFFFu) != pid16) continue;
        std::string path = std::string("/proc/") + e->d_name + "/stat";
        FILE* f = std::fopen(path.c_str(), "re");
        if (!f) continue;
        char line[512];
        size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        line[n] = '\0';
        // "pid (name) state ppid ...": the name may hold blanks and ')'.
        const char* close = std::strrchr(line, ')');
        long ppid = 0;
        char state = 0;
        if (close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self) {
            found = static_cast<PID>(pid);
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

using zel::threads::checkpoint;

extern "C" APIRET16 APIENTRY DosMakePipe(PHFILE16 phfRead, PHFILE16 phfWrite, USHORT cbPipe) {
    checkpoint();
    if (!phfRead || !phfWrite) return ERROR_INVALID_PARAMETER;
    HFILE rd = 0, wr = 0;
    APIRET rc = DosCreatePipe(&rd, &wr, cbPipe);
    if (rc) return static_cast<APIRET16>(rc);
    if (rd > 0xFFFFu || wr > 0xFFFFu) {  // cannot happen with today's table; kept honest
        DosClose(rd);
        DosClose(wr);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    *phfRead = static_cast<HFILE16>(rd);
    *phfWrite = static_cast<HFILE16>(wr);
    return NO_ERROR;
}

extern "C" APIRET16 APIENTRY DosCwait(USHORT fScope, USHORT fWait, PRESULTCODES16 prescResults, PPID16 ppidProcess,
                                      PID16 pidWaitProcess) {
    checkpoint();
    RESULTCODES res{};
    PID which = 0;
    PID pid = pidWaitProcess == 0 ? 0 : childFor(pidWaitProcess);
    APIRET rc = DosWaitChild(fScope, fWait, &res, &which, pid);
    if (rc) return static_cast<APIRET16>(rc);
    if (prescResults) {
        prescResults->codeTerminate = static_cast<USHORT>(res.codeTerminate);
        prescResults->codeResult = static_cast<USHORT>(res.codeResult);
    }
    if (ppidProcess) *ppidProcess = static_cast<PID16>(which & 0xFFFFu);
    return NO_ERROR;
}
