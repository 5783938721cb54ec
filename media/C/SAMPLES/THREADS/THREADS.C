/* THREADS.C - a worker thread released by an event semaphore.
 *
 * The main thread keeps the window responsive; every click on the client
 * posts the semaphore, and the worker counts primes up to a limit and
 * posts the result back to the window. Shows the two-thread pattern of
 * the toolkit's installer in its simplest form.
 */
#define INCL_WIN
#define INCL_DOS
#include <zel.h>
#include <stdio.h>
#include "threads.h"

static HEV hevWork;
static HWND hwndClient;
static volatile BOOL fQuit = FALSE;

static ULONG CountPrimes(ULONG limit)
{
    ULONG n, d, count = 0;
    for (n = 2; n <= limit; n++) {
        for (d = 2; d * d <= n; d++)
            if (n % d == 0)
                break;
        if (d * d > n)
            count++;
    }
    return count;
}

static void APIENTRY Worker(ULONG arg)
{
    ULONG posts;
    (void)arg;
    for (;;) {
        DosWaitEventSem(hevWork, SEM_INDEFINITE_WAIT);
        DosResetEventSem(hevWork, &posts);
        if (fQuit)
            break;
        WinPostMsg(hwndClient, UM_RESULT, MPFROMLONG(CountPrimes(PRIME_LIMIT)), 0);
    }
}

MRESULT EXPENTRY ThreadsWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    static CHAR szText[64] = "Click to count primes";
    switch (msg) {
    case WM_BUTTON1DOWN:
        sprintf(szText, "Counting...");
        WinInvalidateRect(hwnd, NULL, FALSE);
        DosPostEventSem(hevWork);
        return 0;
    case UM_RESULT:
        sprintf(szText, "%lu primes up to %lu", (unsigned long)LONGFROMMP(mp1), (unsigned long)PRIME_LIMIT);
        WinInvalidateRect(hwnd, NULL, FALSE);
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
    ULONG flFrame = FCF_STANDARD & ~(FCF_MENU | FCF_ACCELTABLE);
    HWND hwndFrame;
    TID tid;
    QMSG qmsg;

    DosCreateEventSem(NULL, &hevWork, 0, FALSE);
    WinRegisterClass(hab, "ThreadsClient", ThreadsWndProc, CS_SIZEREDRAW, 0);
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flFrame, "ThreadsClient",
                                   "Threads", 0, NULLHANDLE, ID_THREADS, &hwndClient);
    DosCreateThread(&tid, Worker, 0, 0, STACK_SIZE);
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    fQuit = TRUE;
    DosPostEventSem(hevWork);
    DosWaitThread(&tid, DCWW_WAIT);
    DosCloseEventSem(hevWork);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
