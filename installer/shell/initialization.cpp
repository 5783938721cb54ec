#include "shell/initialization.h"

#include <stdio.h>
#include <string.h>

#include "engine/drive_inventory.h"
#include "engine/drive_table.h"
#include "engine/size_text.h"
#include "engine/worker_thread.h"
#include "resources/strings.h"
#include "shell/exit_routine.h"
#include "shell/group_labels.h"
#include "shell/input_hook.h"
#include "shell/install_state.h"
#include "shell/main_window.h"
#include "shell/worker_event.h"

BOOL BuildGroupLabels(void) {
    InstallState& s = installState;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        memset(s.messageText, 0, TEXT_SIZE);
        WinLoadString(s.anchorBlock, NULLHANDLE, IDS_GROUP_TITLE_FIRST + g, TEXT_SIZE, s.messageText);
        memset(s.captionText, 0, TEXT_SIZE);
        WinLoadString(s.anchorBlock, NULLHANDLE, IDS_LABEL_GAP, TEXT_SIZE, s.captionText);
        CHAR size[16];
        FormatSizeText(size, static_cast<LONG>(s.groups[g].requiredBytes), TRUE);
        // Title, gap and size; a text longer than the label's room is cut.
        CHAR label[LABEL_SIZE] = "";
        int length = snprintf(label, LABEL_SIZE, "%s%s%s", s.messageText, s.captionText, size);
        if (length < 0) label[0] = '\0';
        if (!StoreGroupLabel(g, label)) return FALSE;
        strcpy(s.messageText, label);
    }
    return TRUE;
}

namespace {

BOOL FindBootDrive() {
    SEL global = 0, local = 0;
    if (DosGetInfoSeg(&global, &local) != NO_ERROR) return FALSE;
    PGINFOSEG info = MAKEPGINFOSEG(global);
    if (!info || info->bootdrive < 1 || info->bootdrive > DRIVE_COUNT) return FALSE;
    installState.bootDrive[0] = static_cast<CHAR>('A' + info->bootdrive - 1);
    installState.bootDrive[1] = ':';
    installState.bootDrive[2] = '\0';
    return TRUE;
}

}  // namespace

// The drive of the program's own path (argv[0], "A:\CASTOR32.EXE"). A path
// without a drive ("CASTOR32.EXE") names a file of the current drive, so the
// current drive is the source then: the first character of such a path is
// part of the file name, not a drive letter.
BOOL FindSourceDrive(const char* programPath) {
    CHAR letter = 0;
    if (programPath && programPath[0] != '\0' && programPath[1] == ':') {
        letter = programPath[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<CHAR>(letter - 'a' + 'A');
    } else {
        ULONG disk = 0, map = 0;
        if (QueryCurrentDisk(&disk, &map) == NO_ERROR && disk >= 1 && disk <= DRIVE_COUNT)
            letter = static_cast<CHAR>('A' + disk - 1);
    }
    if (letter < 'A' || letter > 'Z') return FALSE;
    installState.sourceDrive[0] = letter;
    installState.sourceDrive[1] = ':';
    installState.sourceDrive[2] = '\0';
    return TRUE;
}

BOOL UtilityIsTheSourcesOwn(void) {
    return installState.sourceDrive[0] != '\0' && installState.sourceDrive[0] == installState.bootDrive[0];
}

BOOL CopyTransferUtility(void) {
    InstallState& s = installState;
    strcpy(s.messageText, s.sourceDrive);
    strcat(s.messageText, TRANSFER_UTILITY);
    strcpy(s.captionText, s.bootDrive);
    strcat(s.captionText, TRANSFER_UTILITY);
    // Started from the boot drive itself, the utility is already where the
    // transfer runs it: a copy onto itself cannot succeed, and the file is
    // the user's own, not a copy to remove at exit (see ExitRoutine). It
    // only has to be there.
    if (UtilityIsTheSourcesOwn()) {
        FILESTATUS3 status = {};
        return DosQueryPathInfo(s.messageText, FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
               !(status.attrFile & FILE_DIRECTORY);
    }
    return DosCopy(s.messageText, s.captionText, DCPY_EXISTING) == NO_ERROR;
}

ULONG InitializeInstaller(char* argv[]) {
    InstallState& s = installState;
#if INSTALLER_16BIT
    // The labels and the drive nodes come from this heap; the exit routine
    // gives them back.
    s.heap = WinCreateHeap(0, 0, 0, 0, 0, 0);
    if (!s.heap) return 0;
#endif
    if (CreateWorkerEvent() != NO_ERROR) return 0;

    int thread = _beginthread(WorkerMain, nullptr, WORKER_STACK_SIZE, nullptr);
    if (thread == -1) return 0;
    s.workerThread = static_cast<TID>(thread);

    // A hook is passed as the system's generic function pointer.
    PFN hook = reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(INPUTHOOK));
    if (!WinSetHook(s.anchorBlock, HMQ_CURRENT, HK_INPUT, hook, NULLHANDLE)) return 0;

    if (!BuildGroupLabels()) return 0;

    if (DosExitList(EXLST_ADD, ExitRoutine) != NO_ERROR) return 0;

    if (!WinRegisterClass(s.anchorBlock, MAIN_WINDOW_CLASS, MAINWNDPROC, CS_SIZEREDRAW, 0)) return 0;

    if (!FindBootDrive()) return 0;
    if (!FindSourceDrive(argv ? argv[0] : nullptr)) return 0;

    if (!TakeDriveInventory()) return 0;
    // No drive can take a group: there is nowhere to install, and every
    // later step would build its paths on an empty drive letter. Start-up
    // fails here, with the same message as any other start-up failure.
    if (s.driveLetters[0][0] == '\0') return 0;

    return CopyTransferUtility() ? 1 : 0;
}
