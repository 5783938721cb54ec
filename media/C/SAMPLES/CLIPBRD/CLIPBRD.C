/* CLIPBRD.C - puts text on the clipboard and takes it back.
 *
 * The Edit menu's Copy places the client's text on the clipboard in the
 * text format; Paste replaces the client's text with what the clipboard
 * holds.
 */
#define INCL_WIN
#define INCL_DOS
#include <zel.h>
#include <string.h>
#include "clipbrd.h"

static CHAR szText[TEXT_MAX] = "Text to copy";

static void Copy(HAB hab)
{
    PSZ psz;
    ULONG cb = strlen(szText) + 1;
    if (DosAllocSharedMem((PPVOID)&psz, NULL, cb, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE))
        return;
    strcpy(psz, szText);
    if (WinOpenClipbrd(hab)) {
        WinEmptyClipbrd(hab);
        WinSetClipbrdData(hab, (ULONG)psz, CF_TEXT, CFI_POINTER);
        WinCloseClipbrd(hab);
    }
}

static void Paste(HAB hab)
{
    if (WinOpenClipbrd(hab)) {
        PSZ psz = (PSZ)WinQueryClipbrdData(hab, CF_TEXT);
        if (psz) {
            strncpy(szText, psz, TEXT_MAX - 1);
            szText[TEXT_MAX - 1] = '\0';
        }
        WinCloseClipbrd(hab);
    }
}

MRESULT EXPENTRY ClipWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HAB hab = WinQueryAnchorBlock(hwnd);
    switch (msg) {
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == IDM_COPY)
            Copy(hab);
        else if (SHORT1FROMMP(mp1) == IDM_PASTE) {
            Paste(hab);
            WinInvalidateRect(hwnd, NULL, FALSE);
        }
        return 0;
    case WM_PAINT: {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, CLR_WHITE);
        WinDrawText(hps, -1, szText, &rcl, CLR_BLACK, CLR_WHITE, DT_CENTER | DT_VCENTER);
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

    WinRegisterClass(hab, "ClipClient", ClipWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, "ClipClient",
                                   "Clipboard", 0, NULLHANDLE, ID_CLIPBRD, &hwndClient);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
