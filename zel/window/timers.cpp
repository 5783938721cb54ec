// Window timers (zel/paint.h). One host thread of the window system keeps
// every timer of the process in order of when it fires next and posts
// WM_TIMER to its window like any other post, so the message is handled on
// the window's own thread inside its message loop. A timer whose window
// has gone (the post fails) ends there.
#include "internal.h"

#include "control/threads.h"

#include <zel/paint.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace zel::win {
namespace {

using Clock = std::chrono::steady_clock;
constexpr ULONG MIN_PERIOD_MS = 10;

struct Timer {
    ULONG periodMs = 0;
    Clock::time_point next;
};

struct Timers {
    std::mutex lock;
    std::condition_variable cv;
    std::map<std::pair<HWND, ULONG>, Timer> all;
    bool running = false;
};

Timers& timers() {
    static Timers* t = new Timers;  // never destroyed: its thread may outlive static destructors
    return *t;
}

void run() {
    Timers& t = timers();
    std::unique_lock<std::mutex> l(t.lock);
    for (;;) {
        if (t.all.empty()) {
            t.cv.wait(l);
            continue;
        }
        auto first = t.all.begin();
        for (auto it = t.all.begin(); it != t.all.end(); ++it)
            if (it->second.next < first->second.next) first = it;
        // A copy: the timer may be stopped (its entry erased) during the wait.
        Clock::time_point due = first->second.next;
        if (Clock::now() < due) {
            t.cv.wait_until(l, due);
            continue;
        }
        std::pair<HWND, ULONG> key = first->first;
        Timer& fired = first->second;
        fired.next += std::chrono::milliseconds(fired.periodMs);
        if (fired.next < Clock::now()) fired.next = Clock::now() + std::chrono::milliseconds(fired.periodMs);
        l.unlock();
        bool posted = WinPostMsg(key.first, WM_TIMER, MPFROMLONG(key.second), nullptr);
        l.lock();
        if (!posted) t.all.erase(key);
    }
}

}  // namespace
}  // namespace zel::win

using namespace zel::win;

extern "C" {

ULONG APIENTRY WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    zel::threads::checkpoint();
    if (idTimer == 0) return 0;
    {
        Locked<> w(hwnd);
        if (!w) return 0;
    }
    Timers& t = timers();
    std::lock_guard<std::mutex> g(t.lock);
    ULONG period = std::max(dtTimeout, MIN_PERIOD_MS);
    t.all[{hwnd, idTimer}] = Timer{period, Clock::now() + std::chrono::milliseconds(period)};
    if (!t.running) {
        t.running = true;
        std::thread(run).detach();
    }
    t.cv.notify_all();
    return idTimer;
}

BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    zel::threads::checkpoint();
    Timers& t = timers();
    std::lock_guard<std::mutex> g(t.lock);
    bool had = t.all.erase({hwnd, idTimer}) > 0;
    t.cv.notify_all();
    return had ? TRUE : FALSE;
}

}  // extern "C"
