#include "shell/exit_routine.h"

#include <string.h>

#include "engine/drive_table.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/group_labels.h"
#include "shell/initialization.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

namespace {

void DeleteFromBootDrive(const char* path) {
    strcpy(installState.messageText, installState.bootDrive);
    strcat(installState.messageText, path);
    DosDelete(installState.messageText);  // a file that is not there is fine
}

}  // namespace

void APIENTRY ExitRoutine(ULONG termCode) {
    (void)termCode;
    InstallState& s = installState;
    if (s.shutdownNeeded)
        ShowInstallerMessage(s.anchorBlock, s.frameWindow, IDS_SHUTDOWN_ADVICE, MSGBOX_SHUTDOWN, MBSTYLE_SHUTDOWN);
    // Before the boot drive is known the two paths would name files in the
    // root of the current drive (the source diskette), which are not the
    // installer's copies: then nothing is deleted.
    if (s.bootDrive[0] != '\0') {
        DeleteFromBootDrive(INSTALLED_HELP_FILE);
        // Started from the boot drive, the utility there is the source's
        // own file, not a copy: it stays.
        if (!UtilityIsTheSourcesOwn()) DeleteFromBootDrive(TRANSFER_UTILITY);
    }
#if INSTALLER_16BIT
    FreeGroupLabels();
    FreeDriveTable();
#endif
    if (s.frameWindow) WinDestroyWindow(s.frameWindow);
    if (s.mainQueue) WinDestroyMsgQueue(s.mainQueue);
    if (s.anchorBlock) WinTerminate(s.anchorBlock);
    DosExitList(EXLST_EXIT, nullptr);
}
