// The frame behaviour of the installer's dialogs: placing a dialog over its
// owner or in the middle of the screen, and the reduced system menu (Move
// and Size only) with its accelerators.
#ifndef INSTALLER_DIALOGS_DIALOG_FRAME_H
#define INSTALLER_DIALOGS_DIALOG_FRAME_H

#include <zel/win.h>

// Moves, raises, shows and activates the dialog: centred over its owner
// while the main frame is visible, otherwise centred on the screen; then
// pulled back onto the screen (left and bottom edges first, so a dialog
// larger than the screen may end at a negative position).
void CenterDialog(HWND dialog);

// The position CenterDialog chooses, from the dialog's and the owner's
// positions and sizes, whether the main frame is visible, and the screen
// size. Every value is cut to 16 bits as the system's coordinates are.
void CenterDialogPosition(const SWP& dialog, const SWP& owner, BOOL frameVisible, LONG screenWidth,
                          LONG screenHeight, SHORT* x, SHORT* y);

// Installs menu 400 as the dialog's system menu and accelerator table 400
// as its accelerators. Without the menu nothing changes.
void AddDialogSystemMenu(HWND dialog);

#endif
