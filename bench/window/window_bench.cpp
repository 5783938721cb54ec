// The cost of the window system's two message paths:
// - a WinSendMsg to a window of another thread, which runs there inside
//   that thread's WinGetMsg loop while the sender waits for the reply;
// - a WinPostMsg on the caller's own queue, taken by WinGetMsg and handed
//   to the window procedure by WinDispatchMsg;
// - a WinSetWindowText of a static of another thread, a new text each time,
//   alone (/0) and while a third thread waits for the window system's
//   changes as the script robot does (/1): the installer's progress line.
#include "window/observe.h"

#include <zel/win.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

HAB hab = 0;

// The benchmark thread's own anchor block and queue, made once.
void ensureQueue() {
    static bool done = [] {
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        return true;
    }();
    (void)done;
}

MRESULT EXPENTRY EchoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) return MRFROMLONG(LONGFROMMP(mp1) + 1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void BM_CrossThreadSendRoundTrip(benchmark::State& state) {
    ensureQueue();
    WinRegisterClass(hab, "Echo", EchoProc, 0, 0);
    std::atomic<HWND> target{0};
    std::thread worker([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        target = WinCreateWindow(HWND_OBJECT, "Echo", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        QMSG m;
        while (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
        WinDestroyMsgQueue(q);
    });
    while (!target) std::this_thread::yield();
    HWND h = target;
    ULONG n = 0;
    for (auto _ : state) {
        MRESULT r = WinSendMsg(h, WM_USER, MPFROMLONG(n), nullptr);
        benchmark::DoNotOptimize(r);
        ++n;
    }
    WinPostMsg(h, WM_QUIT, nullptr, nullptr);
    worker.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CrossThreadSendRoundTrip)->UseRealTime();

ULONG dispatched = 0;
MRESULT EXPENTRY CountProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) {
        ++dispatched;
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void BM_PostedMessageDispatch(benchmark::State& state) {
    ensureQueue();
    WinRegisterClass(hab, "Count", CountProc, 0, 0);
    HWND h = WinCreateWindow(HWND_OBJECT, "Count", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr);
    dispatched = 0;
    QMSG m;
    for (auto _ : state) {
        WinPostMsg(h, WM_USER, nullptr, nullptr);
        WinGetMsg(hab, &m, 0, 0, 0);
        WinDispatchMsg(hab, &m);
    }
    WinDestroyWindow(h);
    if (dispatched != state.iterations()) state.SkipWithError("a posted message was lost");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedMessageDispatch);

void BM_CrossThreadStaticText(benchmark::State& state) {
    ensureQueue();
    std::atomic<HWND> target{0};
    std::thread owner([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        target =
            WinCreateWindow(HWND_OBJECT, WC_STATIC, "", SS_TEXT, 0, 0, 100, 10, 0, HWND_TOP, 3, nullptr, nullptr);
        QMSG m;
        while (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
        WinDestroyMsgQueue(q);
    });
    std::atomic<bool> watching{state.range(0) != 0};
    std::atomic<uint64_t> wakeUps{0};
    std::thread watcher([&] {
        uint64_t seen = zel::win::observe::generation();
        while (watching) {
            seen = zel::win::observe::waitForChange(seen, 20);
            ++wakeUps;
        }
    });
    while (!target) std::this_thread::yield();
    HWND h = target;
    const char* texts[] = {"- A:\\BOOK\\FILE1.INF", "- A:\\BOOK\\FILE2.INF"};
    size_t n = 0;
    for (auto _ : state) WinSetWindowText(h, texts[n++ & 1]);
    watching = false;
    WinPostMsg(h, WM_QUIT, nullptr, nullptr);
    owner.join();
    watcher.join();
    state.SetItemsProcessed(state.iterations());
    state.counters["watcher_wakeups_per_text"] =
        benchmark::Counter(static_cast<double>(wakeUps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CrossThreadStaticText)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
