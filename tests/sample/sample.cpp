// A sample ZEL program for the window system's end-to-end tests (and, later,
// the README's screenshot): a frame with a menu bar and an accelerator, two
// check boxes that enable a menu item, a dialog with a drop-down list and a
// word-wrapped text, and message boxes; quitting asks for confirmation in
// the input hook; an exit routine may show a last box; a menu item writes two
// lines of results in a row.
#include <zel/zel.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Builds a frame window whose client reacts to menu items, an accelerator key and two check boxes,
// using text, menus and a dialog from the resource tables below. ZelMain registers the tables,
// creates the queue, hook and frame, and then dispatches messages, which ClientProc answers. The
// controls are created by a message the client posts to itself. Quitting posts WM_QUIT, which
// QuitHook catches before the loop sees it; a Yes there ends the process, and ExitRoutine runs
// last. The window handles and text buffers are globals shared by these functions.
enum : USHORT {
    // The test scripts and expected transcripts use these window, menu and control ids as plain
    // numbers, so a change here must be made there too.
    ID_FRAME = 1,
    ID_OPTIONS = 200, ID_SETTINGS = 210, ID_MESSAGE = 220, ID_EXIT = 230, ID_TWO_LINES = 240,
    ID_HELP = 300, ID_ABOUT = 350,
    DLG_SETTINGS = 100, ID_LABEL = 101, ID_DRIVE = 110, ID_NOTE = 120, ID_OK = 130, ID_CANCEL = 140,
    ID_RESULT = 10, ID_RESULT2 = 11,
    // S_BOX0 and S_BOX1 must stay consecutive: the client loads the box labels as S_BOX0 + i.
    S_TITLE = 1, S_PROMPT = 2, S_BOX0 = 3, S_BOX1 = 4, S_QUIT = 5, S_LIKE = 6, S_ABOUT = 7, S_CHOSEN = 8, S_PEARS = 9,
};

// S_CHOSEN must keep its %s, because SettingsProc splits the text at that point.
const RESSTRING strings[] = {
    {S_TITLE, "Sample Program"},
    {S_PROMPT, "Pick what you like:"},
    {S_BOX0, "Apples"},
    {S_BOX1, "Pears"},
    {S_QUIT, "Really quit?"},
    {S_LIKE, "Do you like this sample?"},
    {S_ABOUT, "A sample program of the platform layer."},
    {S_CHOSEN, "Drive %s chosen"},
    {S_PEARS, "Enjoy your pears."},
};
// The last number names the submenu in menus that opens under the item.
const RESMENUITEM barItems[] = {
    {"~Options", ID_OPTIONS, MIS_TEXT | MIS_SUBMENU, 0, 201},
    {"~Help", ID_HELP, MIS_TEXT | MIS_SUBMENU, 0, 301},
};
// Settings starts disabled to match checked being 0. The F3 after the tab is only display text;
// the key itself works through the accelerator table.
const RESMENUITEM optionItems[] = {
    {"~Settings...", ID_SETTINGS, MIS_TEXT, MIA_DISABLED, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Message", ID_MESSAGE, MIS_TEXT, 0, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"E~xit\tF3", ID_EXIT, MIS_TEXT, 0, 0},
    {"~Two lines", ID_TWO_LINES, MIS_TEXT, 0, 0},
};
const RESMENUITEM helpItems[] = {{"~About...", ID_ABOUT, MIS_TEXT, 0, 0}};
// Each entry gives a menu's id, its item count and its items. The counts are written by hand and
// must follow the arrays. Menu 1 and accelerator table 1 have the frame's id, by which
// WinCreateStdWindow finds them.
const RESMENU menus[] = {{1, 2, barItems}, {201, 6, optionItems}, {301, 1, helpItems}};
const ACCEL keys[] = {{AF_VIRTUALKEY, VK_F3, ID_EXIT}};
const RESACCELTABLE accels[] = {{1, 1, keys}};
// Positions count from the dialog's lower left corner, so the larger y is higher up. The label (70
// + 8) and the drop-down list (40 + 38) both have their top edge at 78.
const DLGITEM settingsItems[] = {
    {WC_STATIC, ID_LABEL, "Choose a drive:", WS_VISIBLE | SS_TEXT, 10, 70, 100, 8},
    {WC_COMBOBOX, ID_DRIVE, "", WS_VISIBLE | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST, 110, 40, 30, 38},
    {WC_STATIC, ID_NOTE, "The drive you choose here is shown in the main window once you press OK.",
     WS_VISIBLE | SS_TEXT | DT_WORDBREAK, 10, 30, 90, 32},
    {WC_BUTTON, ID_OK, "OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 20, 8, 38, 13},
    {WC_BUTTON, ID_CANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 80, 8, 38, 13},
};
const DLGTEMPLATE dialogs[] = {
    {DLG_SETTINGS, "Sample Settings", FCF_TITLEBAR | FCF_DLGBORDER, FS_DLGBORDER | WS_SAVEBITS | WS_CLIPSIBLINGS, 0,
     0, 160, 100, sizeof settingsItems / sizeof settingsItems[0], settingsItems},
};
const RESOURCES resources = {sizeof strings / sizeof strings[0], strings, 3, menus, 1, accels, 1, dialogs,
                             0, nullptr, 0, nullptr, 0, nullptr};

HAB hab;
HWND frame, client;
HWND boxes[2];
// How many boxes are checked, 0 to 2; setMenu only asks whether it is zero.
int checked = 0;
// One letter and its terminator. It changes only on OK, so a cancelled dialog leaves the earlier
// choice for the next opening.
char drive[2] = "C";
// caption holds the title from startup on, which ExitRoutine relies on; text is overwritten by
// each user.
char text[512], caption[512];

// Kept apart from plain WM_USER, which tells the client to create its controls.
constexpr ULONG WM_WORK_DONE = WM_USER + 1;

// Work on a thread of its own, which says on the client's queue when it is
// done: by then the command that started it has long returned.
void APIENTRY Worker(ULONG) {
    DosSleep(100);
    // Posting hands the result to the thread that owns the windows, which then sets the texts
    // itself.
    WinPostMsg(client, WM_WORK_DONE, nullptr, nullptr);
}

void setMenu() {
    HWND menu = WinWindowFromID(frame, FID_MENU);
    // TRUE makes the menu bar search its submenus, where the Settings item lives. The second
    // parameter is a mask and a value: with no box checked the disabled bit is set, with one or
    // two it is cleared.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(ID_SETTINGS, TRUE),
               MPFROM2SHORT(MIA_DISABLED, checked ? 0 : MIA_DISABLED));
}

MRESULT EXPENTRY SettingsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: {
            SWP s;
            WinQueryWindowPos(hwnd, &s);
            // Centres the dialog: on a screen 640 wide, a dialog 200 wide goes to x = 220. The
            // zero size is ignored without SWP_SIZE, and SWP_SHOW is needed because the template
            // does not make the dialog visible.
            WinSetWindowPos(hwnd, HWND_TOP, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - s.cx) / 2,
                            (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - s.cy) / 2, 0, 0,
                            SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
            HWND list = WinWindowFromID(hwnd, ID_DRIVE);
            for (const char* d : {"C", "D", "E"}) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(d));
            WinSetWindowText(list, drive);
            return nullptr;
        }
        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case ID_OK: {
                    // The length 2 includes the terminator, so just the drive letter is kept.
                    WinQueryWindowText(WinWindowFromID(hwnd, ID_DRIVE), 2, drive);
                    char fmt[64];
                    WinLoadString(hab, 0, S_CHOSEN, sizeof fmt, fmt);
                    char* p = std::strstr(fmt, "%s");
                    // Joins the parts around %s instead of using the loaded string as a format.
                    // For "Drive %s chosen" the first part is 6 characters long, p + 2 points at "
                    // chosen", and D gives "Drive D chosen".
                    std::snprintf(text, sizeof text, "%.*s%s%s", static_cast<int>(p - fmt), fmt, drive, p + 2);
                    WinSetWindowText(WinWindowFromID(client, ID_RESULT), text);
                    // Comes after the result text is set; the first test expects the transcript in
                    // that order.
                    WinDismissDlg(hwnd, 1);
                    break;
                }
                case ID_CANCEL:
                // Esc arrives as DID_CANCEL, the Cancel button as its own id.
                case DID_CANCEL: WinDismissDlg(hwnd, 0); break;
            }
            // Returning here for other commands too keeps WinDefDlgProc from dismissing the dialog
            // by default.
            return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        // Puts off creating the controls until the message loop runs, when WinCreateStdWindow has
        // returned and frame and client are set.
        case WM_CREATE: WinPostMsg(hwnd, WM_USER, nullptr, nullptr); return nullptr;
        case WM_USER: {
            HPS ps = WinGetPS(hwnd);
            FONTMETRICS fm;
            GpiQueryFontMetrics(ps, sizeof fm, &fm);
            WinReleasePS(ps);
            // The height of a text line in the window's font, so the controls fit their text
            // whatever the font.
            LONG h = fm.lMaxBaselineExt;
            WinLoadString(hab, 0, S_PROMPT, sizeof text, text);
            // The prompt has id 0, and so does the first box; the code therefore reaches the boxes
            // through their handles.
            WinCreateWindow(hwnd, WC_STATIC, text, WS_VISIBLE | SS_TEXT, 20, 200, 300, h, hwnd, HWND_TOP, 0, nullptr,
                            nullptr);
            for (int i = 0; i < 2; ++i) {
                WinLoadString(hab, 0, S_BOX0 + i, sizeof text, text);
                boxes[i] = WinCreateWindow(hwnd, WC_BUTTON, text, WS_VISIBLE | BS_AUTOCHECKBOX, 40, 160 - 40 * i, 200,
                                           h + 4, hwnd, HWND_TOP, i, nullptr, nullptr);
            }
            WinCreateWindow(hwnd, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 40, 60, 300, h, hwnd, HWND_TOP, ID_RESULT,
                            nullptr, nullptr);
            WinCreateWindow(hwnd, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 40, 40, 300, h, hwnd, HWND_TOP, ID_RESULT2,
                            nullptr, nullptr);
            WinSetFocus(HWND_DESKTOP, boxes[0]);
            return nullptr;
        }
        case WM_WORK_DONE:
            // Two result lines one after the other, as an installer writes
            // its results when its worker is done, with the processor given
            // away between them: a script that waits for the first must
            // still find the second.
            WinSetWindowText(WinWindowFromID(hwnd, ID_RESULT), "First line");
            DosSleep(50);
            WinSetWindowText(WinWindowFromID(hwnd, ID_RESULT2), "Second line");
            return nullptr;
        case WM_PAINT: {
            RECTL r;
            HPS ps = WinBeginPaint(hwnd, 0, &r);
            WinFillRect(ps, &r, SYSCLR_WINDOW);
            WinEndPaint(ps);
            return nullptr;
        }
        case WM_CONTROL: {
            USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
            // Only the two boxes, ids 0 and 1, matter here. A double click can arrive under its
            // own code, so both codes lead to a recount.
            if (id > 1 || (code != BN_CLICKED && code != BN_DBLCLICKED)) return nullptr;
            checked = 0;
            // Asking the boxes anew, rather than adding or subtracting, keeps the count right
            // however often a box was toggled.
            for (HWND b : boxes) checked += SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, nullptr, nullptr)) ? 1 : 0;
            setMenu();
            return nullptr;
        }
        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case ID_SETTINGS: WinDlgBox(HWND_DESKTOP, frame, SettingsProc, 0, DLG_SETTINGS, nullptr); break;
                case ID_MESSAGE: {
                    WinLoadString(hab, 0, S_LIKE, sizeof text, text);
                    WinLoadString(hab, 0, S_TITLE, sizeof caption, caption);
                    ULONG r = WinMessageBox(HWND_DESKTOP, frame, text, caption, 5,
                                            MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
                    // Anything but Yes counts as No.
                    WinSetWindowText(WinWindowFromID(hwnd, ID_RESULT), r == MBID_YES ? "Yes" : "No");
                    break;
                }
                case ID_ABOUT:
                    WinAlarm(HWND_DESKTOP, WA_NOTE);
                    WinLoadString(hab, 0, S_ABOUT, sizeof text, text);
                    WinLoadString(hab, 0, S_TITLE, sizeof caption, caption);
                    WinMessageBox(HWND_DESKTOP, frame, text, caption, 1, MB_OK | MB_ICONASTERISK | MB_MOVEABLE);
                    break;
                // The request goes through the queue so that QuitHook can ask first.
                case ID_EXIT: WinPostMsg(frame, WM_QUIT, nullptr, nullptr); break;
                case ID_TWO_LINES: {
                    TID tid;
                    // Returns at once, leaving the message loop free until the worker posts
                    // WM_WORK_DONE.
                    DosCreateThread(&tid, Worker, 0, 0, 65536);
                    break;
                }
            }
            return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// TRUE swallows the message, so answering No leaves the program running; FALSE lets other messages
// through.
BOOL EXPENTRY QuitHook(HAB, PQMSG q, ULONG) {
    if (q->msg != WM_QUIT) return FALSE;
    char t[64], c[64];
    WinLoadString(hab, 0, S_QUIT, sizeof t, t);
    WinLoadString(hab, 0, S_TITLE, sizeof c, c);
    if (WinMessageBox(HWND_DESKTOP, frame, t, c, 600, MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE) != MBID_YES)
        return TRUE;
    // Does not return. The exit routine runs with the windows still in place, so it can ask a box
    // for its state.
    DosExit(EXIT_PROCESS, 0);
    return TRUE;
}

// At the end of the process, with Pears checked, a last word: a box shown by
// an exit routine, while the process is already ending.
void APIENTRY ExitRoutine(ULONG) {
    // The handle is null if the process ends before the controls were created.
    if (boxes[1] && SHORT1FROMMR(WinSendMsg(boxes[1], BM_QUERYCHECK, nullptr, nullptr))) {
        char t[64];
        WinLoadString(hab, 0, S_PEARS, sizeof t, t);
        WinMessageBox(HWND_DESKTOP, frame, t, caption, 700, MB_OK | MB_ICONASTERISK | MB_MOVEABLE);
    }
    // Hands over to the next exit routine; an exit routine must finish this way for the process to
    // end.
    DosExitList(EXLST_EXIT, nullptr);
}

}  // namespace

extern "C" int ZelMain(int, char**) {
    DosExitList(EXLST_ADD, ExitRoutine);
    // Must come before the first string is loaded and the frame is created, as both look up
    // resources by id.
    WinRegisterResources(0, &resources);
    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (!hab || !hmq) return 1;
    // HMQ_CURRENT means this thread's queue, so the queue has to exist already.
    WinSetHook(hab, HMQ_CURRENT, HK_INPUT, reinterpret_cast<PFN>(QuitHook), 0);
    WinRegisterClass(hab, "SampleClient", ClientProc, CS_SIZEREDRAW, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                FCF_ACCELTABLE | FCF_SHELLPOSITION;
    WinLoadString(hab, 0, S_TITLE, sizeof caption, caption);
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "SampleClient", caption, 0, 0, ID_FRAME, &client);
    if (!frame) return 1;
    // Only the size is set: without SWP_MOVE the zeros are ignored and the position from
    // FCF_SHELLPOSITION stays.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 420, 300, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
