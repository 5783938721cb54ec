// Dialog templates, in dialog units from the lower left: the dialog's own
// position is relative to the desktop, its items' to the dialog.
#include "resources/dialogs.h"

#include "build_profile.h"
#include "resources/tk32dlg.h"

namespace {

// Items without an id of their own.
constexpr USHORT noId = 0xFFFF;

// WS_VISIBLE is left out, so a dialog is created hidden and can be filled before it appears; its
// visible items show together with it.
constexpr ULONG dialogFrame = FS_DLGBORDER | WS_SAVEBITS | WS_CLIPSIBLINGS;
// Without DT_WORDBREAK such a text is a single line, cut at its width; the error text adds that
// flag, and its height of 65 holds eight lines of 8.
constexpr ULONG text = WS_VISIBLE | SS_TEXT | DT_LEFT;
// The height of 32 includes the opened list, and y is the lower edge. Row 0 at y 105 thus reaches
// up to 137, beside its label, and when open covers the top of row 1's box, which ends at 112.
// WS_GROUP on each list keeps the arrow keys within a row; Tab moves between rows.
constexpr ULONG driveList = CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP;  // shown when its row is used

// The install build's status dialog has a title bar without a title.
#if INSTALLER_16BIT
#define TRANSFER_STATUS_TITLE ""
#else
#define TRANSFER_STATUS_TITLE "Toolkit File Transfer Status"
#endif

// N is deduced from the array's type, so an item added to a list is counted without further edits
// (transferItems gives 3), and a pointer does not compile.
template <typename T, ULONG N>
constexpr ULONG countOf(const T (&)[N]) {
    return N;
}

// 100: drive selection.
const DLGITEM setDrivesItems[] = {
    {WC_STATIC, noId, "The following have been selected for installation.", text, 5, 175, 212, 8},
    {WC_STATIC, noId, "Please make any necessary drive changes.", text, 5, 165, 187, 8},
    {WC_STATIC, noId, "Component", text, 20, 145, 53, 8},
    {WC_STATIC, noId, "Drive", text, 164, 145, 26, 8},
    {WC_STATIC, DID_SETDRIVES_LABEL_FIRST + 0, "", text | WS_GROUP, 20, 125, 138, 8},
    {WC_COMBOBOX, DID_SETDRIVES_LIST_FIRST + 0, "", driveList, 165, 105, 30, 32},
    {WC_STATIC, DID_SETDRIVES_LABEL_FIRST + 1, "", text, 20, 100, 138, 8},
    {WC_COMBOBOX, DID_SETDRIVES_LIST_FIRST + 1, "", driveList, 165, 80, 30, 32},
    {WC_STATIC, DID_SETDRIVES_LABEL_FIRST + 2, "", text, 20, 75, 138, 8},
    {WC_COMBOBOX, DID_SETDRIVES_LIST_FIRST + 2, "", driveList, 165, 55, 30, 32},
    {WC_STATIC, DID_SETDRIVES_LABEL_FIRST + 3, "", text, 20, 50, 138, 8},
    {WC_COMBOBOX, DID_SETDRIVES_LIST_FIRST + 3, "", driveList, 165, 30, 30, 32},
    {WC_BUTTON, DID_SETDRIVES_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 30, 10, 38, 13},
    {WC_BUTTON, DID_SETDRIVES_CANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 90, 10, 38, 13},
};

// 101: about. No title bar.
const DLGITEM aboutItems[] = {
    {WC_STATIC, noId, "#1", WS_VISIBLE | SS_ICON, 130, 100, 22, 16},
    {WC_STATIC, noId, "Toolkit Installation", WS_VISIBLE | SS_TEXT, 100, 80, 81, 8},
    {WC_STATIC, noId, "Version 2.0", WS_VISIBLE | SS_TEXT, 115, 65, 50, 8},
    {WC_STATIC, noId, "Copyright (C) Zoroza Software 1993. All rights reserved.",
     WS_VISIBLE | SS_TEXT, 21, 40, 238, 8},
    {WC_BUTTON, DID_ABOUT_OK, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 120, 10, 38, 13},
};

// 102: transfer status.
const DLGITEM transferItems[] = {
    {WC_STATIC, DID_STATUS_LINE1, "", text, 15, 50, 280, 8},
    {WC_STATIC, DID_STATUS_LINE2, "Locating requested files, please wait...", text, 15, 35, 280, 8},
    {WC_STATIC, DID_STATUS_LINE3, "", text, 15, 20, 280, 8},
};

// 103: error report.
const DLGITEM reportErrorItems[] = {
    {WC_STATIC, DID_ERROR_TEXT, "", text | DT_WORDBREAK, 15, 55, 250, 65},
    {WC_STATIC, DID_ERROR_QUESTION, "Do you wish to retry the operation?", text, 15, 35, 200, 8},
    {WC_BUTTON, DID_ERROR_YES, "Yes", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 60, 10,
     38, 13},
    {WC_BUTTON, DID_ERROR_NO, "No", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 120, 10, 38, 13},
};

}  // namespace

// Items have to fit the width and height given here: in DLG_SETDRIVES the top text ends at 175 + 8
// = 183 of 192.
const DLGTEMPLATE dialogTable[] = {
    {DLG_SETDRIVES, "Toolkit Drive Selection", FCF_TITLEBAR | FCF_DLGBORDER, dialogFrame, 0, 0, 225, 192,
     countOf(setDrivesItems), setDrivesItems},
    {DLG_ABOUT, nullptr, FCF_DLGBORDER, dialogFrame, 0, 0, 281, 128, countOf(aboutItems), aboutItems},
    {DLG_TRANSFILES, TRANSFER_STATUS_TITLE, FCF_TITLEBAR | FCF_DLGBORDER, dialogFrame, 200, 100, 300,
     67, countOf(transferItems), transferItems},
    {DLG_REPORTERROR, "Toolkit Installation Error", FCF_TITLEBAR | FCF_DLGBORDER, dialogFrame, 0, 0, 281, 128,
     countOf(reportErrorItems), reportErrorItems},
};
// Includers see dialogTable without a size, so it is counted here, where the array is complete. As
// a constant expression the count is set before any start-up code runs, so castor32Resources,
// which copies it, finds 4.
const ULONG dialogTableCount = countOf(dialogTable);
