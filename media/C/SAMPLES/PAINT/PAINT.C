/* PAINT.C - draws with the mouse.
 *
 * Button 1 held down draws a line behind the pointer; the strokes are
 * kept in a fixed table so that the client can repaint them.
 */
#define INCL_WIN
#define INCL_GPI
#include <zel.h>
#include "paint.h"

static POINTL aptl[MAX_POINTS];
static BOOL afStart[MAX_POINTS];
static int cPoints = 0;
static BOOL fDrawing = FALSE;

static void AddPoint(HWND hwnd, MPARAM mp1, BOOL fStart)
{
    if (cPoints == MAX_POINTS)
        return;
    aptl[cPoints].x = SHORT1FROMMP(mp1);
    aptl[cPoints].y = SHORT2FROMMP(mp1);
    afStart[cPoints] = fStart;
    cPoints++;
    WinInvalidateRect(hwnd, NULL, FALSE);
}

MRESULT EXPENTRY PaintWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_BUTTON1DOWN:
        fDrawing = TRUE;
        AddPoint(hwnd, mp1, TRUE);
        return (MRESULT)TRUE;
    case WM_MOUSEMOVE:
        if (fDrawing)
            AddPoint(hwnd, mp1, FALSE);
        break;
    case WM_BUTTON1UP:
        fDrawing = FALSE;
        return (MRESULT)TRUE;
    case WM_PAINT: {
        RECTL rcl;
        int i;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, CLR_WHITE);
        GpiSetColor(hps, CLR_DARKBLUE);
        for (i = 0; i < cPoints; i++) {
            if (afStart[i])
                GpiMove(hps, &aptl[i]);
            else
                GpiLine(hps, &aptl[i]);
        }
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
    ULONG flFrame = FCF_STANDARD & ~(FCF_MENU | FCF_ACCELTABLE);
    HWND hwndClient, hwndFrame;
    QMSG qmsg;

    WinRegisterClass(hab, "PaintClient", PaintWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, "PaintClient",
                                   "Paint", 0, NULLHANDLE, ID_PAINT, &hwndClient);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
