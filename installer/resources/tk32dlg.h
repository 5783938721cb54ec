// TK32DLG: the ids of castor32's resources, dialogs, controls, menu items and
// message boxes. Code and resource tables both use these names.
#ifndef INSTALLER_RESOURCES_TK32DLG_H
#define INSTALLER_RESOURCES_TK32DLG_H

// The frame's resources (menu 1, accelerator table 1, icon 1) and the main
// frame's window id.
#define ID_RESOURCE 1
#define ID_ICON 1

// The reduced system menu and its accelerators for dialogs.
#define ID_DLGSYSMENU 400

// Help table and subtables.
#define ID_HELPTABLE 1000
#define ID_HELPSUB_MAIN 2000
#define ID_HELPSUB_ABOUT 3000
#define ID_HELPSUB_SETDRIVES 4000
#define ID_HELPSUB_REPORTERROR 5000
#define ID_HELPSUB_MSGBOX 6000
#define PANEL_KEYS_HELP 7000

// Dialogs.
#define DLG_SETDRIVES 100
#define DLG_ABOUT 101
#define DLG_TRANSFILES 102
#define DLG_REPORTERROR 103

// Main window client controls.
#define ID_PROMPT 0
#define ID_CHECKBOX_FIRST 0    // check box of group i: ID_CHECKBOX_FIRST + i
#define ID_RESULTLINE_FIRST 10 // result line of group i: ID_RESULTLINE_FIRST + i

// Main menu items (menu 1).
#define IDM_OPTIONS 200
#define IDM_SETDRIVES 210
#define IDM_INSTALL 220
#define IDM_EXIT 230
#define IDM_HELP 300
#define IDM_HELPUSING 310
#define IDM_HELPGENERAL 320
#define IDM_HELPKEYS 330
#define IDM_HELPINDEX 340
#define IDM_ABOUT 350
// The command the main window posts to itself on creation.
#define IDM_STARTUP_ABOUT 1

// Dialog 100: drive selection.
#define DID_SETDRIVES_LABEL_FIRST 200  // row k label: + k (k = 0..3)
#define DID_SETDRIVES_LIST_FIRST 210   // row k drive list: + k
#define DID_SETDRIVES_ROWS 4
#define DID_SETDRIVES_OK 220
#define DID_SETDRIVES_CANCEL 240

// Dialog 101: about.
#define DID_ABOUT_OK 220

// Dialog 102: transfer status lines.
#define DID_STATUS_LINE1 260
#define DID_STATUS_LINE2 270
#define DID_STATUS_LINE3 280

// Dialog 103: error report.
#define DID_ERROR_TEXT 290
#define DID_ERROR_QUESTION 300
#define DID_ERROR_YES 310
#define DID_ERROR_NO 320

// Message box ids (the help table refers to them).
#define MSGBOX_STARTUP 0
#define MSGBOX_HELPERROR 1
#define MSGBOX_QUIT 600
#define MSGBOX_SPACE 610
#define MSGBOX_SHUTDOWN 620
#define MSGBOX_DISKETTE 630

#endif
