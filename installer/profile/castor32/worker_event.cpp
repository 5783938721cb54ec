// castor32: workerEvent is an event semaphore.
#include "shell/worker_event.h"

#include "shell/install_state.h"

APIRET CreateWorkerEvent(void) {
    return DosCreateEventSem(nullptr, &installState.workerEvent, DC_SEM_SHARED, FALSE);
}

void WaitForWorkerRelease(void) {
    DosWaitEventSem(installState.workerEvent, SEM_INDEFINITE_WAIT);
    // Posting leaves the event posted, so without this reset the next wait would return at once;
    // several posts before it release one pass.
    ULONG posts = 0;
    DosResetEventSem(installState.workerEvent, &posts);
}

void ReleaseWorker(void) {
    DosPostEventSem(installState.workerEvent);
}
