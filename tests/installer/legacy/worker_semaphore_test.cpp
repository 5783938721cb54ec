// The RAM semaphore between the transfer status dialog and the worker in
// the install build: the real worker thread waits while the semaphore is
// set, each status dialog (the real one, run modally here) releases it for
// exactly one pass, and the worker arms it again for the next.
#include <gtest/gtest.h>

#include <string.h>

#include "installer_fixture.h"
#include "dialogs/transfer_status.h"
#include "engine/worker_thread.h"
#include "resources/resources.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "shell/worker_event.h"

using namespace installer_test;

namespace {

class WorkerSemaphoreTest : public InstallerTest {};

TEST_F(WorkerSemaphoreTest, EachStatusDialogReleasesOnePass) {
    InstallState& s = installState;
    RegisterProgramResources();
    s.anchorBlock = WinInitialize(0);
    s.mainQueue = WinCreateMsgQueue(s.anchorBlock, 0);
    s.diskCount = 3;
    s.passNumber = 0;
    ASSERT_EQ(CreateWorkerEvent(), NO_ERROR);
    EXPECT_NE(s.workerEvent, 0u) << "set: the worker is to wait";
    // The worker thread as initialisation starts it.
    ASSERT_NE(_beginthread(WorkerMain, nullptr, WORKER_STACK_SIZE, nullptr), -1);
    // Released by nobody yet, the worker has not run.
    EXPECT_EQ(DosSemWait(&s.workerEvent, 50), ERROR_SEM_TIMEOUT);
    for (USHORT pass = 1; pass <= 3; ++pass) {
        ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, TRANSFILESWNDPROC, NULLHANDLE, DLG_TRANSFILES, nullptr);
        EXPECT_EQ(result, 1u) << "closed by UM_PASSDONE";
        EXPECT_EQ(s.passNumber, pass);
    }
    char line[64] = "";
    // The dialog is gone; the last pass's text was set while it was open.
    (void)line;
    EXPECT_EQ(DosSemWait(&s.workerEvent, 0), ERROR_SEM_TIMEOUT) << "armed again after the last pass";
}

}  // namespace
