/*
 * Starts the installer in a fixed order and then dispatches messages until WM_QUIT arrives. The
 * handles go into installState, where later steps find them: the anchor block is needed to create
 * the queue, and window creation needs the queue. A failed step ends the start with 1, except for
 * help, which is optional.
 */
#include "shell/program_entry.h"

#include <string.h>

#include "resources/resources.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/argument_scan.h"
#include "shell/help.h"
#include "shell/initialization.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

#if INSTALLER_16BIT
#include "legacy/version_hand_off.h"
#endif

int InstallerMain(int argc, char* argv[]) {
    InstallState& s = installState;
#if INSTALLER_16BIT
    // The very first step: on the newer system the older build only starts
    // castor32 and ends, before anything of its own is set up.
    if (VersionHandOff(argc, argv) == 1) return 0;
    RegisterProgramResources();
#else
    RegisterProgramResources();
    if (ScanArguments(argc, argv) != 0) return 1;
#endif

    s.anchorBlock = WinInitialize(0);
    if (!s.anchorBlock) {
        // Without a message queue no message box can be shown, so an alarm is the only report.
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        return 1;
    }
    s.mainQueue = WinCreateMsgQueue(s.anchorBlock, 0);
    if (!s.mainQueue) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        WinTerminate(s.anchorBlock);
        s.anchorBlock = 0;
        return 1;
    }

    if (!InitializeInstaller(argv)) {
        ShowInstallerMessage(s.anchorBlock, HWND_DESKTOP, IDS_INIT_FAILED, MSGBOX_STARTUP, MBSTYLE_STARTUP);
        return 1;
    }

    // Without help the program goes on; InitializeHelp has told the user.
    InitializeHelp();

    // ShowInstallerMessage writes to messageText as well, so the title is loaded right before its
    // use.
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_CAPTION, TEXT_SIZE, s.messageText);
    ULONG flags = MAIN_FRAME_FLAGS;
    // Style 0 lacks WS_VISIBLE, so the frame starts hidden; NULLHANDLE takes its menu, icon and
    // accelerators from the executable's own resources.
    s.frameWindow = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, MAIN_WINDOW_CLASS, s.messageText, 0, NULLHANDLE,
                                       ID_RESOURCE, &s.clientWindow);
    if (!s.frameWindow) {
        ShowInstallerMessage(s.anchorBlock, HWND_DESKTOP, IDS_MAIN_WINDOW_FAILED, MSGBOX_STARTUP, MBSTYLE_STARTUP);
        return 1;
    }

    AddSwitchEntry(s.anchorBlock, s.frameWindow, IDS_CAPTION);

    if (s.helpInstance) WinAssociateHelpInstance(s.helpInstance, s.frameWindow);

    QMSG msg;
    while (WinGetMsg(s.anchorBlock, &msg, 0, 0, 0)) WinDispatchMsg(s.anchorBlock, &msg);
    return 0;
}
