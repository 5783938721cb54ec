// Several threads create objects at once: every object arrives, each with
// its own handle.
#include <zel/desktop.h>

#include "objects/store.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

TEST(DesktopShellThreads, ConcurrentCreatesLoseNothing) {
    zel::test::TestMachine m;
    ASSERT_NE(WinCreateObject("DKFolder", "F", "OBJECTID=<DK_F>;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS), NULLHANDLE);
    const int threads = 4, each = 10;
    std::vector<std::thread> pool;
    std::vector<std::vector<HOBJECT>> got(threads);
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, &got] {
            for (int i = 0; i < each; ++i) {
                std::string title = "T" + std::to_string(t) + "-" + std::to_string(i);
                got[t].push_back(WinCreateObject("DKProgram", title.c_str(), "", "<DK_F>", CO_FAILIFEXISTS));
            }
        });
    for (std::thread& th : pool) th.join();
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
