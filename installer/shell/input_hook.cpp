/*
 * Watches the main thread's queue for WM_QUIT and lets every other message pass untouched.
 */
#include "shell/input_hook.h"

#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/help.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

extern "C" BOOL EXPENTRY INPUTHOOK(HAB hab, PQMSG message, ULONG options) {
    (void)options;
    if (!message || message->msg != WM_QUIT) return FALSE;
    ULONG answer = ShowInstallerMessage(hab, installState.frameWindow, IDS_QUIT_QUESTION, MSGBOX_QUIT, MBSTYLE_QUIT);
    // Without a Yes the WM_QUIT is discarded, so the message loop never sees it and the program
    // runs on.
    if (answer != MBID_YES) return TRUE;
    // transferChild is written whole by the worker; read it once.
    PID child = installState.transferChild;
    if (child != 0) DosKillProcess(DKP_PROCESS, child);
    EndHelp();
    DosExit(EXIT_PROCESS, 0);
    return TRUE;
}
