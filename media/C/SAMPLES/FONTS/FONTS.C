/* FONTS.C - shows the metrics of the system font.
 *
 * Queries the font metrics of the client's presentation space and paints
 * the height, the ascender, the descender and the average character width
 * of the font, one per line, each line placed by the font's own metrics.
 */
#define INCL_WIN
#define INCL_GPI
#include <zel.h>
#include <stdio.h>

MRESULT EXPENTRY FontsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT) {
        RECTL rcl, rclLine;
        FONTMETRICS fm;
        CHAR szLine[80];
        LONG y;
        int i;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);

        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, CLR_WHITE);
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        y = rcl.yTop - fm.lMaxBaselineExt;
        for (i = 0; i < 4; i++, y -= fm.lMaxBaselineExt) {
            switch (i) {
            case 0: sprintf(szLine, "Face: %s", fm.szFacename); break;
            case 1: sprintf(szLine, "Height: %ld", (long)fm.lMaxBaselineExt); break;
            case 2: sprintf(szLine, "Ascender: %ld  Descender: %ld", (long)fm.lMaxAscender,
                            (long)fm.lMaxDescender); break;
            case 3: sprintf(szLine, "Average width: %ld", (long)fm.lAveCharWidth); break;
            }
            rclLine.xLeft = 10;
            rclLine.xRight = rcl.xRight;
            rclLine.yBottom = y;
            rclLine.yTop = y + fm.lMaxBaselineExt;
            WinDrawText(hps, -1, szLine, &rclLine, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_BOTTOM);
        }
        WinEndPaint(hps);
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

    WinRegisterClass(hab, "FontsClient", FontsWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, "FontsClient",
                                   "Font Metrics", 0, NULLHANDLE, 1, &hwndClient);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
