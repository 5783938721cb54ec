// The configuration phase as the program runs it: on a worker thread, with
// its error reports carried to the main thread, which sits in its message
// loop, and the worker waiting for the answer.
#include <thread>

#include "installer_fixture.h"
#include "report_sink.h"
#include "shell/install_state.h"
#include "sysconfig/edit_config_file.h"

using namespace installer_test;

namespace {

// Runs EditConfigFile on a second thread while the main thread dispatches messages, and checks
// that each error report is answered on the main thread and that the answer steers the worker. The
// worker posts WM_QUIT once the phase has returned, which ends the message loop; the results are
// read after the join.
class EditConfigFileOnWorkerTest : public InstallerTest {
protected:
    ReportSink sink;
};

TEST_F(EditConfigFileOnWorkerTest, ReportsReachTheMainThreadAndTheAnswersComeBack) {
    WriteHostFile('C', "CONFIG.SYS", "REM\r\n");
    SetReadOnly('C', "CONFIG.SYS", true);
    PrepareState(Selection{{'D', 0, 'E'}});
    std::thread::id mainThread = std::this_thread::get_id();
    bool answeredOnMain = true;
    sink.answer = [&](const Report& r) {
        answeredOnMain = answeredOnMain && std::this_thread::get_id() == mainThread;
        if (r.group == 0) return false;
        SetReadOnly('C', "CONFIG.SYS", false);
        return true;
    };
    sink.Attach();
    // Read after Attach and before the worker starts, so both threads use the same window.
    HWND status = installState.statusDialog;

    std::thread worker([&] {
        // A Presentation Manager thread needs a message queue of its own before it can send
        // messages to another thread's window.
        HMQ queue = WinCreateMsgQueue(installState.anchorBlock, 0);
        EditConfigFile();
        // Posted last, so the loop keeps running while a report may still wait for its answer.
        WinPostMsg(status, WM_QUIT, nullptr, nullptr);
        WinDestroyMsgQueue(queue);
    });
    QMSG qmsg;
    while (WinGetMsg(installState.anchorBlock, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(installState.anchorBlock, &qmsg);
    // WM_QUIT arrives before the worker has ended, so the shared state is compared only after
    // this.
    worker.join();

    ASSERT_EQ(sink.reports.size(), 2u);
    EXPECT_EQ(sink.reports[0].text, "An error occurred while updating the CONFIG.SYS for ");
    EXPECT_EQ(sink.reports[1].group, 2);
    EXPECT_TRUE(answeredOnMain);
    EXPECT_EQ(installState.groups[0].failed, ERROR_ACCESS_DENIED);
    EXPECT_EQ(installState.groups[2].failed, 0);
    EXPECT_EQ(installState.installCancelled, 1u);
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"),
              "REM\r\nLIBPATH=E:\\ZOROZA20\\DLL;\r\nSET VQMC=E:\\ZOROZA20\\VQMC;\r\n"
              "SET HELP=E:\\ZOROZA20\\ZELHELP;\r\nSET INCLUDE=E:\\ZOROZA20\\C\\ZELH;E:\\ZOROZA20\\ASM\\ZELINC;\r\n"
              "SET LIB=E:\\ZOROZA20\\ZELLIB;\r\nSET PATH=E:\\ZOROZA20\\ZELBIN;\r\n");
}

}  // namespace
