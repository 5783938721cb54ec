// ZEL threads on host threads.
//
// Every thread that calls the platform has a record in one table, found by
// its TID. Suspension and the end of the process are cooperative: they set
// flags in the table, and the affected thread stops when it next passes
// checkpoint(). The table and its lock are never destroyed, so threads that
// are still blocked while the host process runs its static destructors
// (a test binary returning from main) touch nothing that is gone.
#include "threads.h"

#include <zel/dos.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace zel::threads {
namespace {

// Programs ask for small stacks (the installer's worker asks for 32 KB); the
// platform's own calls (window system, fonts, sanitizers) need far more.
// Stacks are reserved lazily by the host, so a generous floor costs nothing.
constexpr size_t MIN_STACK = 4u << 20;

struct Rec {
    TID tid = 0;
    bool suspended = false;
};

struct State {
    std::mutex lock;
    std::condition_variable cv;
    std::map<TID, std::shared_ptr<Rec>> table;
    TID next = 2;
    bool exiting = false;
    TID exiter = 0;
    // Number of suspended threads, plus one once the process is ending: while
    // it is 0 a checkpoint costs one atomic load.
    std::atomic<int> attention{0};
};

State& state() {
    static State* s = new State;  // never destroyed, see above
    return *s;
}

// Called with the lock held.
void forget(State& st, const std::shared_ptr<Rec>& rec) {
    auto it = st.table.find(rec->tid);
    if (it == st.table.end() || it->second != rec) return;
    if (rec->suspended) {
        rec->suspended = false;
        st.attention.fetch_sub(1);
    }
    st.table.erase(it);
    st.cv.notify_all();
}

// The calling thread's record; released when the host thread ends.
struct Self {
    std::shared_ptr<Rec> rec;
    ~Self() { release(); }
    void release() {
        if (!rec) return;
        State& st = state();
        std::lock_guard<std::mutex> g(st.lock);
        forget(st, rec);
        rec.reset();
    }
};
thread_local Self self;

Rec& me() {
    if (!self.rec) {
        State& st = state();
        auto rec = std::make_shared<Rec>();
        std::lock_guard<std::mutex> g(st.lock);
        // The host's initial thread is the process's main thread: TID 1.
        bool mainThread = ::gettid() == ::getpid() && !st.table.count(1);
        rec->tid = mainThread ? 1 : st.next++;
        st.table[rec->tid] = rec;
        self.rec = rec;
    }
    return *self.rec;
}

bool mustStop(const State& st, const Rec& r) {
    if (st.exiting) return st.exiter != r.tid;
    return r.suspended;
}

struct Start {
    std::shared_ptr<Rec> rec;
    std::function<void()> body;
};

void* trampoline(void* arg) {
    std::unique_ptr<Start> start(static_cast<Start*>(arg));
    self.rec = start->rec;
    checkpoint();  // a thread created suspended waits here
    start->body();
    self.release();
    return nullptr;
}

// Starts a thread running body; returns its TID, or 0 when the host refuses.
TID startThread(std::function<void()> body, size_t stack, bool suspended, PTID out) {
    State& st = state();
    me();  // the creator has a TID before its threads do
    auto rec = std::make_shared<Rec>();
    {
        std::lock_guard<std::mutex> g(st.lock);
        rec->tid = st.next++;
        rec->suspended = suspended;
        if (suspended) st.attention.fetch_add(1);
        st.table[rec->tid] = rec;
    }
    // The new thread may look at the id (a program stores it in a global)
    // before pthread_create returns here.
    if (out) *out = rec->tid;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    size_t size = std::max(stack, MIN_STACK);
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);

    auto* start = new Start{rec, std::move(body)};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, trampoline, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        if (out) *out = 0;
        std::lock_guard<std::mutex> g(st.lock);
        forget(st, rec);
        return 0;
    }
    return rec->tid;
}

}  // namespace

TID current() { return me().tid; }

void checkpoint() {
    State& st = state();
    if (st.attention.load() == 0) return;
    Rec& r = me();
    std::unique_lock<std::mutex> l(st.lock);
    // Once the process is ending this never returns: _exit ends the thread.
    st.cv.wait(l, [&] { return !mustStop(st, r); });
}

void beginProcessExit() {
    State& st = state();
    Rec& r = me();
    std::unique_lock<std::mutex> l(st.lock);
    if (st.exiting) {
        if (st.exiter == r.tid) return;  // the exit list calling back in
        // Another thread is already ending the process: this one stops here.
        st.cv.wait(l, [] { return false; });
    }
    st.exiting = true;
    st.exiter = r.tid;
    st.attention.fetch_add(1);
    st.cv.notify_all();
}

bool processExiting() {
    State& st = state();
    std::lock_guard<std::mutex> g(st.lock);
    return st.exiting;
}

APIRET suspend(TID tid) {
    State& st = state();
    Rec& r = me();
    {
        std::lock_guard<std::mutex> g(st.lock);
        auto it = st.table.find(tid);
        if (it == st.table.end()) return ERROR_INVALID_THREADID;
        // Suspensions do not nest: one resume releases the thread.
        if (!it->second->suspended) {
            it->second->suspended = true;
            st.attention.fetch_add(1);
        }
    }
    if (tid == r.tid) checkpoint();  // suspending oneself stops at once
    return NO_ERROR;
}

APIRET resume(TID tid) {
    State& st = state();
    std::lock_guard<std::mutex> g(st.lock);
    auto it = st.table.find(tid);
    if (it == st.table.end()) return ERROR_INVALID_THREADID;
    // Resuming a thread that is not suspended is not an error; nothing happens.
    if (it->second->suspended) {
        it->second->suspended = false;
        st.attention.fetch_sub(1);
        st.cv.notify_all();
    }
    return NO_ERROR;
}

APIRET waitForEnd(TID tid, bool noWait) {
    State& st = state();
    std::unique_lock<std::mutex> l(st.lock);
    if (!st.table.count(tid)) return ERROR_INVALID_THREADID;
    if (noWait) return ERROR_THREAD_NOT_TERMINATED;
    // A thread's record leaves the table (and the waiters are woken) when
    // the thread ends.
    st.cv.wait(l, [&] { return !st.table.count(tid); });
    return NO_ERROR;
}

void exitThread() {
    self.release();
    pthread_exit(nullptr);
}

}  // namespace zel::threads

using namespace zel;

extern "C" APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag,
                                           ULONG cbStack) {
    threads::checkpoint();
    if (!ptid || !pfn) return ERROR_INVALID_PARAMETER;
    TID tid = threads::startThread([pfn, param] { pfn(param); }, cbStack,
                                   (flag & CREATE_SUSPENDED) != 0, ptid);
    return tid ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}

extern "C" int _beginthread(void (*start)(void*), void* /*stack*/, unsigned stackSize, void* arg) {
    threads::checkpoint();
    if (!start) return -1;
    TID tid = threads::startThread([start, arg] { start(arg); }, stackSize, false, nullptr);
    return tid ? static_cast<int>(tid) : -1;
}

extern "C" APIRET APIENTRY DosSuspendThread(TID tid) {
    threads::checkpoint();
    return threads::suspend(tid);
}

extern "C" APIRET APIENTRY DosResumeThread(TID tid) {
    threads::checkpoint();
    return threads::resume(tid);
}

extern "C" APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option) {
    threads::checkpoint();
    if (!ptid || *ptid == 0 || *ptid == threads::current()) return ERROR_INVALID_THREADID;
    APIRET rc = threads::waitForEnd(*ptid, option == DCWW_NOWAIT);
    threads::checkpoint();
    return rc;
}

extern "C" APIRET APIENTRY DosSleep(ULONG msec) {
    threads::checkpoint();
    if (msec == 0) {
        sched_yield();
    } else {
        struct timespec ts;
        ts.tv_sec = msec / 1000;
        ts.tv_nsec = static_cast<long>(msec % 1000) * 1000000L;
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
    }
    threads::checkpoint();
    return NO_ERROR;
}
