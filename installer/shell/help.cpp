/*
 * Puts the help library on the boot drive and opens a help instance over that copy, keeping the
 * handle in the shared state record. InitializeHelp builds its paths from sourceDrive and
 * bootDrive, so both must be set before it runs. A failure is shown to the user but not returned
 * to the caller.
 */
#include "shell/help.h"

#include <string.h>

#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/exit_routine.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

void InitializeHelp(void) {
    InstallState& s = installState;
    strcpy(s.messageText, s.sourceDrive);
    strcat(s.messageText, SOURCE_HELP_FILE);
    strcpy(s.captionText, s.bootDrive);
    strcat(s.captionText, INSTALLED_HELP_FILE);
    // An older copy (left by a run that did not end) is replaced.
    if (DosCopy(s.messageText, s.captionText, DCPY_EXISTING) != NO_ERROR) {
        ShowInstallerMessage(s.anchorBlock, HWND_DESKTOP, IDS_HELP_COPY_ERROR, MSGBOX_STARTUP, MBSTYLE_STARTUP);
        return;
    }

    // messageText is free again after the copy and now takes the window title. captionText must
    // keep the library path, because the record points into both buffers.
    memset(s.messageText, 0, TEXT_SIZE);
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_HELP_TITLE, TEXT_SIZE, s.messageText);
    HELPINIT record;
    memset(&record, 0, sizeof record);
    record.cb = sizeof record;
    record.ulReturnCode = 0;
    record.pszTutorialName = nullptr;
    record.phtHelpTable = HELPTABLE_FROM_ID(ID_HELPTABLE);
    record.hmodHelpTableModule = NULLHANDLE;
    record.hmodAccelActionBarModule = NULLHANDLE;
    record.idAccelTable = 0;
    record.idActionBar = 0;
    record.pszHelpWindowTitle = s.messageText;
    record.fShowPanelId = 0;
    record.pszHelpLibraryName = s.captionText;

    s.helpInstance = WinCreateHelpInstance(s.anchorBlock, &record);
    if (!s.helpInstance || record.ulReturnCode != 0) {
        ShowInstallerMessage(s.anchorBlock, HWND_DESKTOP, IDS_HELP_NOT_AVAILABLE, MSGBOX_STARTUP, MBSTYLE_STARTUP);
        // A handle can arrive together with an error code; that instance is ended as well, so a
        // non-zero field means usable help.
        if (s.helpInstance) WinDestroyHelpInstance(s.helpInstance);
        s.helpInstance = 0;
    }
}

void EndHelp(void) {
    InstallState& s = installState;
    if (s.helpInstance) WinDestroyHelpInstance(s.helpInstance);
    s.helpInstance = 0;
}
