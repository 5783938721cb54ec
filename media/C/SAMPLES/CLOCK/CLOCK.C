/* CLOCK.C - a window that shows the time of day.
 *
 * Starts a one-second timer and repaints the time whenever it fires.
 * Shows how to read the global information segment for the clock.
 */
#define INCL_WIN
#define INCL_DOS
#include <zel.h>
#include <stdio.h>
#include "clock.h"

static CHAR szClass[] = "ClockClient";

static void PaintTime(HWND hwnd)
{
    RECTL rcl;
    CHAR szTime[16];
    PGINFOSEG pgis;
    SEL selGlobal, selLocal;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);

    DosGetInfoSeg(&selGlobal, &selLocal);
    pgis = MAKEPGINFOSEG(selGlobal);
    sprintf(szTime, "%02u:%02u:%02u", pgis->hour, pgis->minutes, pgis->seconds);
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, CLR_PALEGRAY);
    WinDrawText(hps, -1, szTime, &rcl, CLR_DARKBLUE, CLR_PALEGRAY,
                DT_CENTER | DT_VCENTER);
    WinEndPaint(hps);
}

MRESULT EXPENTRY ClockWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, ID_TIMER, 1000);
        return 0;
    case WM_TIMER:
        WinInvalidateRect(hwnd, NULL, FALSE);
        return 0;
    case WM_PAINT:
        PaintTime(hwnd);
        return 0;
    case WM_DESTROY:
        WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, ID_TIMER);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(void)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ULONG flFrame = FCF_STANDARD & ~(FCF_MENU | FCF_ACCELTABLE);
    HWND hwndClient, hwndFrame;
    QMSG qmsg;

    WinRegisterClass(hab, szClass, ClockWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, szClass,
                                   "Clock", 0, NULLHANDLE, ID_CLOCK, &hwndClient);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
