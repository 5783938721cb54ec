/* HELLO.C - the smallest window program of the toolkit.
 *
 * Creates a standard frame window with a client area that paints a
 * greeting in its centre, and runs the message loop until the user
 * closes the window.
 */
#define INCL_WIN
#include <zel.h>
#include "hello.h"

static CHAR szClientClass[] = "HelloClient";

MRESULT EXPENTRY HelloWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, CLR_WHITE);
        WinDrawText(hps, -1, HELLO_TEXT, &rcl, CLR_BLACK, CLR_WHITE,
                    DT_CENTER | DT_VCENTER);
        WinEndPaint(hps);
        return 0;
    }
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(void)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ULONG flFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER |
                    FCF_MINMAX | FCF_SHELLPOSITION | FCF_TASKLIST;
    HWND hwndClient;
    HWND hwndFrame;
    QMSG qmsg;

    WinRegisterClass(hab, szClientClass, HelloWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame,
                                   szClientClass, HELLO_TITLE, 0,
                                   NULLHANDLE, ID_HELLO, &hwndClient);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
