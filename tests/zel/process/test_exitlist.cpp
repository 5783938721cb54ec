// The exit list and the end of a process, seen from outside: the test child
// runs a scenario and this test reads what it wrote and how it ended.
#include "process_fixture.h"

namespace zel::test {
namespace {

// What every scenario writes before it ends: EXLST_EXIT outside exit
// processing and removing an unknown routine are refused.
const std::string REFUSALS = "exit-outside=" + std::to_string(ERROR_INVALID_FUNCTION) +
                             "\nremove-unknown=" + std::to_string(ERROR_INVALID_PARAMETER) + "\n";

// The list in its order: "first" was moved to order 5; "plain" and "same"
// share order 0x10 and run as registered; "removed" never runs; "last"
// ends with EXLST_EXIT, so nothing after that call runs.
std::string routines(int term, int tid) {
    std::string tail = " term=" + std::to_string(term) + " tid=" + std::to_string(tid) + "\n";
    return "first" + tail + "plain" + tail + "same" + tail + "last" + tail;
}

TEST_F(ProcessTest, ReturnFromMainRunsTheExitListInOrder) {
    ChildRun r = run("exitlist-main");
    ASSERT_EQ(r.started, NO_ERROR);
    EXPECT_EQ(r.output, REFUSALS + routines(TC_EXIT, 1));
    EXPECT_EQ(r.result.codeTerminate, ULONG(TC_EXIT));
    EXPECT_EQ(r.result.codeResult, 7u);
    std::vector<std::string> lines = machine.transcript();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CHILD exit 7");
}

TEST_F(ProcessTest, ExitFromAnotherThreadRunsTheListThereAndStopsTheMainThread) {
    // Thread 2 calls DosExit(EXIT_PROCESS, 9) while thread 1 waits on a
    // semaphore; the last routine posts it, and thread 1 must not go on.
    ChildRun r = run("exitlist-thread");
    ASSERT_EQ(r.started, NO_ERROR);
    EXPECT_EQ(r.output, REFUSALS + routines(TC_EXIT, 2));
    EXPECT_EQ(r.result.codeTerminate, ULONG(TC_EXIT));
    EXPECT_EQ(r.result.codeResult, 9u);
    EXPECT_EQ(machine.transcript().back(), "CHILD exit 9");
}

TEST_F(ProcessTest, EndingThreadOneEndsTheProcess) {
    ChildRun r = run("exit-thread-main");
    ASSERT_EQ(r.started, NO_ERROR);
    EXPECT_EQ(r.output, REFUSALS + routines(TC_EXIT, 1));
    EXPECT_EQ(r.result.codeResult, 5u);
}

}  // namespace
}  // namespace zel::test
