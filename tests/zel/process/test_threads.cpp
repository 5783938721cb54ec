// Threads and event semaphores, in this process.
#include "control/threads.h"

#include <zel/dos.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls cond for up to five seconds.
template <class F>
bool eventually(F cond) {
    // A true condition returns before any sleep, so a fast result costs no delay; a false one
    // costs 500 sleeps of 10 ms, the five seconds.
    for (int i = 0; i < 500; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, so that a change during the final sleep still counts.
    return cond();
}

TEST(EventSemaphore, PostResetAndQueryFollowThePostCount) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, DC_SEM_SHARED, FALSE), NO_ERROR);
    // 99 is none of the expected counts, so the 0 checked below proves that the reset wrote the
    // count even though it returned an error.
    ULONG count = 99;
    auto post = [&] { return DosPostEventSem(ev); };
    auto reset = [&] { return DosResetEventSem(ev, &count); };
    EXPECT_EQ(reset(), ERROR_ALREADY_RESET);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(post(), NO_ERROR);
    EXPECT_EQ(post(), ERROR_ALREADY_POSTED);  // still counted
    EXPECT_EQ(post(), ERROR_ALREADY_POSTED);
    // The query reads the count and leaves it alone: the reset further down still reports 3.
    ASSERT_EQ(DosQueryEventSem(ev, &count), NO_ERROR);
    EXPECT_EQ(count, 3u);
    // A posted semaphore lets every wait through until it is reset.
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(ev, 10), NO_ERROR);
    // A reset hands back the posts gathered so far and clears them, so the next one finds nothing
    // to clear.
    EXPECT_EQ(reset(), NO_ERROR);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(reset(), ERROR_ALREADY_RESET);
    EXPECT_EQ(DosWaitEventSem(ev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    ASSERT_EQ(DosCloseEventSem(ev), NO_ERROR);

    // Created with TRUE, the semaphore starts posted, and a wait passes without any post.
    HEV posted = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &posted, 0, TRUE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(posted, SEM_IMMEDIATE_RETURN), NO_ERROR);
    EXPECT_EQ(DosCloseEventSem(posted), NO_ERROR);
}

TEST(EventSemaphore, BadHandlesAndArguments) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    // Closed at once, so that `ev` keeps a handle that was valid before; it has to be refused just
    // like zero and a made-up number.
    ASSERT_EQ(DosCloseEventSem(ev), NO_ERROR);
    ULONG count = 0;
    for (HEV bad : {HEV(0), ev, HEV(0xDEADBEEF)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DosPostEventSem(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosResetEventSem(bad, &count), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosWaitEventSem(bad, SEM_IMMEDIATE_RETURN), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosQueryEventSem(bad, &count), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosCloseEventSem(bad), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(DosCreateEventSem(nullptr, nullptr, 0, FALSE), ERROR_INVALID_PARAMETER);
}

TEST(EventSemaphore, WaitTimesOutAfterItsTime) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    // Read before the wait, so the measured span covers all of it. There is no upper bound, as a
    // busy machine may wake the thread late.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(DosWaitEventSem(ev, 80), ERROR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 80ms);
    DosCloseEventSem(ev);
}

TEST(EventSemaphore, PostReleasesWaitersOfOtherThreads) {
    HEV ev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    std::atomic<int> released{0};
    // Each waiter writes its own slot, and 99 is neither success nor an expected error, so a slot
    // that was not written shows.
    std::atomic<APIRET> results[2] = {99, 99};
    std::thread a([&] { results[0] = DosWaitEventSem(ev, SEM_INDEFINITE_WAIT); ++released; });
    // This wait has a limit, unlike the other; a lost post would show here as ERROR_TIMEOUT.
    std::thread b([&] { results[1] = DosWaitEventSem(ev, 5000); ++released; });
    // Gives both threads time to block. A thread that comes late still passes, as the semaphore
    // stays posted.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(DosPostEventSem(ev), NO_ERROR);
    a.join();
    b.join();
    EXPECT_EQ(results[0], NO_ERROR);
    EXPECT_EQ(results[1], NO_ERROR);

    // Closing a semaphore wakes its waiter instead of leaving it blocked.
    ULONG count = 0;
    // The semaphore is still posted from the release above; without this reset the next wait would
    // return NO_ERROR at once instead of blocking.
    DosResetEventSem(ev, &count);
    std::thread c([&] { results[0] = DosWaitEventSem(ev, SEM_INDEFINITE_WAIT); });
    // Normally the waiter is blocked by now. If it is late, it waits on a closed handle and gets
    // the same ERROR_INVALID_HANDLE.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(DosCloseEventSem(ev), NO_ERROR);
    c.join();
    EXPECT_EQ(results[0], ERROR_INVALID_HANDLE);
}

// A ZEL thread that counts while it runs; each pass makes platform calls.
std::atomic<int> ticks{0};
std::atomic<bool> stopTicking{false};
// The flag is read once a pass, so a suspended ticker can end only after it has been resumed.
void APIENTRY ticker(ULONG) {
    while (!stopTicking) {
        ++ticks;
        DosSleep(1);
    }
}

TEST(Threads, MainThreadIsOneAndNewThreadsGetFreshIds) {
    EXPECT_EQ(zel::threads::current(), 1u);
    TID seen = 0;
    // A thread made by the standard library, not by DosCreateThread, must get an id of its own
    // too.
    std::thread host([&] { seen = zel::threads::current(); });
    host.join();
    EXPECT_GT(seen, 1u);
    TID a = 0, b = 0;
    // Static, because the thread bodies are lambdas without captures, which is what lets them
    // convert to plain function pointers.
    static std::atomic<int> ran{0};
    ran = 0;  // the test may run more than once in a process (--gtest_repeat)
    auto body = [](ULONG) { ++ran; };
    ASSERT_EQ(DosCreateThread(&a, body, 0, CREATE_READY, 4096), NO_ERROR);
    ASSERT_EQ(DosCreateThread(&b, body, 0, CREATE_READY, 4096), NO_ERROR);
    EXPECT_NE(a, b);
    EXPECT_GT(a, 1u);
    EXPECT_TRUE(eventually([] { return ran == 2; }));
    // Here the counter travels as the thread's argument; after the two bodies above, this third
    // increment makes 3.
    int tid = _beginthread([](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, nullptr,
                           8192, &ran);
    EXPECT_GT(tid, 1);
    EXPECT_TRUE(eventually([] { return ran == 3; }));
    // A thread that has ended is no longer known.
    EXPECT_TRUE(eventually([&] { return DosResumeThread(a) == ERROR_INVALID_THREADID; }));
    // Polled, because the count rises before the thread is really gone. Resuming a thread that is
    // not suspended does nothing, so the call serves as a harmless probe.
    EXPECT_TRUE(eventually([&] { return DosResumeThread(TID(tid)) == ERROR_INVALID_THREADID; }));
}

TEST(Threads, ThreadStacksHoldAtLeastOneMegabyte) {
    static std::atomic<size_t> size{0};
    size = 0;
    TID tid = 0;
    // Asks for 32768 bytes, far less than the megabyte checked below, so the stack must come out
    // larger than requested.
    ASSERT_EQ(DosCreateThread(
                  &tid,
                  [](ULONG) {
                      // Asks the running thread for its real attributes; the object filled in must
                      // be destroyed afterwards.
                      pthread_attr_t attr;
                      pthread_getattr_np(pthread_self(), &attr);
                      size_t s = 0;
                      pthread_attr_getstacksize(&attr, &s);
                      pthread_attr_destroy(&attr);
                      size = s;
                  },
                  0, CREATE_READY, 32768),
              NO_ERROR);
    // Zero means not measured yet, as the thread stores the size as its last step.
    ASSERT_TRUE(eventually([] { return size.load() != 0; }));
    EXPECT_GE(size.load(), size_t(1) << 20);
}

TEST(Threads, SuspensionHoldsAThreadAtItsNextCallAndResumeReleasesIt) {
    // These two are shared by the whole file and may hold values from an earlier run, so they are
    // set before the thread starts.
    ticks = 0;
    stopTicking = false;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, ticker, 0, CREATE_READY, 32768), NO_ERROR);
    // Makes sure the thread is really running before it is suspended; otherwise a thread that had
    // not started would look held.
    ASSERT_TRUE(eventually([] { return ticks > 5; }));

    ASSERT_EQ(DosSuspendThread(tid), NO_ERROR);
    std::this_thread::sleep_for(30ms);  // lets a pass that was under way finish
    int held = ticks;
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(ticks, held) << "a suspended thread went on";
    EXPECT_EQ(DosSuspendThread(tid), NO_ERROR);  // no nesting: one resume releases it

    ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
    // More than five further passes prove that the thread runs on, not just that it finished the
    // pass it was held in.
    EXPECT_TRUE(eventually([&] { return ticks > held + 5; }));
    EXPECT_EQ(DosResumeThread(tid), NO_ERROR);  // not suspended: nothing happens
    // Set after the resume, since a held thread could not see it.
    stopTicking = true;
    EXPECT_TRUE(eventually([&] { return DosResumeThread(tid) == ERROR_INVALID_THREADID; }));
    EXPECT_EQ(DosSuspendThread(tid), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosSuspendThread(0x7FFF0000), ERROR_INVALID_THREADID);
}

TEST(Threads, CreatedSuspendedAndSelfSuspendedThreadsWaitForResume) {
    static std::atomic<int> stage{0};
    stage = 0;
    TID tid = 0;
    auto body = [](ULONG) {
        stage = 1;
        // The call returns only once another thread resumes this one, so stage 2 is not reached
        // before that.
        DosSuspendThread(zel::threads::current());  // stops here at once
        stage = 2;
    };
    ASSERT_EQ(DosCreateThread(&tid, body, 0, CREATE_SUSPENDED, 0), NO_ERROR);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(stage, 0) << "a thread created suspended ran";
    ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
    ASSERT_TRUE(eventually([] { return stage == 1; }));
    // Also gives the thread time to get from setting the stage into its suspend call; a resume
    // that came earlier would do nothing and leave it stopped for good.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(stage, 1) << "a thread that suspended itself went on";
    ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
    EXPECT_TRUE(eventually([] { return stage == 2; }));
}

TEST(Threads, ThreadSuspendedWhileWaitingStopsWhenTheWaitReturns) {
    static HEV ev = 0;
    static std::atomic<int> after{0};
    after = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &ev, 0, FALSE), NO_ERROR);
    TID tid = 0;
    auto body = [](ULONG) {
        DosWaitEventSem(ev, SEM_INDEFINITE_WAIT);
        after = 1;
    };
    ASSERT_EQ(DosCreateThread(&tid, body, 0, CREATE_READY, 0), NO_ERROR);
    // Lets the thread block in the semaphore wait, so that the suspension meets it there.
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(DosSuspendThread(tid), NO_ERROR);
    // The wait is now satisfied, yet the thread must not get to its next statement while
    // suspended.
    ASSERT_EQ(DosPostEventSem(ev), NO_ERROR);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(after, 0) << "the wait returned into a suspended thread";
    ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
    EXPECT_TRUE(eventually([] { return after == 1; }));
    // Closed after the thread has left its wait, so the close cannot be what woke it.
    DosCloseEventSem(ev);
}

TEST(Threads, WaitThreadReturnsOnceTheThreadHasEnded) {
    static std::atomic<bool> release{false};
    static std::atomic<bool> ended{false};
    release = false;
    ended = false;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(
                  &tid,
                  [](ULONG) {
                      while (!release) DosSleep(1);
                      ended = true;
                  },
                  0, 0, 8192),
              NO_ERROR);
    // The thread loops until `release` is set, so it cannot have ended yet and the answer is
    // certain.
    EXPECT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    // A helper thread has to set the flag, because this one is about to block in the wait.
    std::thread releaser([] {
        std::this_thread::sleep_for(50ms);
        release = true;
    });
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    // The flag is the last thing the body sets, so seeing it proves that the wait lasted until the
    // body was done.
    EXPECT_TRUE(ended);
    releaser.join();
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), ERROR_INVALID_THREADID);  // it has ended
    // Thread 1 is the main thread, here the caller itself, and 0 is no thread; both are refused at
    // once instead of blocking.
    TID self = 1, none = 0;
    EXPECT_EQ(DosWaitThread(&self, DCWW_WAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosWaitThread(&none, DCWW_WAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosWaitThread(nullptr, DCWW_WAIT), ERROR_INVALID_THREADID);
}

TEST(Threads, ExitThreadEndsOnlyTheCallingThread) {
    static std::atomic<int> stage{0};
    stage = 0;
    TID tid = 0;
    auto body = [](ULONG) {
        stage = 1;
        // Does not return, so the stage stays at 1; reaching 2 would mean that the thread went on.
        DosExit(EXIT_THREAD, 0);
        stage = 2;
    };
    ASSERT_EQ(DosCreateThread(&tid, body, 0, CREATE_READY, 0), NO_ERROR);
    EXPECT_TRUE(eventually([&] { return DosResumeThread(tid) == ERROR_INVALID_THREADID; }));
    EXPECT_EQ(stage, 1);
    // Ending one thread must not mark the whole process as ending.
    EXPECT_FALSE(zel::threads::processExiting());
}

}  // namespace
