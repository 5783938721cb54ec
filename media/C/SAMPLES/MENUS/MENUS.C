/* MENUS.C - a menu bar, pull-downs and an accelerator table.
 *
 * The Colour menu changes the client's background; F2 and F3 pick the
 * previous and next colour through the accelerator table.
 */
#define INCL_WIN
#include <zel.h>
#include "menus.h"

static LONG alColours[] = { CLR_WHITE, CLR_PALEGRAY, CLR_YELLOW, CLR_CYAN };
static int iColour = 0;

static void CheckColour(HWND hwndFrame)
{
    HWND hwndMenu = WinWindowFromID(hwndFrame, FID_MENU);
    int i;
    for (i = 0; i < COLOUR_COUNT; i++)
        WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(IDM_COLOUR + i, TRUE),
                   MPFROM2SHORT(MIA_CHECKED, i == iColour ? MIA_CHECKED : 0));
}

MRESULT EXPENTRY MenusWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    switch (msg) {
    case WM_COMMAND: {
        USHORT id = SHORT1FROMMP(mp1);
        if (id >= IDM_COLOUR && id < IDM_COLOUR + COLOUR_COUNT)
            iColour = id - IDM_COLOUR;
        else if (id == IDM_NEXT)
            iColour = (iColour + 1) % COLOUR_COUNT;
        else if (id == IDM_PREVIOUS)
            iColour = (iColour + COLOUR_COUNT - 1) % COLOUR_COUNT;
        else if (id == IDM_EXIT) {
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
            return 0;
        }
        CheckColour(hwndFrame);
        WinInvalidateRect(hwnd, NULL, FALSE);
        return 0;
    }
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        WinFillRect(hps, &rcl, alColours[iColour]);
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

    WinRegisterClass(hab, "MenusClient", MenusWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, "MenusClient",
                                   "Menus", 0, NULLHANDLE, ID_MENUS, &hwndClient);
    CheckColour(hwndFrame);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
