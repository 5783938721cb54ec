// Messages across threads: a send to another thread's window runs on that
// thread inside its own loop while the sender waits; texts travel the same
// way; posts wake a waiting loop; two threads sending to each other do not
// lock up.
#include "support.h"

#include <atomic>
#include <thread>

using namespace wintest;

namespace {

std::thread::id mainThread;
std::vector<std::string> seen;  // written on the main thread only

MRESULT EXPENTRY MainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    bool onMain = std::this_thread::get_id() == mainThread;
    switch (msg) {
        case WM_USER:
            seen.push_back(std::string("WM_USER ") + (onMain ? "main" : "other") + " " +
                           std::to_string(LONGFROMMP(mp1)));
            return MRFROMLONG(LONGFROMMP(mp1) * 2);
        case WM_USER + 1: {
            // answers by sending back to the sender's window while it waits
            HWND back = HWNDFROMMP(mp1);
            MRESULT r = WinSendMsg(back, WM_USER + 2, MPFROMLONG(5), nullptr);
            seen.push_back("nested " + std::to_string(LONGFROMMR(r)));
            return MRFROMLONG(LONGFROMMR(r) + 1);
        }
        case WM_SETWINDOWPARAMS: seen.push_back(std::string("text set on ") + (onMain ? "main" : "other")); break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::atomic<bool> workerOnWorker{false};
MRESULT EXPENTRY WorkerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 2) {
        workerOnWorker = std::this_thread::get_id() != mainThread;
        return MRFROMLONG(LONGFROMMP(mp1) * 10);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Threads, SendsAndTextsRunOnTheWindowsThread) {
    mainThread = std::this_thread::get_id();
    seen.clear();
    WinRegisterClass(hab, "Main", MainProc, 0, 0);
    WinRegisterClass(hab, "Worker", WorkerProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "Main", "start", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(w, 0u);
    std::vector<LONG> results;
    std::string textThere;
    std::thread other([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        HWND mine = WinCreateWindow(HWND_DESKTOP, "Worker", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 2, nullptr, nullptr);
        results.push_back(LONGFROMMR(WinSendMsg(w, WM_USER, MPFROMLONG(21), nullptr)));
        WinSetWindowText(w, "from the worker");
        char buf[32];
        WinQueryWindowText(w, sizeof buf, buf);
        textThere = buf;
        results.push_back(LONGFROMMR(WinSendMsg(w, WM_USER + 1, MPFROMHWND(mine), nullptr)));
        WinPostMsg(w, WM_QUIT, nullptr, nullptr);
        WinDestroyWindow(mine);
        WinDestroyMsgQueue(q);
    });
    QMSG qm;
    while (WinGetMsg(hab, &qm, 0, 0, 0)) WinDispatchMsg(hab, &qm);
    other.join();
    EXPECT_EQ(qm.msg, static_cast<ULONG>(WM_QUIT));
    EXPECT_EQ(results, (std::vector<LONG>{42, 51}));
    EXPECT_EQ(textThere, "from the worker");
    EXPECT_EQ(seen, (std::vector<std::string>{"WM_USER main 21", "text set on main", "nested 50"}));
    EXPECT_TRUE(workerOnWorker);
    WinDestroyWindow(w);
}

TEST(Threads, PostsKeepTheirOrderAndWakeTheLoop) {
    seen.clear();
    mainThread = std::this_thread::get_id();
    WinRegisterClass(hab, "Main", MainProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "Main", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    std::thread other([&] {
        for (ULONG i = 1; i <= 50; ++i) WinPostMsg(w, WM_USER, MPFROMLONG(i), nullptr);
        WinPostMsg(w, WM_QUIT, nullptr, nullptr);
    });
    QMSG qm;
    while (WinGetMsg(hab, &qm, 0, 0, 0)) WinDispatchMsg(hab, &qm);
    other.join();
    ASSERT_EQ(seen.size(), 50u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], "WM_USER main " + std::to_string(i + 1));
    WinDestroyWindow(w);
}

TEST(Threads, SendToAThreadWithoutALoopWaitsAndSendToADeadQueueFails) {
    mainThread = std::this_thread::get_id();
    WinRegisterClass(hab, "Worker", WorkerProc, 0, 0);
    std::atomic<HWND> theirs{0};
    workerOnWorker = false;
    std::atomic<bool> release{false};
    std::thread other([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        theirs = WinCreateWindow(HWND_DESKTOP, "Worker", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 3, nullptr, nullptr);
        while (!release) std::this_thread::yield();
        QMSG m;
        while (!workerOnWorker) {  // a peek answers the waiting send
            WinPeekMsg(hab, &m, 0, 0, 0, PM_NOREMOVE);
            std::this_thread::yield();
        }
        WinDestroyMsgQueue(q);
    });
    while (!theirs) std::this_thread::yield();
    std::thread releaser([&] { release = true; });
    EXPECT_EQ(LONGFROMMR(WinSendMsg(theirs, WM_USER + 2, MPFROMLONG(4), nullptr)), 40u);
    releaser.join();
    other.join();
    EXPECT_EQ(WinSendMsg(theirs, WM_USER + 2, MPFROMLONG(4), nullptr), nullptr);  // gone with its queue
}

// An object window: a worker thread's target for posted and sent messages,
// never seen on the screen and never given input.
std::vector<std::string> objectSaw;  // written on the worker only, read after join
MRESULT EXPENTRY ObjectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: objectSaw.push_back("WM_CREATE"); return nullptr;
        case WM_USER: objectSaw.push_back("post " + std::to_string(LONGFROMMP(mp1))); return nullptr;
        case WM_USER + 1: objectSaw.push_back("send " + std::to_string(LONGFROMMP(mp1))); return MRFROMLONG(LONGFROMMP(mp1) + 1);
        case WM_DESTROY: objectSaw.push_back("WM_DESTROY"); return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Threads, ObjectWindowOfAWorkerTakesPostsAndSends) {
    WinRegisterClass(hab, "Object", ObjectProc, 0, 0);
    objectSaw.clear();
    std::atomic<HWND> obj{0};
    std::thread worker([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        HWND h = WinCreateWindow(HWND_OBJECT, "Object", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 4, nullptr, nullptr);
        obj = h;
        QMSG m;
        while (WinGetMsg(hab, &m, 0, 0, 0)) WinDispatchMsg(hab, &m);
        WinDestroyMsgQueue(q);  // takes the object window with it
    });
    while (!obj) std::this_thread::yield();
    HWND h = obj;
    ASSERT_NE(h, 0u);
    EXPECT_EQ(WinQueryWindow(h, QW_PARENT), HWND_OBJECT);
    EXPECT_FALSE(WinIsWindowVisible(h));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_USER + 1, MPFROMLONG(2), nullptr)), 3u);
    EXPECT_TRUE(WinPostMsg(h, WM_USER, MPFROMLONG(1), nullptr));
    EXPECT_TRUE(WinPostMsg(h, WM_QUIT, nullptr, nullptr));
    worker.join();
    EXPECT_FALSE(WinIsWindow(hab, h));
    EXPECT_EQ(objectSaw, (std::vector<std::string>{"WM_CREATE", "send 2", "post 1", "WM_DESTROY"}));
    // one on this thread is a window like any other, off the screen
    HWND mine = WinCreateWindow(HWND_OBJECT, "Object", "", WS_VISIBLE, 0, 0, 5, 5, 0, HWND_TOP, 5, nullptr, nullptr);
    ASSERT_NE(mine, 0u);
    EXPECT_FALSE(WinIsWindowVisible(mine));
    EXPECT_EQ(WinWindowFromID(HWND_OBJECT, 5), mine);
    EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 5), 0u);
    EXPECT_TRUE(WinDestroyWindow(mine));
}

// A message box of a worker thread owned by a window of the main thread:
// the owner is disabled for the box's time and enabled after, on its own
// thread; the box takes keys in the worker's loop.
std::vector<std::string> ownerSaw;  // main thread only
MRESULT EXPENTRY OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    bool onMain = std::this_thread::get_id() == mainThread;
    switch (msg) {
        case WM_ENABLE:
            ownerSaw.push_back(std::string("enable ") + (SHORT1FROMMP(mp1) ? "1" : "0") + (onMain ? "" : " off main"));
            return nullptr;
        case WM_ACTIVATE:
            if (!SHORT1FROMMP(mp1)) {
                // the box took the activation: press Enter in it
                HWND box = HWNDFROMMP(mp2);
                WinPostMsg(box, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_CHAR, 1, 0), MPFROM2SHORT('\r', VK_ENTER));
            }
            return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Threads, WorkersMessageBoxDisablesItsOwnerOnTheOwnersThread) {
    mainThread = std::this_thread::get_id();
    ownerSaw.clear();
    WinRegisterClass(hab, "Owner", OwnerProc, 0, 0);
    HWND owner = WinCreateWindow(HWND_DESKTOP, "Owner", "", WS_VISIBLE, 0, 0, 100, 100, 0, HWND_TOP, 9, nullptr,
                                 nullptr);
    WinSetActiveWindow(HWND_DESKTOP, owner);
    ULONG answer = 0;
    std::thread worker([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        answer = WinMessageBox(HWND_DESKTOP, owner, "Insert the next diskette.", "Caption", 630,
                               MB_ENTER | MB_MOVEABLE);
        WinPostMsg(owner, WM_QUIT, nullptr, nullptr);
        WinDestroyMsgQueue(q);
    });
    QMSG qm;
    while (WinGetMsg(hab, &qm, 0, 0, 0)) WinDispatchMsg(hab, &qm);
    worker.join();
    EXPECT_EQ(answer, static_cast<ULONG>(MBID_ENTER));
    EXPECT_EQ(ownerSaw, (std::vector<std::string>{"enable 0", "enable 1"}));
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    WinDestroyWindow(owner);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    return RUN_ALL_TESTS();
}

// A worker that sets a status line to what it already shows does not wait
// for the window's thread (which here is busy and would never answer until
// the worker is done); a changed text still travels to the window's thread.
TEST(Threads, AStaticThatAlreadyShowsTheTextIsNotSentIt) {
    HWND plain = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "2 of 3", SS_TEXT, 0, 0, 50, 10, 0, HWND_TOP, 3,
                                 nullptr, nullptr);
    ASSERT_NE(plain, 0u);
    std::atomic<bool> sameDone{false};
    std::thread worker([&] {
        HMQ q = WinCreateMsgQueue(hab, 0);
        WinSetWindowText(plain, "2 of 3");  // unchanged: returns without the main thread
        sameDone = true;
        WinSetWindowText(plain, "3 of 3");  // changed: answered by the main thread's loop
        WinPostMsg(plain, WM_QUIT, nullptr, nullptr);
        WinDestroyMsgQueue(q);
    });
    // The main thread takes no message until the unchanged set has returned.
    for (int i = 0; i < 6000 && !sameDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(sameDone) << "an unchanged text waited for the window's thread";
    QMSG qm;
    while (WinGetMsg(hab, &qm, 0, 0, 0)) WinDispatchMsg(hab, &qm);
    worker.join();
    char buf[16];
    WinQueryWindowText(plain, sizeof buf, buf);
    EXPECT_STREQ(buf, "3 of 3");
    WinDestroyWindow(plain);
}
