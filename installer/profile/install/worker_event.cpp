// install: workerEvent is a RAM semaphore, a cell of the installer's own
// data that is set while the worker is to wait.
#include "shell/worker_event.h"

#include "shell/install_state.h"

APIRET CreateWorkerEvent(void) {
    return DosSemSet(&installState.workerEvent);
}

void WaitForWorkerRelease(void) {
    DosSemWait(&installState.workerEvent, SEM_INDEFINITE_WAIT16);
    // Armed again at once, so that the next pass waits for the next release.
    DosSemSet(&installState.workerEvent);
}

void ReleaseWorker(void) {
    DosSemClear(&installState.workerEvent);
}
