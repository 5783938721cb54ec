// Pipes and child processes of the older system generation: DosMakePipe
// over DosCreatePipe, DosCwait over DosWaitChild.
//
// A process id of the older form is 16 bits: the low 16 bits of the host's
// id, which may be wider. DosCwait finds the child a 16-bit id stands for
// among this process's own children, running or ended and not yet waited
// for, and waits for it by its whole id.
#include "control/host_processes.h"
#include "control/threads.h"

#include <zel/older.h>

#include <unistd.h>

namespace {

// The older form's process ids and file handles are 16 bits wide.
constexpr PID PID16_BITS = 0xFFFF;
constexpr HFILE LAST_HFILE16 = 0xFFFF;

// The whole id of this process's child whose low 16 bits are pid16 (read
// from /proc, where a child that has ended stays until it is collected);
// pid16 itself when there is none, so that DosWaitChild gives its answer
// for an id that is no child.
PID childFor(PID16 pid16) {
    pid_t self = ::getpid();
    for (pid_t pid : zel::hostproc::processIds()) {
        pid_t parent = 0;
        if ((static_cast<PID>(pid) & PID16_BITS) != pid16) continue;
        if (zel::hostproc::parentOf(pid, parent) && parent == self) return static_cast<PID>(pid);
    }
    return pid16;
}

}  // namespace

using zel::threads::checkpoint;

extern "C" APIRET16 APIENTRY DosMakePipe(PHFILE16 phfRead, PHFILE16 phfWrite, USHORT cbPipe) {
    checkpoint();
    if (!phfRead || !phfWrite) return ERROR_INVALID_PARAMETER;
    HFILE rd = 0, wr = 0;
    APIRET rc = DosCreatePipe(&rd, &wr, cbPipe);
    if (rc) return static_cast<APIRET16>(rc);
    if (rd > LAST_HFILE16 || wr > LAST_HFILE16) {  // cannot happen with today's table; kept honest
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
    if (ppidProcess) *ppidProcess = static_cast<PID16>(which & PID16_BITS);
    return NO_ERROR;
}
