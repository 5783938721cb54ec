// The installer's message boxes: a string-table text with caption string 31,
// a fixed box id (the help table refers to it) and a fixed style.
#ifndef INSTALLER_SHELL_MESSAGE_BOX_H
#define INSTALLER_SHELL_MESSAGE_BOX_H

#include <zel/win.h>

// Styles of the installer's boxes, by the box id they go with.
#define MBSTYLE_STARTUP (MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE)                /* 0: 0x4020 */
#define MBSTYLE_HELPERROR (MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE)              /* 1: 0x4020 */
#define MBSTYLE_QUIT (MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE)                   /* 600: 0x4014 */
#define MBSTYLE_SPACE (MB_YESNO | MB_ICONEXCLAMATION | MB_HELP | MB_MOVEABLE)     /* 610: 0x6024 */
#define MBSTYLE_SHUTDOWN (MB_OK | MB_ICONASTERISK | MB_MOVEABLE)                  /* 620: 0x4030 */
#define MBSTYLE_DISKETTE (MB_ENTER | MB_MOVEABLE)                                 /* 630: 0x4007 */

// Loads text textId into messageText and string 31 into captionText (the
// main thread's buffers) and shows them: parent HWND_DESKTOP, the given
// owner, box id and style. Returns the box's answer (MBID_*).
ULONG ShowInstallerMessage(HAB hab, HWND owner, ULONG textId, ULONG boxId, ULONG style);

#endif
