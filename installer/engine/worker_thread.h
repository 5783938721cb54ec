// The installation worker thread: started once during start-up, it works
// in passes, one per diskette, each released by a post of workerEvent from
// the transfer status dialog. A pass transfers the selected groups'
// directories (unless /T was given), places the read-me on the first pass,
// and on the last pass (installState.passNumber == diskCount) updates the
// configuration file, copies the object files and creates the desktop
// objects. It ends every pass by posting UM_PASSDONE. In install every pass
// transfers, the first one also leaves the command file of deferred desktop
// objects, and the last one only shows text 43.
#ifndef INSTALLER_ENGINE_WORKER_THREAD_H
#define INSTALLER_ENGINE_WORKER_THREAD_H

// The thread's entry; never returns.
void WorkerMain(void* unused);

// One pass, as WorkerMain runs it once workerEvent has been posted: counts
// installState.passNumber up and runs the pass's phases. Exposed for the
// tests, which run passes on a thread of their own.
void RunWorkerPass(void);

#endif
