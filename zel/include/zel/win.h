// The window system: anchor blocks and message queues, windows and classes,
// standard frames, controls (static texts, buttons, drop-down lists, scroll
// bars, menus), accelerators, resources, dialogs, message boxes, the input
// hook, focus, mouse capture, and painting.
//
// Every thread that uses windows owns a message queue (WinCreateMsgQueue).
// A window belongs to the thread that created it: a message sent to it from
// another thread (WinSendMsg, and WinSetWindowText / WinQueryWindowText,
// which travel as messages) runs on its own thread, inside that thread's
// message loop, while the sender waits. Posted messages go to the queue of
// the window's thread.
//
// Coordinates are the system's: the origin is the bottom left corner of the
// parent window, y grows upward. Dialog templates are in dialog units: a
// horizontal unit is a quarter of the system font's average character width,
// a vertical unit an eighth of its line height.
//
// All of it works without a display; a display shows it and feeds it input.
//
// Values given by the system's documentation (WM_QUIT, WM_USER, the message
// box styles, SC_* of the system menu, SYSCLR_WINDOW) are exact; every other
// constant is this platform's own.
#ifndef ZEL_WIN_H
#define ZEL_WIN_H

#include <zel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Basic types
 * --------------------------------------------------------------------- */
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HACCEL;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HSWITCH;
typedef HWND* PHWND;
typedef void* MPARAM;
typedef void* MRESULT;
typedef LONG COLOR;
/* A function of any kind (hooks); casting to and from it is free of warnings. */
typedef void(APIENTRY* PFN)(void);

typedef MRESULT(EXPENTRY* PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

typedef struct POINTL {
    LONG x;
    LONG y;
} POINTL, *PPOINTL;

typedef struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL, *PRECTL;

typedef struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG, *PQMSG;

typedef struct SWP {
    ULONG fl; /* SWP_* */
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
} SWP, *PSWP;

/* ------------------------------------------------------------------------
 * Message parameter packing
 * --------------------------------------------------------------------- */
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(ULONG)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(USHORT)(UCHAR)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMSH2CH(s, c1, c2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(c1)) << 16) | (((ULONG)(UCHAR)(c2)) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((void*)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((ULONG)(uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)MPFROM2SHORT(s1, s2))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((void*)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((ULONG)(uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

/* ------------------------------------------------------------------------
 * Special window handles and window classes
 * --------------------------------------------------------------------- */
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

/* The system's window classes. */
#define WC_FRAME ((PCSZ) "#1")
#define WC_STATIC ((PCSZ) "#2")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_COMBOBOX ((PCSZ) "#4")
#define WC_MENU ((PCSZ) "#5")
#define WC_TITLEBAR ((PCSZ) "#6")
#define WC_LISTBOX ((PCSZ) "#7")
#define WC_SCROLLBAR ((PCSZ) "#8")
#define WC_ENTRYFIELD ((PCSZ) "#10")

/* Class styles. */
#define CS_SIZEREDRAW 0x0001
#define CS_SYNCPAINT 0x0002
#define CS_CLIPCHILDREN 0x0004
#define CS_SAVEBITS 0x0008
#define CS_PUBLIC 0x0010

/* ------------------------------------------------------------------------
 * Window styles (high 16 bits common, low 16 bits the class's own)
 * --------------------------------------------------------------------- */
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_GROUP 0x00040000UL
#define WS_TABSTOP 0x00020000UL

/* Frame styles. */
#define FS_ICON 0x0001
#define FS_ACCELTABLE 0x0002
#define FS_SHELLPOSITION 0x0004
#define FS_TASKLIST 0x0008
#define FS_DLGBORDER 0x0010
#define FS_BORDER 0x0020
#define FS_SIZEBORDER 0x0040
#define FS_SYSMODAL 0x0080

/* Frame creation flags (WinCreateStdWindow, WM_UPDATEFRAME, templates). */
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_DLGBORDER 0x00000040UL
#define FCF_BORDER 0x00000080UL
#define FCF_SHELLPOSITION 0x00000100UL
#define FCF_TASKLIST 0x00000200UL
#define FCF_ICON 0x00000400UL
#define FCF_ACCELTABLE 0x00000800UL
#define FCF_STANDARD                                                                      \
    (FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ICON |     \
     FCF_ACCELTABLE | FCF_SHELLPOSITION | FCF_TASKLIST)

/* Frame control ids. */
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_CLIENT 0x8008

/* Static styles. */
#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_ICON 0x0003
#define SS_BITMAP 0x0004
#define SS_FGNDRECT 0x0005
#define SS_HALFTONERECT 0x0006
#define SS_BKGNDRECT 0x0007

/* Text drawing flags (also static text styles). */
#define DT_LEFT 0x0000
#define DT_CENTER 0x0010
#define DT_RIGHT 0x0020
#define DT_TOP 0x0000
#define DT_VCENTER 0x0040
#define DT_BOTTOM 0x0080
#define DT_MNEMONIC 0x0100
#define DT_WORDBREAK 0x0200

/* Button styles. */
#define BS_PUSHBUTTON 0x0000
#define BS_CHECKBOX 0x0001
#define BS_AUTOCHECKBOX 0x0002
#define BS_RADIOBUTTON 0x0003
#define BS_AUTORADIOBUTTON 0x0004
#define BS_PRIMARYSTYLES 0x000F
#define BS_HELP 0x0010
#define BS_DEFAULT 0x0020
#define BS_NOPOINTERFOCUS 0x0040

/* Combination box styles. */
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0004

/* Scroll bar styles. */
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
/* Entry field styles. */
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008 /* a frame drawn a little outside the text */
#define ES_READONLY 0x0040
#define ES_UNREADABLE 0x0080 /* shows each character as "*" */

/* Menu styles. */
#define MS_ACTIONBAR 0x0001
#define MS_TITLEBUTTON 0x0002
#define MS_VERTICALFLIP 0x0004

/* ------------------------------------------------------------------------
 * Messages
 * --------------------------------------------------------------------- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_MOUSEMOVE 0x0070
#define WM_CHAR 0x007A
#define WM_INITDLG 0x003B
#define WM_MENUSELECT 0x0034
#define WM_INITMENU 0x0035
#define WM_MENUEND 0x0036
#define WM_UPDATEFRAME 0x0042
#define WM_USER 0x1000

/* WM_COMMAND sources (low word of mp2). */
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

/* Button messages and notifications. */
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

/* List (and drop-down list) messages and notifications. */
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_DELETEALL 0x016E
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define CBN_EFCHANGE 1
#define CBN_LBSELECT 2
#define CBN_SHOWLIST 3

/* Scroll bar messages. A bar's position lies in its range, first to last
   (first at the top or left end); a range with last <= first is empty and
   the bar shows disabled. The thumb shows cVisible of cTotal items (without
   a size it is square). The bar moves its thumb only when told: its owner
   answers each notification with SBM_SETPOS.
     SBM_SETSCROLLBAR  mp1: position; mp2: MPFROM2SHORT(first, last)
     SBM_SETPOS        mp1: position (clamped to the range)
     SBM_QUERYPOS      returns the position
     SBM_QUERYRANGE    returns MRFROM2SHORT(first, last)
     SBM_SETTHUMBSIZE  mp1: MPFROM2SHORT(cVisible, cTotal)
   It tells its owner with WM_VSCROLL (SBS_VERT) or WM_HSCROLL: mp1 = its
   id, mp2 = MPFROM2SHORT(position, SB_*). A press on an arrow or on the
   track repeats while the button is held on it; a drag of the thumb gives
   SB_SLIDERTRACK at each new position, SB_SLIDERPOSITION where it is
   released; every press ends with SB_ENDSCROLL. */
#define SBM_SETSCROLLBAR 0x01A0
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3
#define SBM_SETTHUMBSIZE 0x01A6
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

/* A scroll bar's creation data (pCtlData of WinCreateWindow). */
typedef struct SBCDATA {
    USHORT cb;
    USHORT sHilite;
    SHORT posFirst;
    SHORT posLast;
    SHORT posThumb;
    SHORT cVisible;
    SHORT cTotal;
} SBCDATA, *PSBCDATA;
/* Entry field messages and notifications (WM_CONTROL, high word of mp1).
   EM_SETSEL: mp1 = MPFROM2SHORT(anchor, cursor); EM_QUERYSEL answers the
   same pair, lower end first. EM_SETTEXTLIMIT: mp1 = the most characters
   (32 at first). EM_QUERYCHANGED: TRUE when the text changed since it was
   last asked (or set). */
#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CLEAR 0x0147
#define EM_COPY 0x0145
#define EM_CUT 0x0144
#define EM_PASTE 0x0146
#define EM_QUERYREADONLY 0x014B
#define EM_SETREADONLY 0x014C
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_OVERFLOW 0x0010

/* Menu messages. */
#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMHANDLE 0x018D
#define MM_SETITEMTEXT 0x018E
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)
#define MIT_MEMERROR (-1)

/* Menu item styles and attributes. */
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_SUBMENU 0x0010
#define MIS_SYSCOMMAND 0x0020
#define MIS_HELP 0x0040
#define MIS_STATIC 0x0080
#define MIS_BREAK 0x0100
#define MIA_NODISMISS 0x0001
#define MIA_FRAMED 0x0002
#define MIA_CHECKED 0x0004
#define MIA_DISABLED 0x0008
#define MIA_HILITED 0x0010

typedef struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;     /* MIS_* */
    USHORT afAttribute; /* MIA_* */
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem; /* bitmap handle of a MIS_BITMAP item */
} MENUITEM, *PMENUITEM;

/* The system menu's commands (WM_SYSCOMMAND). */
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008

/* Dialog results and the cancel command. */
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

/* ------------------------------------------------------------------------
 * Keyboard
 * --------------------------------------------------------------------- */
/* WM_CHAR: mp1 = MPFROMSH2CH(KC_* flags, repeat count, scan code);
            mp2 = MPFROM2SHORT(character, virtual key). */
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100

#define VK_BUTTON1 0x01
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_ENTER 0x1E
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

/* Accelerator tables. */
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

typedef struct ACCEL {
    USHORT fs;  /* AF_* */
    USHORT key; /* character or VK_* */
    USHORT cmd;
} ACCEL, *PACCEL;

/* ------------------------------------------------------------------------
 * Window words, positions, system values, colours
 * --------------------------------------------------------------------- */
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWL_USER 0

#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5

#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

#define SV_CXSCREEN 1
#define SV_CYSCREEN 2
#define SV_CXBORDER 3
#define SV_CYBORDER 4
#define SV_CYTITLEBAR 5
#define SV_CYMENU 6
#define SV_CXDLGFRAME 7
#define SV_CYDLGFRAME 8
#define SV_CXSIZEBORDER 9
#define SV_CYSIZEBORDER 10
#define SV_CXVSCROLL 11 /* the width of a vertical scroll bar */
#define SV_CYHSCROLL 12 /* the height of a horizontal one */

/* System colours: negative colour indexes that follow the scheme. */
#define SYSCLR_WINDOW (-20)
#define SYSCLR_WINDOWTEXT (-21)
#define SYSCLR_WINDOWFRAME (-22)
#define SYSCLR_DIALOGBACKGROUND (-23)
#define SYSCLR_MENU (-24)
#define SYSCLR_MENUTEXT (-25)
#define SYSCLR_ACTIVETITLE (-26)
#define SYSCLR_BUTTONMIDDLE (-27)

/* Alarms. */
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

/* System bitmaps. */
#define SBMP_SYSMENU 1
#define SBMP_MINBUTTON 2
#define SBMP_MAXBUTTON 3
#define SBMP_RESTOREBUTTON 4

/* ------------------------------------------------------------------------
 * Anchor block, queues, messages
 * --------------------------------------------------------------------- */
#define HMQ_CURRENT ((HMQ)1)

#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

/* Hooks. An input hook sees every message taken from the queue it is set
   on (in WinGetMsg, WinPeekMsg and every modal loop) before it is
   returned; returning TRUE discards the message. A help hook is asked when
   the user asks for help (F1, a Help button); it returns TRUE when it gave
   help. */
#define HK_INPUT 1
#define HK_HELP 2

#define HLPM_FRAME (-1)
#define HLPM_WINDOW (-2)
#define HLPM_MENU (-3)

typedef BOOL(EXPENTRY* PFNINPUTHOOK)(HAB hab, PQMSG pqmsg, ULONG fs);
typedef BOOL(EXPENTRY* PFNHELPHOOK)(HAB hab, SHORT sMode, SHORT idTopic, SHORT idSubTopic,
                                    PRECTL prcPosition);

HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
/* FALSE when the message taken is WM_QUIT. */
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                        ULONG msgFilterLast);
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);

/* ------------------------------------------------------------------------
 * Windows and classes
 * --------------------------------------------------------------------- */
typedef struct CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

/* WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS: how texts travel. */
#define WPM_TEXT 0x0001
#define WPM_CCHTEXT 0x0002
typedef struct WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
} WNDPARAMS, *PWNDPARAMS;

BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle,
                              LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner,
                              HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams);
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                              LONG cy, ULONG fl);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prcl);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
/* Mouse capture: every mouse message goes to hwnd, wherever the pointer
   is (in hwnd's coordinates), until the capture is released (hwnd 0) or
   hwnd is destroyed. Without it, the window a button goes down on gets
   the pointer until the button comes up. WinQueryCapture: the window that
   gets the pointer now, either way; 0 when none does. */
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryCapture(HWND hwndDesktop);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);
HBITMAP APIENTRY WinGetSysBitmap(HWND hwndDesktop, ULONG index);

/* The switch list (the system's list of running programs). */
#define MAXNAMEL 60
typedef struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    ULONG hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
} SWCNTRL, *PSWCNTRL;
HSWITCH APIENTRY WinAddSwitchEntry(const SWCNTRL* pswctl);
BOOL APIENTRY WinRemoveSwitchEntry(HSWITCH hsw);

/* ------------------------------------------------------------------------
 * Painting and text
 * --------------------------------------------------------------------- */
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
BOOL APIENTRY WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);

/* ------------------------------------------------------------------------
 * Resources
 *
 * A program's resources are C++ (or C) tables registered once, before they
 * are used: WinRegisterResources(0, &table) makes them the program's own
 * module (hmod 0). Ids are the program's.
 * --------------------------------------------------------------------- */
typedef struct RESSTRING {
    USHORT id;
    PCSZ text;
} RESSTRING;

/* A menu: its items in order; an item with MIS_SUBMENU names the id of
   another menu of the table as its submenu. Text: "~" marks the mnemonic,
   "\t" starts the accelerator text. */
typedef struct RESMENUITEM {
    PCSZ text;
    USHORT id;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT idSubMenu; /* MIS_SUBMENU: the id of the submenu in the table */
} RESMENUITEM;
typedef struct RESMENU {
    USHORT id;
    ULONG cItems;
    const RESMENUITEM* items;
} RESMENU;

typedef struct RESACCELTABLE {
    USHORT id;
    ULONG cAccel;
    const ACCEL* aaccel;
} RESACCELTABLE;

/* A dialog template; positions and sizes in dialog units, origin at the
   bottom left of the parent (for the dialog) or of the dialog (its items).
   The text of an SS_ICON static is "#n", icon resource n. */
typedef struct DLGITEM {
    PCSZ pszClass; /* WC_* */
    USHORT id;
    PCSZ pszText;
    ULONG flStyle;
    SHORT x, y, cx, cy;
} DLGITEM;
typedef struct DLGTEMPLATE {
    USHORT id;
    PCSZ pszTitle;         /* with FCF_TITLEBAR */
    ULONG flCreateFlags;   /* FCF_* of the frame */
    ULONG flStyle;         /* WS_* and FS_* of the frame */
    SHORT x, y, cx, cy;
    ULONG cItems;
    const DLGITEM* items;
} DLGTEMPLATE, *PDLGTEMPLATE;

/* An icon: cx * cy pixels, 0xAARRGGBB, rows from the top. */
typedef struct RESICON {
    USHORT id;
    USHORT cx, cy;
    const ULONG* pixels;
} RESICON;

/* Help tables: the help manager maps window ids to their subtables and
   extended help panels, and item ids to panels. */
typedef struct RESHELPITEM {
    USHORT idAppWindow;
    USHORT idSubTable;
    USHORT idExtPanel;
} RESHELPITEM;
typedef struct RESHELPTABLE {
    USHORT id;
    ULONG cItems;
    const RESHELPITEM* items;
} RESHELPTABLE;
typedef struct RESHELPSUBITEM {
    USHORT idItem;
    USHORT idPanel;
} RESHELPSUBITEM;
typedef struct RESHELPSUBTABLE {
    USHORT id;
    ULONG cItems;
    const RESHELPSUBITEM* items;
} RESHELPSUBTABLE;

typedef struct RESOURCES {
    ULONG cStrings;
    const RESSTRING* strings;
    ULONG cMenus;
    const RESMENU* menus;
    ULONG cAccelTables;
    const RESACCELTABLE* accelTables;
    ULONG cDialogs;
    const DLGTEMPLATE* dialogs;
    ULONG cIcons;
    const RESICON* icons;
    ULONG cHelpTables;
    const RESHELPTABLE* helpTables;
    ULONG cHelpSubTables;
    const RESHELPSUBTABLE* helpSubTables;
} RESOURCES;

/* Registers (or replaces) the resources of module hmod; the tables must
   outlive their use. */
BOOL APIENTRY WinRegisterResources(HMODULE hmod, const RESOURCES* pres);
/* Copies string id into pszBuffer, at most cchMax - 1 characters and a
   terminator; returns the length copied (0 when there is no such string). */
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pszBuffer);
/* Creates menu idMenu as a child of hwndFrame (owner hwndFrame), id FID_MENU. */
HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
HACCEL APIENTRY WinCreateAccelTable(HAB hab, const ACCEL* aaccel, ULONG cAccel);
BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
/* hwndFrame 0: the queue's table, consulted after the focus window's frames. */
BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
/* Turns a WM_CHAR in *pqmsg into the command of a matching accelerator.
   WinGetMsg and WinPeekMsg do this themselves. */
BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

/* ------------------------------------------------------------------------
 * The clipboard
 *
 * One clipboard for every program of the machine (a file of the machine
 * folder, taken under a lock; a process without a machine has one of its
 * own). Text only: CF_TEXT, given as a pointer (CFI_POINTER) to memory from
 * DosAllocSharedMem, which then belongs to the clipboard. WinQueryClipbrdData
 * answers such a pointer too, valid until the clipboard is next emptied or
 * set. Those pointers travel in a ULONG, as the system's programs pass them:
 * the platform's shared memory lies below 4 GB for that.
 * --------------------------------------------------------------------- */
#define CF_TEXT 1
#define CFI_POINTER 0x0400

/* Takes the clipboard for this thread, waiting while another has it. */
BOOL APIENTRY WinOpenClipbrd(HAB hab);
BOOL APIENTRY WinCloseClipbrd(HAB hab);
BOOL APIENTRY WinEmptyClipbrd(HAB hab);
BOOL APIENTRY WinSetClipbrdData(HAB hab, ULONG ulData, ULONG fmt, ULONG rgfFmtInfo);
/* The data of format fmt, or 0 when the clipboard holds none. */
ULONG APIENTRY WinQueryClipbrdData(HAB hab, ULONG fmt);

/* ------------------------------------------------------------------------
 * Dialogs and message boxes
 * --------------------------------------------------------------------- */
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams);
ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams);
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1,
                                   MPARAM mp2);
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);

/* Message box styles: exact values. */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_INFORMATION MB_ICONASTERISK
#define MB_ERROR MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                             ULONG idWindow, ULONG flStyle);

#ifdef __cplusplus
}
#endif

#endif
