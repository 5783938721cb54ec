/*
 * Sets up the window system once, on the first test, and gives each test a new machine and a reset
 * installState. The two file-level handles carry the session from test to test and are copied into
 * installState after every reset. A test then calls CreateMainWindow for the bare frame or
 * CreateContents for the frame with its controls, and TearDown removes both.
 */
#include "window_fixture.h"

#include "resources/resources.h"
#include "resources/tk32dlg.h"
#include "shell/initialization.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"

namespace shell_test {
namespace {

HAB anchorBlock = 0;
HMQ mainQueue = 0;

}  // namespace

void WindowTest::SetUp() {
    machine = std::make_unique<zel::test::TestMachine>();
    if (!anchorBlock) {
        anchorBlock = WinInitialize(0);
        mainQueue = WinCreateMsgQueue(anchorBlock, 0);
        ASSERT_TRUE(RegisterProgramResources());
        ASSERT_TRUE(WinRegisterClass(anchorBlock, MAIN_WINDOW_CLASS, MAINWNDPROC, CS_SIZEREDRAW, 0));
    }
    ASSERT_NE(anchorBlock, 0u);
    ASSERT_NE(mainQueue, 0u);
    ResetInstallState();
    installState.anchorBlock = anchorBlock;
    installState.mainQueue = mainQueue;
}

void WindowTest::TearDown() {
    // Destroying the frame takes its client and controls along; a test that made no window has a
    // zero handle here.
    if (installState.frameWindow) WinDestroyWindow(installState.frameWindow);
    installState.frameWindow = 0;
    // Drop what the windows left in the queue (the about command posted on
    // creation), so the next test starts from an empty queue.
    QMSG msg;
    while (WinPeekMsg(anchorBlock, &msg, 0, 0, 0, PM_REMOVE)) {
    }
    machine.reset();
}

void WindowTest::CreateMainWindow() {
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        snprintf(installState.groups[g].label, LABEL_SIZE, "Group %lu", static_cast<unsigned long>(g));
    }
    ULONG flags = MAIN_FRAME_FLAGS;
    installState.frameWindow = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, MAIN_WINDOW_CLASS, "Toolkit Installation",
                                                  0, NULLHANDLE, ID_RESOURCE, &installState.clientWindow);
    ASSERT_NE(installState.frameWindow, 0u);
    ASSERT_NE(installState.clientWindow, 0u);
}

void WindowTest::CreateContents() {
    CreateMainWindow();
    // Sent, not posted, so the check boxes exist when the call returns.
    WinSendMsg(installState.clientWindow, UM_CREATECONTROLS, MPVOID, MPVOID);
    for (ULONG g = 0; g < GROUP_COUNT; ++g) ASSERT_NE(installState.groups[g].checkBox, 0u);
}

void WindowTest::UseDrives(const char* letters, std::optional<ULONG> freeBytes) {
    for (int i = 0; letters[i]; ++i) {
        const CHAR letter = letters[i];
        installState.driveLetters[i][0] = letter;
        // Two different indexes: driveLetters goes by position in the list, drives by letter
        // counted from A. "DE" puts D in driveLetters[0] but in drives[3], so the letters must be
        // upper case.
        installState.drives[letter - 'A'].letter = letter;
        if (freeBytes) installState.drives[letter - 'A'].freeBytes = *freeBytes;
    }
}

}  // namespace shell_test
