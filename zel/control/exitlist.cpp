// The exit list and DosExit. See exitlist.h for the one path by which a
// process ends.
#include "exitlist.h"

#include "threads.h"
#include "transcript.h"

#include <zel/dos.h>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace zel::exitlist {
namespace {

struct Routine {
    ULONG order = 0;
    uint64_t seq = 0;  // registration order breaks ties
    PFNEXITLIST fn = nullptr;
};

struct State {
    std::mutex lock;
    std::vector<Routine> list;
    uint64_t seq = 0;
    // Set once the process is ending; only the ending thread touches these.
    bool ending = false;
    TID endingThread = 0;
    ULONG code = 0;
    std::vector<Routine> run;
    size_t next = 0;
};

State& state() {
    static State* s = new State;  // never destroyed
    return *s;
}

bool onEndingThread(State& st) {
    std::lock_guard<std::mutex> g(st.lock);
    return st.ending && st.endingThread == threads::current();
}

[[noreturn]] void finish(State& st) {
    transcript::line("exit " + std::to_string(st.code));
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // _exit skips the leak check that a sanitizer build runs at exit; run it
    // here, so a leak in a ZEL program fails its run as it would anywhere.
    __lsan_do_leak_check();
#endif
    ::_exit(static_cast<int>(st.code & 0xFF));
}

// Runs the routines not yet run, then ends the process. A routine that ends
// itself with EXLST_EXIT comes back in here from inside its own frame, which
// is simply abandoned: nothing returns to it.
[[noreturn]] void runRemaining(State& st) {
    for (;;) {
        Routine r;
        {
            std::lock_guard<std::mutex> g(st.lock);
            if (st.next >= st.run.size()) break;
            r = st.run[st.next++];
        }
        r.fn(TC_EXIT);
    }
    finish(st);
}

}  // namespace

void endProcess(ULONG code) {
    threads::beginProcessExit();  // a second thread ending the process stops in here
    State& st = state();
    {
        std::lock_guard<std::mutex> g(st.lock);
        if (!st.ending) {
            st.ending = true;
            st.endingThread = threads::current();
            st.code = code;
            st.run = st.list;
            std::stable_sort(st.run.begin(), st.run.end(), [](const Routine& a, const Routine& b) {
                return a.order != b.order ? a.order < b.order : a.seq < b.seq;
            });
            st.next = 0;
        }
        // else: an exit routine called DosExit; the first code stands and the
        // remaining routines still run.
    }
    runRemaining(st);
}

}  // namespace zel::exitlist

using namespace zel;

extern "C" APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn) {
    threads::checkpoint();
    exitlist::State& st = exitlist::state();
    ULONG fn = ordercode & 0xFF;
    if (fn == EXLST_EXIT) {
        if (!exitlist::onEndingThread(st)) return ERROR_INVALID_FUNCTION;
        exitlist::runRemaining(st);
    }
    if (fn != EXLST_ADD && fn != EXLST_REMOVE) return ERROR_INVALID_FUNCTION;
    if (!pfn) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(st.lock);
    if (st.ending) return ERROR_INVALID_EXITROUTINE_RING;  // the list is already running
    auto it = std::find_if(st.list.begin(), st.list.end(),
                           [pfn](const exitlist::Routine& r) { return r.fn == pfn; });
    if (fn == EXLST_REMOVE) {
        if (it == st.list.end()) return ERROR_INVALID_PARAMETER;
        st.list.erase(it);
        return NO_ERROR;
    }
    // Adding a routine that is already listed moves it to its new order.
    if (it != st.list.end()) st.list.erase(it);
    exitlist::Routine r;
    r.order = (ordercode >> 8) & 0xFF;
    r.seq = st.seq++;
    r.fn = pfn;
    st.list.push_back(r);
    return NO_ERROR;
}

extern "C" void APIENTRY DosExit(ULONG action, ULONG result) {
    threads::checkpoint();
    exitlist::State& st = exitlist::state();
    // Inside an exit routine DosExit ends that routine, like EXLST_EXIT.
    if (exitlist::onEndingThread(st)) exitlist::runRemaining(st);
    if (action == EXIT_THREAD && threads::current() != 1) threads::exitThread();
    exitlist::endProcess(result);
}
