#include "engine/worker_thread.h"

#include "shell/install_state.h"

// For now the worker only waits for its passes: the phases of a pass (the
// transfer, the read-me, the configuration and the desktop) and the end of
// pass message join here with the installation itself.
void WorkerMain(void* unused) {
    (void)unused;
    WinCreateMsgQueue(installState.anchorBlock, 0);
    for (;;) {
        DosWaitEventSem(installState.workerEvent, SEM_INDEFINITE_WAIT);
        ULONG posts = 0;
        DosResetEventSem(installState.workerEvent, &posts);
    }
}
