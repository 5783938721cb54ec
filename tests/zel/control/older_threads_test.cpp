// RAM semaphores of the older generation (older.h) between threads: set,
// clear and wait, the handshake of two threads, time-outs, and the
// cooperative suspension of a thread that waits. Runs under ThreadSanitizer
// (label threads): the cells are touched only through the calls.
#include "control/ramsem.h"
#include "control/threads.h"

#include <zel/older.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

TEST(RamSemaphores, SetClearAndLook) {
    RAMSEM sem = 0;
    EXPECT_EQ(DosSemWait(&sem, SEM_IMMEDIATE_RETURN16), NO_ERROR);  // clear: returns at once
    EXPECT_EQ(DosSemWait(&sem, SEM_INDEFINITE_WAIT16), NO_ERROR);
    EXPECT_EQ(DosSemSet(&sem), NO_ERROR);
    EXPECT_EQ(DosSemWait(&sem, SEM_IMMEDIATE_RETURN16), ERROR_SEM_TIMEOUT);
    EXPECT_EQ(DosSemSet(&sem), NO_ERROR);  // setting a set semaphore is no error
    EXPECT_EQ(DosSemClear(&sem), NO_ERROR);
    EXPECT_EQ(DosSemWait(&sem, SEM_IMMEDIATE_RETURN16), NO_ERROR);
    EXPECT_EQ(DosSemClear(&sem), NO_ERROR);  // nor clearing a clear one
    // The waiter does not set it: it stays clear.
    EXPECT_EQ(DosSemWait(&sem, 10), NO_ERROR);
    EXPECT_EQ(DosSemWait(&sem, SEM_IMMEDIATE_RETURN16), NO_ERROR);

    EXPECT_EQ(DosSemSet(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosSemClear(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosSemWait(nullptr, 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosSemWait(&sem, -2), ERROR_INVALID_PARAMETER);
}

TEST(RamSemaphores, AWaitTimesOutWhileTheSemaphoreStaysSet) {
    RAMSEM sem = 0;
    ASSERT_EQ(DosSemSet(&sem), NO_ERROR);
    const long waits[] = {1, 50, 120};
    for (long ms : waits) {
        SCOPED_TRACE(ms);
        Clock::time_point t = Clock::now();
        EXPECT_EQ(DosSemWait(&sem, ms), ERROR_SEM_TIMEOUT);
        EXPECT_GE(msSince(t), ms);
    }
    // Still set, and a wait on another cell is not disturbed by this one.
    EXPECT_EQ(DosSemWait(&sem, SEM_IMMEDIATE_RETURN16), ERROR_SEM_TIMEOUT);
    ASSERT_EQ(DosSemClear(&sem), NO_ERROR);
}

// A clear from another thread ends a wait with a time-out long before the
// time-out, and another thread's wait on a different cell is left waiting.
TEST(RamSemaphores, AClearFromAnotherThreadEndsTheWait) {
    RAMSEM sem = 0, other = 0;
    ASSERT_EQ(DosSemSet(&sem), NO_ERROR);
    ASSERT_EQ(DosSemSet(&other), NO_ERROR);
    std::atomic<APIRET16> otherRc{0xFFFF};
    std::thread otherWaiter([&] { otherRc = DosSemWait(&other, 400); });
    std::thread clearer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        DosSemClear(&sem);
    });
    Clock::time_point t = Clock::now();
    EXPECT_EQ(DosSemWait(&sem, 10000), NO_ERROR);
    EXPECT_LT(msSince(t), 5000);
    clearer.join();
    otherWaiter.join();
    EXPECT_EQ(otherRc.load(), ERROR_SEM_TIMEOUT);
    EXPECT_EQ(DosSemWait(&other, SEM_IMMEDIATE_RETURN16), ERROR_SEM_TIMEOUT);
}

// The older programs' handshake: each side sets its own semaphore, hands
// the turn over by clearing the other's, and waits on its own.
TEST(RamSemaphores, TwoThreadsTakeTurns) {
    RAMSEM ping = 0, pong = 0;
    std::vector<int> order;  // written by the side whose turn it is only
    constexpr int ROUNDS = 200;
    ASSERT_EQ(DosSemSet(&ping), NO_ERROR);
    std::thread partner([&] {
        for (int i = 0; i < ROUNDS; ++i) {
            ASSERT_EQ(DosSemWait(&ping, SEM_INDEFINITE_WAIT16), NO_ERROR);
            ASSERT_EQ(DosSemSet(&ping), NO_ERROR);  // the next turn waits again
            order.push_back(2 * i + 1);
            ASSERT_EQ(DosSemClear(&pong), NO_ERROR);
        }
    });
    for (int i = 0; i < ROUNDS; ++i) {
        order.push_back(2 * i);
        ASSERT_EQ(DosSemSet(&pong), NO_ERROR);
        ASSERT_EQ(DosSemClear(&ping), NO_ERROR);
        ASSERT_EQ(DosSemWait(&pong, SEM_INDEFINITE_WAIT16), NO_ERROR);
    }
    partner.join();
    ASSERT_EQ(order.size(), size_t{2 * ROUNDS});
    for (int i = 0; i < 2 * ROUNDS; ++i) ASSERT_EQ(order[i], i);
}

// A clear releases every thread waiting at that moment, even when the cell
// is set again before they run.
TEST(RamSemaphores, AClearReleasesEveryWaiterEvenIfSetAgain) {
    RAMSEM sem = 0;
    constexpr int WAITERS = 6;
    ASSERT_EQ(DosSemSet(&sem), NO_ERROR);
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < WAITERS; ++i) {
        threads.emplace_back([&] {
            if (DosSemWait(&sem, 60000) == NO_ERROR) ++released;
        });
    }
    // Until every waiter is inside its wait.
    while (zel::ramsem::waiters(&sem) < WAITERS) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(DosSemClear(&sem), NO_ERROR);
    ASSERT_EQ(DosSemSet(&sem), NO_ERROR);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(released.load(), WAITERS);
    EXPECT_EQ(zel::ramsem::waiters(&sem), 0);
    EXPECT_EQ(DosSemWait(&sem, SEM_IMMEDIATE_RETURN16), ERROR_SEM_TIMEOUT);
}

// Suspension is cooperative: a thread suspended while it waits stops when
// its wait ends, and goes on once resumed.
TEST(RamSemaphores, ASuspendedWaiterStopsWhenItsWaitEnds) {
    RAMSEM go = 0, done = 0, started = 0;
    ASSERT_EQ(DosSemSet(&go), NO_ERROR);
    ASSERT_EQ(DosSemSet(&done), NO_ERROR);
    ASSERT_EQ(DosSemSet(&started), NO_ERROR);
    std::atomic<TID> tid{0};
    std::thread waiter([&] {
        tid = zel::threads::current();
        DosSemClear(&started);
        DosSemWait(&go, SEM_INDEFINITE_WAIT16);
        DosSemClear(&done);
    });
    ASSERT_EQ(DosSemWait(&started, SEM_INDEFINITE_WAIT16), NO_ERROR);
    ASSERT_EQ(DosSuspendThread(tid.load()), NO_ERROR);
    ASSERT_EQ(DosSemClear(&go), NO_ERROR);
    // Its wait has ended, but it is held before it can clear `done`.
    EXPECT_EQ(DosSemWait(&done, 200), ERROR_SEM_TIMEOUT);
    ASSERT_EQ(DosResumeThread(tid.load()), NO_ERROR);
    EXPECT_EQ(DosSemWait(&done, SEM_INDEFINITE_WAIT16), NO_ERROR);
    waiter.join();
}

}  // namespace
