/*
 * Holds the installer's texts as rows of an id and a string, in one constant array with its row
 * count beside it. INSTALLER_16BIT chooses between two wordings of the prompt under one id and
 * leaves the last row out of the 16-bit build. Several texts carry printf-style places, and their
 * kind and order bind the code that fills them in: the diskette text takes a string, a number and
 * a string. Neighbouring literals in a row join into one string, so the blank at the end of each
 * piece is needed.
 */
#include "resources/strings.h"

#include "build_profile.h"

// Texts are exact, spelling included ("Initalization", "occured"): users
// and the help library quote them.
const RESSTRING stringTable[] = {
    {15, "C Sample Programs"},
    {16, "Window System Samples"},
    {17, "Control Program Samples"},
    {18, "Graphics Samples"},
    {19, "Control Program Reference"},
    {20, "Window System Reference"},
    {21, "Graphics Reference"},
    {22, "Tools Reference"},
    {23, "Resource Compiler"},
    {24, "Help Compiler"},
    {25, "Icon Editor"},
    {IDS_SAMPLE_PROGRAMS, "Sample Programs"},
    {IDS_ONLINE_INFORMATION, "Online Information"},
    {IDS_DEVELOPMENT_TOOLS, "Development Tools"},
    {IDS_TOOLKIT, "Toolkit"},
    {IDS_CAPTION, "Toolkit Installation"},
    {IDS_HELP_TITLE, "Toolkit Installation Help"},
#if INSTALLER_16BIT
    {IDS_PROMPT, "Select the components desired for installation:"},
#else
    {IDS_PROMPT, "Use the mouse or spacebar to select the desired components:"},
#endif
    {IDS_LABEL_GAP, "  "},
    {IDS_INSTALL_SUCCESSFUL, "- Install successful on drive %s"},
    {IDS_INSTALL_FAILED, "- Install failed on drive %s"},
    {IDS_QUIT_QUESTION, "Do you really want to exit?"},
    {IDS_SPACE_WARNING,
     "There is not enough space to install the components you have selected on the %c: drive. "
     "Do you wish to continue?"},
    {IDS_HELP_ERROR, "Help Error Occurred"},
    {IDS_HELP_TERMINATED, "Help Terminated Due to Error"},
    {IDS_HELP_COPY_ERROR, "Error copying help file from the source drive."},
    {IDS_HELP_NOT_AVAILABLE, "Help Not Available"},
    {IDS_UPDATING_ENVIRONMENT, "Updating environment, please wait..."},
    {IDS_INIT_FAILED, "Initalization failed."},
    {IDS_MAIN_WINDOW_FAILED, "Failed to create main window."},
    {IDS_SHUTDOWN_ADVICE,
     "Changes have been made to your system configuration that will allow you to use the "
     "Toolkit component(s) you have installed. You must perform a shutdown for these changes "
     "to take effect."},
    {IDS_INSERT_DISKETTE,
     "Remove the diskette from drive %s.  \n  \nInsert ZEL Toolkit diskette %d into drive %s."},
    {IDS_LANGUAGE_DISKETTE, "Insert the language diskette into drive A: and select OK."},
    {IDS_TRANSFERRING, "Transferring %s to"},
    {IDS_PLEASE_WAIT, "Please wait..."},
    {IDS_TRANSFER_ERROR, "An error occurred while transferring files for "},
    {IDS_CONFIG_UPDATE_ERROR, "An error occurred while updating the CONFIG.SYS for "},
    {IDS_DESKTOP_ERROR, "An error occurred while adding programs to the desktop for "},
    {IDS_UNPACK_ERROR, "An error occured while trying to execute the UNPACK utility for "},
#if !INSTALLER_16BIT
    // The install build creates no desktop objects and has no such text.
    {IDS_UPDATING_DESKTOP, "Updating desktop, please wait......."},
#endif
};
// Worked out from the array's own size, so a row added or switched off by the build changes it
// too: 40 rows normally, 39 with INSTALLER_16BIT. It has to be computed here, because the header
// declares the array without a length and sizeof cannot be applied to that.
const ULONG stringTableCount = sizeof stringTable / sizeof stringTable[0];
