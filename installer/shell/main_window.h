// The main window's client (class "TKInstWindow"): the prompt, one check box
// and one result line per component group, the menu commands, and the
// keyboard moves among the check boxes.
#ifndef INSTALLER_SHELL_MAIN_WINDOW_H
#define INSTALLER_SHELL_MAIN_WINDOW_H

#include <zel/win.h>

extern "C" MRESULT EXPENTRY MAINWNDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Positions of the client's contents, in client coordinates (origin bottom
// left), for a screen of the given size and a text height: on 640 x 480 the
// prompt stands at (35, 230), the check boxes at (60, 185), (60, 120),
// (60, 55) and the result lines at (78, 165), (78, 100), (78, 35).
struct ControlLayout {
    SHORT promptX, promptY;
    SHORT checkBoxX, checkBoxY[3];
    SHORT resultX, resultY[3];
};
ControlLayout LayoutControls(LONG screenWidth, LONG screenHeight);

// Sets "Set drives..." and "Install" enabled while selectedCount is not 0.
void UpdateSelectionMenuItems(void);

#endif
