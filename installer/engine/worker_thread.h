// The installation worker thread: started once during start-up, it works
// in passes, one per diskette, each released by a post of workerEvent.
#ifndef INSTALLER_ENGINE_WORKER_THREAD_H
#define INSTALLER_ENGINE_WORKER_THREAD_H

// The thread's entry; never returns.
void WorkerMain(void* unused);

#endif
