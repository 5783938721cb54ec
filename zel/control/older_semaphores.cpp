// RAM semaphores of the older system generation: a 32-bit cell in the
// program's own data, nonzero while set.
//
// Every access to a cell goes through these calls, under one lock of the
// process; a clear wakes the waiters of every cell, and each looks at its
// own again. A clear releases the threads that wait on the cell at that
// moment even when another thread sets it again before they run: each
// waiter also watches the count of clears of its cell (kept while the cell
// has waiters), not only the cell.
//
// Like every blocking wait of the platform, DosSemWait passes the thread's
// checkpoint before and after the wait, so a thread suspended meanwhile
// (DosSuspendThread is cooperative) stops there once the wait ends.
#include "control/ramsem.h"
#include "control/threads.h"

#include <zel/older.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

struct Waiters {
    int count = 0;        // threads waiting on the cell
    uint64_t clears = 0;  // clears of the cell while it had waiters
};

struct RamSems {
    std::mutex lock;
    std::condition_variable cleared;
    std::unordered_map<const RAMSEM*, Waiters> waiting;
};

RamSems& sems() {
    static RamSems* s = new RamSems;  // never destroyed: waiters may outlive main
    return *s;
}

}  // namespace

namespace zel::ramsem {

int waiters(const RAMSEM* sem) {
    RamSems& s = sems();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.waiting.find(sem);
    return it == s.waiting.end() ? 0 : it->second.count;
}

}  // namespace zel::ramsem

using zel::threads::checkpoint;

extern "C" APIRET16 APIENTRY DosSemSet(PRAMSEM hsem) {
    checkpoint();
    if (!hsem) return ERROR_INVALID_HANDLE;
    RamSems& s = sems();
    std::lock_guard<std::mutex> g(s.lock);
    *hsem = 1;
    return NO_ERROR;
}

extern "C" APIRET16 APIENTRY DosSemClear(PRAMSEM hsem) {
    checkpoint();
    if (!hsem) return ERROR_INVALID_HANDLE;
    RamSems& s = sems();
    std::lock_guard<std::mutex> g(s.lock);
    *hsem = 0;
    auto it = s.waiting.find(hsem);
    if (it != s.waiting.end()) {
        ++it->second.clears;
        s.cleared.notify_all();
    }
    return NO_ERROR;
}

extern "C" APIRET16 APIENTRY DosSemWait(PRAMSEM hsem, LONG lTimeout) {
    checkpoint();
    if (!hsem) return ERROR_INVALID_HANDLE;
    if (lTimeout < SEM_INDEFINITE_WAIT16) return ERROR_INVALID_PARAMETER;
    RamSems& s = sems();
    APIRET16 rc = NO_ERROR;
    {
        std::unique_lock<std::mutex> l(s.lock);
        if (*hsem == 0) return NO_ERROR;
        if (lTimeout == SEM_IMMEDIATE_RETURN16) return ERROR_SEM_TIMEOUT;
        // unordered_map keeps its elements in place: the reference outlives
        // other cells' entries coming and going.
        Waiters& w = s.waiting[hsem];
        ++w.count;
        uint64_t seen = w.clears;
        auto released = [&] { return *hsem == 0 || w.clears != seen; };
        if (lTimeout == SEM_INDEFINITE_WAIT16) {
            s.cleared.wait(l, released);
        } else if (!s.cleared.wait_for(l, std::chrono::milliseconds(lTimeout), released)) {
            rc = ERROR_SEM_TIMEOUT;
        }
        if (--w.count == 0) s.waiting.erase(hsem);
    }
    checkpoint();
    return rc;
}
