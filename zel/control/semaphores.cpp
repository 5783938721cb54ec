// Event semaphores. Each lives in this process only (a name and
// DC_SEM_SHARED are accepted but reach no other process). The semaphore is
// posted while its post count is above zero.
//
// Closing a semaphore that threads are waiting on wakes them with
// ERROR_INVALID_HANDLE: the handle they waited on is gone, and leaving them
// blocked forever would hang the program.
#include "threads.h"

#include <zel/dos.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Event handles are given in turn from here: never 0 (which names no
// semaphore), and never given twice.
constexpr HEV FIRST_HEV = 0x00010001u;

struct Event {
    std::mutex lock;
    std::condition_variable cv;
    ULONG postCount = 0;
    bool closed = false;
};

struct Table {
    std::mutex lock;
    std::map<HEV, std::shared_ptr<Event>> events;
    HEV next = FIRST_HEV;
};

Table& table() {
    static Table* t = new Table;  // never destroyed: waiters may outlive main
    return *t;
}

std::shared_ptr<Event> find(HEV hev) {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.events.find(hev);
    return it == t.events.end() ? nullptr : it->second;
}

}  // namespace

using zel::threads::checkpoint;

extern "C" APIRET APIENTRY DosCreateEventSem(PCSZ /*pszName*/, PHEV phev, ULONG flAttr,
                                             BOOL32 fState) {
    checkpoint();
    if (!phev || (flAttr & ~static_cast<ULONG>(DC_SEM_SHARED)) != 0) return ERROR_INVALID_PARAMETER;
    auto ev = std::make_shared<Event>();
    ev->postCount = fState ? 1 : 0;
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    HEV h = t.next++;
    t.events[h] = ev;
    *phev = h;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosCloseEventSem(HEV hev) {
    checkpoint();
    std::shared_ptr<Event> ev;
    {
        Table& t = table();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.events.find(hev);
        if (it == t.events.end()) return ERROR_INVALID_HANDLE;
        ev = it->second;
        t.events.erase(it);
    }
    std::lock_guard<std::mutex> g(ev->lock);
    ev->closed = true;
    ev->cv.notify_all();
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosPostEventSem(HEV hev) {
    checkpoint();
    auto ev = find(hev);
    if (!ev) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(ev->lock);
    // A post of a posted semaphore still counts, but says so.
    bool wasPosted = ev->postCount > 0;
    if (ev->postCount < 0xFFFFFFFFu) ++ev->postCount;
    ev->cv.notify_all();
    return wasPosted ? ERROR_ALREADY_POSTED : NO_ERROR;
}

extern "C" APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt) {
    checkpoint();
    auto ev = find(hev);
    if (!ev) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(ev->lock);
    ULONG count = ev->postCount;
    ev->postCount = 0;
    if (pulPostCt) *pulPostCt = count;
    return count == 0 ? ERROR_ALREADY_RESET : NO_ERROR;
}

extern "C" APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout) {
    checkpoint();
    auto ev = find(hev);
    if (!ev) return ERROR_INVALID_HANDLE;
    APIRET rc = NO_ERROR;
    {
        std::unique_lock<std::mutex> l(ev->lock);
        auto ready = [&] { return ev->postCount > 0 || ev->closed; };
        if (ulTimeout == SEM_INDEFINITE_WAIT) {
            ev->cv.wait(l, ready);
        } else if (!ev->cv.wait_for(l, std::chrono::milliseconds(ulTimeout), ready)) {
            rc = ERROR_TIMEOUT;
        }
        if (rc == NO_ERROR && ev->postCount == 0) rc = ERROR_INVALID_HANDLE;  // closed meanwhile
    }
    checkpoint();
    return rc;
}

extern "C" APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt) {
    checkpoint();
    if (!pulPostCt) return ERROR_INVALID_PARAMETER;
    auto ev = find(hev);
    if (!ev) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(ev->lock);
    *pulPostCt = ev->postCount;
    return NO_ERROR;
}
