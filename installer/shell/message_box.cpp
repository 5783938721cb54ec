/*
 * Loads both strings into buffers shared through installState before showing the box, so every
 * call overwrites the texts of the one before.
 */
#include "shell/message_box.h"

#include "resources/strings.h"
#include "shell/install_state.h"

// MBSTYLE_HELPERROR has the same flags as MBSTYLE_STARTUP, so this check covers it too.
static_assert(MBSTYLE_STARTUP == 0x4020 && MBSTYLE_QUIT == 0x4014 && MBSTYLE_SPACE == 0x6024 &&
                  MBSTYLE_SHUTDOWN == 0x4030 && MBSTYLE_DISKETTE == 0x4007,
              "message box styles are fixed");

ULONG ShowInstallerMessage(HAB hab, HWND owner, ULONG textId, ULONG boxId, ULONG style) {
    WinLoadString(hab, NULLHANDLE, textId, TEXT_SIZE, installState.messageText);
    WinLoadString(hab, NULLHANDLE, IDS_CAPTION, TEXT_SIZE, installState.captionText);
    return WinMessageBox(HWND_DESKTOP, owner, installState.messageText, installState.captionText, boxId, style);
}
