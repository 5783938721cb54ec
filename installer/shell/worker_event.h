// The semaphore by which the transfer status dialog releases the worker for
// one pass. castor32 uses an event semaphore, install a RAM semaphore in its
// own data, set while the worker is to wait (profile/*/worker_event.cpp).
// Only the status dialog releases it; only the worker arms it again.
#ifndef INSTALLER_SHELL_WORKER_EVENT_H
#define INSTALLER_SHELL_WORKER_EVENT_H

#include <zel/types.h>

// Creates (castor32) or sets (install) installState.workerEvent, so that
// the worker waits. NO_ERROR or the system's error.
APIRET CreateWorkerEvent(void);

// The worker's wait for its next pass, after which the semaphore is armed
// again for the pass after it.
void WaitForWorkerRelease(void);

// Releases the worker for one pass (the status dialog's WM_INITDLG).
void ReleaseWorker(void);

#endif
