// ZEL threads. Every thread that calls the platform has a TID: the main
// thread is 1, threads started with DosCreateThread or _beginthread get
// 2, 3, ...; a host thread that calls in without being started that way
// (a test's own thread, say) is given the next free id on its first call.
//
// checkpoint() is called at the entry of every platform call: it is where a
// suspended thread stops (DosSuspendThread is cooperative), and where every
// thread but the one ending the process stops once the process is ending.
#ifndef ZEL_CONTROL_THREADS_H
#define ZEL_CONTROL_THREADS_H

#include <zel/types.h>

namespace zel::threads {

TID current();
void checkpoint();
// Marks the calling thread as the one that ends the process: from now on
// every other thread stops at its next checkpoint.
void beginProcessExit();
bool processExiting();
// Blocking waits inside the platform (semaphores, reads of pipes) call
// checkpoint() before and after the wait, so a suspension that arrives
// meanwhile holds the thread when the wait returns.
//
// suspend/resume are DosSuspendThread/DosResumeThread (for the platform's own
// callers): an unknown TID gives ERROR_INVALID_THREADID; a thread suspending
// itself stops at once.
APIRET suspend(TID tid);
APIRET resume(TID tid);
// DosWaitThread for thread tid: NO_ERROR once it has ended (at once with
// noWait: ERROR_THREAD_NOT_TERMINATED while it runs); ERROR_INVALID_THREADID
// when no thread has that id.
APIRET waitForEnd(TID tid, bool noWait);
// Ends the calling thread (DosExit(EXIT_THREAD) on a thread other than 1):
// its TID is released and the host thread ends.
[[noreturn]] void exitThread();

}  // namespace zel::threads

#endif
