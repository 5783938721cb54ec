/* DIALOG.C - a modal dialog loaded from the program's resources.
 *
 * The dialog asks for a name; OK copies it into the main window's
 * title, Cancel leaves the title as it was.
 */
#define INCL_WIN
#include <zel.h>
#include <string.h>
#include "dialog.h"

static CHAR szName[NAME_MAX + 1];

MRESULT EXPENTRY NameDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        WinSetDlgItemText(hwnd, IDE_NAME, szName);
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            WinQueryDlgItemText(hwnd, IDE_NAME, sizeof szName, szName);
            WinDismissDlg(hwnd, TRUE);
            return 0;
        case DID_CANCEL:
            WinDismissDlg(hwnd, FALSE);
            return 0;
        }
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == IDM_NAME &&
            WinDlgBox(HWND_DESKTOP, hwnd, NameDlgProc, NULLHANDLE, IDD_NAME, NULL))
            WinSetWindowText(WinQueryWindow(hwnd, QW_PARENT), szName);
        return 0;
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        WinFillRect(hps, &rcl, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(void)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ULONG flFrame = FCF_STANDARD;
    HWND hwndClient, hwndFrame;
    QMSG qmsg;

    strcpy(szName, "Dialog Sample");
    WinRegisterClass(hab, "DialogClient", MainWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, "DialogClient",
                                   szName, 0, NULLHANDLE, ID_MAIN, &hwndClient);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
