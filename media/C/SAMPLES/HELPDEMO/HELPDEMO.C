/* HELPDEMO.C - a window with a help instance.
 *
 * Creates a help instance over HELPDEMO.HLP (compiled from the source in
 * HLPSRC with the help compiler of the toolkit, see the make file) and
 * associates it with the frame, so that F1 and the Help menu show the
 * panels of the help table.
 */
#define INCL_WIN
#include <zel.h>
#include "helpdemo.h"

static HWND hwndHelp;

MRESULT EXPENTRY HelpDemoWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDM_HELPINDEX:
            WinSendMsg(hwndHelp, HM_HELP_INDEX, 0, 0);
            return 0;
        case IDM_HELPGENERAL:
            WinSendMsg(hwndHelp, HM_EXT_HELP, 0, 0);
            return 0;
        }
        return 0;
    case HM_ERROR:
        WinMessageBox(HWND_DESKTOP, hwnd, "The help library cannot be shown.",
                      "Help Demo", 0, MB_OK | MB_ERROR);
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
    HELPINIT hi = { 0 };
    QMSG qmsg;

    WinRegisterClass(hab, "HelpDemoClient", HelpDemoWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, "HelpDemoClient",
                                   "Help Demo", 0, NULLHANDLE, ID_HELPDEMO, &hwndClient);
    hi.cb = sizeof hi;
    hi.phtHelpTable = PHELPTABLEFROMTID(ID_HELPTABLE);
    hi.pszHelpWindowTitle = "Help Demo Help";
    hi.pszHelpLibraryName = "HELPDEMO.HLP";
    hwndHelp = WinCreateHelpInstance(hab, &hi);
    if (hwndHelp)
        WinAssociateHelpInstance(hwndHelp, hwndFrame);

    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    if (hwndHelp)
        WinDestroyHelpInstance(hwndHelp);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
