#include "engine/worker_thread.h"

#include "engine/transfer.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "shell/worker_event.h"
#include "sysconfig/read_me.h"

#if INSTALLER_16BIT
#include "legacy/object_command_file.h"
#else
#include "desktop/copy_object_files.h"
#include "desktop/desktop_objects.h"
#include "sysconfig/edit_config_file.h"
#endif

namespace {

BOOL AnyGroupSelected() {
    for (ULONG g = 0; g < GROUP_COUNT; ++g)
        if (installState.groups[g].selected) return TRUE;
    return FALSE;
}

// Line 260 and 280 empty, string textId in line 270.
void ShowPhase(ULONG textId) {
    InstallState& s = installState;
    WinSetDlgItemText(s.statusDialog, DID_STATUS_LINE1, "");
    WinLoadString(s.anchorBlock, NULLHANDLE, textId, WORKER_TEXT_SIZE, s.workerText);
    WinSetDlgItemText(s.statusDialog, DID_STATUS_LINE2, s.workerText);
    WinSetDlgItemText(s.statusDialog, DID_STATUS_LINE3, "");
}

}  // namespace

void RunWorkerPass(void) {
    InstallState& s = installState;
    // The previous installation has had its last pass. Checked once the
    // pass is released, when the main thread no longer writes diskCount.
    if (s.passNumber >= s.diskCount) s.passNumber = 0;
    ++s.passNumber;
#if INSTALLER_16BIT
    // No /T in this build: every pass transfers. The desktop objects are
    // left to the command file written after the read-me, and the last
    // pass only announces the environment: this build changes neither the
    // configuration file nor the desktop.
    TransferSelectedGroups();
    if (s.passNumber == 1 && AnyGroupSelected()) {
        PlaceReadMe();
        CopyObjectTool();
        WriteObjectCommandFile();
    }
    if (s.passNumber == s.diskCount) ShowPhase(IDS_UPDATING_ENVIRONMENT);
#else
    if (s.transferFiles == 1) TransferSelectedGroups();
    if (s.passNumber == 1 && AnyGroupSelected()) PlaceReadMe();
    if (s.passNumber == s.diskCount) {
        ShowPhase(IDS_UPDATING_ENVIRONMENT);
        EditConfigFile();
        CopyObjectFiles();
        ShowPhase(IDS_UPDATING_DESKTOP);
        CreateDesktopObjects();
    }
#endif
    WinPostMsg(s.statusDialog, UM_PASSDONE, MPVOID, MPVOID);
}

// The pass number lives in installState: the diskette sequence sets it to 0
// before the first status dialog of every installation, so a new
// installation starts at pass 1 also after one that was stopped early.
void WorkerMain(void* unused) {
    (void)unused;
    InstallState& s = installState;
    WinCreateMsgQueue(s.anchorBlock, 0);
    for (;;) {
        WaitForWorkerRelease();
        RunWorkerPass();
    }
}
