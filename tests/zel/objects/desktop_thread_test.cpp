// Several threads (and processes) change the store at once: every object
// arrives, each with its own handle.
#include <zel/desktop.h>

#include "objects/store.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Four threads create objects in one folder at once. The folder is made before they start because
// they all name it as their location.
TEST(DesktopShellThreads, ConcurrentCreatesLoseNothing) {
    zel::test::TestMachine m;
    ASSERT_NE(WinCreateObject("DKFolder", "F", "OBJECTID=<DK_F>;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS),
              NULLHANDLE);
    const int threads = 4, each = 10;
    std::vector<std::thread> pool;
    // Has its full size before the threads start, and each thread adds to its own list, so no lock
    // is needed. The handles are checked after the join, in the test's own thread.
    std::vector<std::vector<HOBJECT>> got(threads);
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, &got] {
            for (int i = 0; i < each; ++i) {
                std::string title = "T" + std::to_string(t) + "-" + std::to_string(i);
                got[t].push_back(WinCreateObject("DKProgram", title.c_str(), "", "<DK_F>", CO_FAILIFEXISTS));
            }
        });
    for (std::thread& th : pool) th.join();
    // A set drops duplicates, so its size reaches 4 * 10 = 40 if no handle was given out twice.
    // The store then holds 41 objects, the folder included.
    std::set<HOBJECT> handles;
    for (const auto& list : got)
        for (HOBJECT h : list) {
            EXPECT_NE(h, NULLHANDLE);
            handles.insert(h);
        }
    EXPECT_EQ(handles.size(), size_t(threads * each));
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->objects.size(), size_t(threads * each + 1));
}

// Writers in other threads and in other processes, the journal folded into
// the store file every few changes: a reader never fails, never sees the
// store shrink, and in the end sees every object.
TEST(DesktopShellThreads, ReadersKeepUpWithWritersAndFolding) {
    zel::test::TestMachine m;
    // About 20 kB for each object makes the journal grow quickly, so that folding happens while
    // the test runs.
    const std::string setup = "BIG=" + std::string(20000, 'x') + ";";
    const int writers = 2, processes = 2, each = 12;
    // The title is built from the writer's name and a number and is unique, since CO_FAILIFEXISTS
    // would refuse a second object of the same class, title and folder.
    auto create = [&](const std::string& who, int i) {
        std::string title = who + "-" + std::to_string(i);
        return WinCreateObject("DKProgram", title.c_str(), setup.c_str(), "<DK_DESKTOP>", CO_FAILIFEXISTS);
    };
    // Puts one object in the store before any writer starts, so the reader can expect at least 1
    // from its first read.
    ASSERT_NE(create("first", 0), NULLHANDLE);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        // Forked before the threads are started: a child gets a copy of the calling thread alone,
        // and a lock held by another thread would stay locked in it.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child reports its failures, at most 12, as its exit status. It leaves by _exit,
            // so that neither the destructors, the machine's among them, nor the rest of the test
            // run in the child.
            int failed = 0;
            for (int i = 0; i < each; ++i) failed += create("P" + std::to_string(p), i) == NULLHANDLE;
            ::_exit(failed);
        }
        children.push_back(pid);
    }
    std::atomic<int> running{writers};
    std::vector<std::thread> pool;
    // One element for each thread, read after the join.
    std::vector<int> failed(writers, 0);
    for (int t = 0; t < writers; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) failed[t] += create("T" + std::to_string(t), i) == NULLHANDLE;
            --running;
        });
    size_t seen = 1, reads = 0;
    std::string problem;
    // Reads while the writer threads run, and at least 20 times even if they finish early.
    while (running > 0 || reads < 20) {
        std::string error;
        auto s = zel::objects::readStore(zel::currentMachine(), error);
        ++reads;
        if (!s)
            problem = error;
        else if (s->objects.size() < seen)
            problem = "shrank from " + std::to_string(seen) + " to " + std::to_string(s->objects.size());
        else
            seen = s->objects.size();
        // Leaves the loop rather than the test, because the threads still have to be joined:
        // destroying a joinable std::thread ends the program.
        if (!problem.empty()) break;
    }
    for (std::thread& th : pool) th.join();
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(problem, "");
    for (int f : failed) EXPECT_EQ(f, 0);
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    ASSERT_TRUE(s) << error;
    // One first object and 4 writers with 12 each make 49.
    EXPECT_EQ(s->objects.size(), size_t(1 + (writers + processes) * each));
}
