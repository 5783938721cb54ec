// The help manager: help instances over a compiled help library and a help
// table resource, the help messages, and the help window that shows a panel.
//
// A help instance is a window of its own (an object window): the help
// messages HM_DISPLAY_HELP, HM_EXT_HELP, HM_KEYS_HELP and HM_HELP_INDEX are
// sent to it. Associated with a frame window, it answers the user's help
// requests on the thread that created it: F1 on a menu item (the item's
// panel from the frame's help subtable), F1 in a frame, dialog or message
// box and the Help button of a message box (the panel of the focus item
// from the window's subtable, else the window's extended help panel).
//
// The help manager asks the associated frame's client window (the frame
// itself when it has none) with HM_QUERY_KEYS_HELP for the keys help
// panel, and reports what goes wrong while help runs there with HM_ERROR
// (mp1 = an HMERR_* code): a window without a help table entry, a panel the
// library lacks.
//
// The library is read whole when the instance is created and is not held
// open afterwards. Its format is this platform's own (see zel/help/library.h
// and the `zel helpc` compiler).
//
// Every panel shown writes "help ID" to the transcript; the help manager's
// own panels write "help using" (how to use help) and "help index".
//
// Message values and HMERR_NO_MEMORY are the system's; the other error
// codes are this platform's own.
#ifndef ZEL_HELP_H
#define ZEL_HELP_H

#include <zel/win.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Help manager messages. */
#define HM_DISPLAY_HELP 0x0222    /* mp1 = panel id (0: how to use help), mp2 = HM_RESOURCEID */
#define HM_EXT_HELP 0x0223        /* the active window's extended help */
#define HM_HELP_INDEX 0x022A      /* the library's index */
#define HM_KEYS_HELP 0x022C       /* the panel HM_QUERY_KEYS_HELP names */
#define HM_ERROR 0x022E           /* to the application: mp1 = HMERR_* */
#define HM_QUERY_KEYS_HELP 0x0230 /* to the application: returns the keys help panel id */

#define HM_RESOURCEID 0

/* Error codes (ulReturnCode and HM_ERROR). */
#define HMERR_NO_MEMORY 0x2007
#define HMERR_OPEN_LIB_FILE 0x3001     /* the library cannot be read */
#define HMERR_INVALID_LIB_FILE 0x3002  /* not a help library of this format */
#define HMERR_LOAD_HELP_TABLE 0x3003   /* no such help table resource */
#define HMERR_INVALID_INIT 0x3004      /* the HELPINIT record is not usable */
#define HMERR_HELPITEM_NOT_FOUND 0x3005 /* the window has no help table entry */
#define HMERR_PANEL_NOT_FOUND 0x3006    /* the library has no such panel */
#define HMERR_NO_ASSOCIATION 0x3007     /* the instance has no frame window */

/* The frame id of the help window ("frame 32512" in transcripts). */
#define HELPWINDOW_ID 0x7F00

/* A help table given by resource id: 0xFFFF in the high word, the id in the
   low word. Help tables given in memory are not supported. */
typedef struct HELPTABLE HELPTABLE, *PHELPTABLE;
#define HELPTABLE_FROM_ID(id) ((PHELPTABLE)(uintptr_t)(0xFFFF0000UL | (USHORT)(id)))
#define PHELPTABLEFROMTID(id) HELPTABLE_FROM_ID(id)

typedef struct HELPINIT {
    ULONG cb; /* sizeof(HELPINIT) */
    ULONG ulReturnCode;
    PSZ pszTutorialName;
    PHELPTABLE phtHelpTable;
    HMODULE hmodHelpTableModule;
    HMODULE hmodAccelActionBarModule;
    ULONG idAccelTable;
    ULONG idActionBar;
    PSZ pszHelpWindowTitle;
    ULONG fShowPanelId;
    PSZ pszHelpLibraryName; /* the library's ZEL path */
} HELPINIT, *PHELPINIT;

/* Creates a help instance; 0 on failure, with the reason in ulReturnCode
   when the record could be read. */
HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
/* Associates the instance with a frame window (hwndApp 0 ends the
   association). */
BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
/* Ends the instance and closes its help window. */
BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance);
/* The instance associated with the frame of hwnd (0 when none). */
HWND APIENTRY WinQueryHelpInstance(HWND hwnd);

#ifdef __cplusplus
}
#endif

#endif
