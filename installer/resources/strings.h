// The program's string table: every user-visible text outside the dialog
// templates, loaded by id with WinLoadString from the program's own
// resources (module 0) into one of the 512-character buffers of
// InstallState. Ids 15 to 28 and 30 to 55 are present; 29 is not.
#ifndef INSTALLER_RESOURCES_STRINGS_H
#define INSTALLER_RESOURCES_STRINGS_H

#include <zel/zel.h>
#include <zel/win.h>

// 15-25: titles of individual toolkit items; no code loads them.
#define IDS_ITEM_TITLE_FIRST 15
#define IDS_ITEM_TITLE_LAST 25
#define IDS_GROUP_TITLE_FIRST 26     // title of group i: IDS_GROUP_TITLE_FIRST + i
#define IDS_SAMPLE_PROGRAMS 26       // "Sample Programs"
#define IDS_ONLINE_INFORMATION 27    // "Online Information"
#define IDS_DEVELOPMENT_TOOLS 28     // "Development Tools"
#define IDS_TOOLKIT 30               // one-word title; no code loads it
#define IDS_CAPTION 31               // "Toolkit Installation"
#define IDS_HELP_TITLE 32            // "Toolkit Installation Help"
#define IDS_PROMPT 33                // "Use the mouse or spacebar to select ..."
#define IDS_LABEL_GAP 34             // two blanks between a title and its size
#define IDS_INSTALL_SUCCESSFUL 35    // "- Install successful on drive %s"
#define IDS_INSTALL_FAILED 36        // "- Install failed on drive %s"
#define IDS_QUIT_QUESTION 37         // "Do you really want to exit?"
#define IDS_SPACE_WARNING 38         // "There is not enough space ... %c: drive ..."
#define IDS_HELP_ERROR 39            // "Help Error Occurred"
#define IDS_HELP_TERMINATED 40       // "Help Terminated Due to Error"
#define IDS_HELP_COPY_ERROR 41       // "Error copying help file from the source drive."
#define IDS_HELP_NOT_AVAILABLE 42    // "Help Not Available"
#define IDS_UPDATING_ENVIRONMENT 43  // "Updating environment, please wait..."
#define IDS_INIT_FAILED 44           // "Initalization failed."
#define IDS_MAIN_WINDOW_FAILED 45    // "Failed to create main window."
#define IDS_SHUTDOWN_ADVICE 46       // "Changes have been made ... shutdown ..."
#define IDS_INSERT_DISKETTE 47       // "Remove the diskette from drive %s. ..."
#define IDS_LANGUAGE_DISKETTE 48     // prompt for a language diskette; no code loads it
#define IDS_TRANSFERRING 49          // "Transferring %s to"
#define IDS_PLEASE_WAIT 50           // "Please wait..."
#define IDS_TRANSFER_ERROR 51        // "An error occurred while transferring files for "
#define IDS_CONFIG_UPDATE_ERROR 52   // "An error occurred while updating the CONFIG.SYS for "
#define IDS_DESKTOP_ERROR 53         // desktop error text; no code loads it
#define IDS_UNPACK_ERROR 54          // "An error occured while trying to execute the UNPACK utility for "
#define IDS_UPDATING_DESKTOP 55      // "Updating desktop, please wait......."

extern const RESSTRING stringTable[];
extern const ULONG stringTableCount;

#endif
