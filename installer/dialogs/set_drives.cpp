#include "dialogs/set_drives.h"

#include "dialogs/dialog_frame.h"
#include "engine/check_space.h"
#include "resources/tk32dlg.h"
#include "shell/group_labels.h"
#include "shell/install_state.h"

namespace {

// The targets as they were when the dialog opened, one per group, and
// whether the user had been through the space check for them.
ULONG savedDriveIndex[GROUP_COUNT];
ULONG savedSpaceConfirmed;

// Rows are filled from the top, one per selected group in group order; a
// row that no group uses keeps its empty label and hidden list.
void FillRows(HWND dialog) {
    InstallState& s = installState;
    ULONG row = 0;
    for (ULONG g = 0; g < GROUP_COUNT && row < DID_SETDRIVES_ROWS; ++g) {
        ComponentGroup& group = s.groups[g];
        if (!group.selected) continue;
        WinSetWindowText(WinWindowFromID(dialog, DID_SETDRIVES_LABEL_FIRST + row), GroupLabel(g));
        HWND list = WinWindowFromID(dialog, DID_SETDRIVES_LIST_FIRST + row);
        WinShowWindow(list, TRUE);
        for (ULONG i = 0; i < DRIVE_COUNT && s.driveLetters[i][0]; ++i)
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(s.driveLetters[i]));
        if (group.driveIndex < DRIVE_COUNT) WinSetWindowText(list, s.driveLetters[group.driveIndex]);
        savedDriveIndex[g] = group.driveIndex;
        ++row;
    }
}

// Each selected group takes the letter its row's list shows; a letter that
// is not among the usable drives leaves the target as it was.
void StoreChoices(HWND dialog) {
    InstallState& s = installState;
    ULONG row = 0;
    for (ULONG g = 0; g < GROUP_COUNT && row < DID_SETDRIVES_ROWS; ++g) {
        ComponentGroup& group = s.groups[g];
        if (!group.selected) continue;
        CHAR letter[2] = "";
        WinQueryWindowText(WinWindowFromID(dialog, DID_SETDRIVES_LIST_FIRST + row), 2, letter);
        ++row;
        if (!letter[0]) continue;
        for (ULONG i = 0; i < DRIVE_COUNT && s.driveLetters[i][0]; ++i) {
            if (s.driveLetters[i][0] == letter[0]) {
                group.driveIndex = i;
                break;
            }
        }
    }
}

// The space check run by an OK that was answered No was for the targets
// now dropped; the restored targets keep the check mark they had, so that
// Install checks them when they were never checked, rather than installing
// onto a short drive without a warning.
void RestoreTargets() {
    for (ULONG g = 0; g < GROUP_COUNT; ++g)
        if (installState.groups[g].selected) installState.groups[g].driveIndex = savedDriveIndex[g];
    installState.spaceConfirmed = savedSpaceConfirmed;
}

}  // namespace

extern "C" MRESULT EXPENTRY SETDRIVESWNDPROC(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            CenterDialog(dialog);
            AddDialogSystemMenu(dialog);
            FillRows(dialog);
            savedSpaceConfirmed = installState.spaceConfirmed;
            return MRFROMLONG(0);
        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case DID_SETDRIVES_OK:
                    StoreChoices(dialog);
                    // A No to a warning keeps the dialog open with the new
                    // targets stored, so other drives can be chosen.
                    if (CheckSpace(dialog) == 0) WinDismissDlg(dialog, 1);
                    break;
                case DID_SETDRIVES_CANCEL:
                case DID_CANCEL:
                    RestoreTargets();
                    WinDismissDlg(dialog, 1);
                    break;
                default:
                    break;
            }
            return MRFROMLONG(0);
        default:
            return WinDefDlgProc(dialog, msg, mp1, mp2);
    }
}
