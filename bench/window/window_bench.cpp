// The cost of the window system's two message paths:
// - a WinSendMsg to a window of another thread, which runs there inside
//   that thread's WinGetMsg loop while the sender waits for the reply;
// - a WinPostMsg on the caller's own queue, taken by WinGetMsg and handed
//   to the window procedure by WinDispatchMsg.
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

}  // namespace

BENCHMARK_MAIN();
