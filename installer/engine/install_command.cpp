#include "engine/install_command.h"

#include "dialogs/format_message_text.h"
#include "engine/check_space.h"
#include "engine/diskette_sequence.h"
#include "engine/drive_table.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"

namespace {

void DisableSelectionMenuItems() {
    HWND menu = WinWindowFromID(installState.frameWindow, FID_MENU);
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_SETDRIVES, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_INSTALL, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
}

// Every target drive loses, once, the sum of the groups installed on it,
// failed or not (a failed transfer may have written part of its files).
// The sums are taken from this installation's selection rather than from
// the drives' totals of the last space check: the check may have run for
// other targets (a drive selection that was cancelled after a warning) or
// for more groups (a box unchecked after the check), and the figure must
// follow what was installed.
void LowerFreeSpace() {
    InstallState& s = installState;
    for (DriveRecord* drive = FirstDrive(); drive; drive = NextDrive(drive)) {
        ULONG installed = 0;
        for (ULONG g = 0; g < GROUP_COUNT; ++g)
            if (s.groups[g].selected && GroupDrive(g) == drive->letter) installed += s.groups[g].requiredBytes;
        if (!installed) continue;
        drive->freeBytes = drive->freeBytes > installed ? drive->freeBytes - installed : 0;
    }
}

}  // namespace

void EnableGroupCheckBoxes(BOOL enable) {
    for (const ComponentGroup& group : installState.groups)
        if (group.checkBox) WinEnableWindow(group.checkBox, enable);
}

void FinishInstallation(void) {
    InstallState& s = installState;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        HWND line = WinWindowFromID(s.clientWindow, ID_RESULTLINE_FIRST + g);
        ComponentGroup& group = s.groups[g];
        if (!group.selected) {
            WinSetWindowText(line, "");
            continue;
        }
        if (group.failed) {
            WinLoadString(s.anchorBlock, NULLHANDLE, IDS_INSTALL_FAILED, TEXT_SIZE, s.captionText);
        } else {
            WinLoadString(s.anchorBlock, NULLHANDLE, IDS_INSTALL_SUCCESSFUL, TEXT_SIZE, s.captionText);
            s.shutdownNeeded = 1;
        }
        CHAR drive[2] = {GroupDrive(g), 0};
        FormatMessageText(s.messageText, s.captionText, 0, 0, drive, nullptr);
        WinSetWindowText(line, s.messageText);
    }
    LowerFreeSpace();

    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        ComponentGroup& group = s.groups[g];
        if (group.checkBox) WinSendMsg(group.checkBox, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
        group.selected = 0;
        group.failed = 0;
        s.desktopGroups[g].selected = 0;
    }
    EnableGroupCheckBoxes(TRUE);
    DisableSelectionMenuItems();
    s.selectedCount = 0;
    s.spaceConfirmed = 0;
}

void RunInstallCommand(void) {
    InstallState& s = installState;
    if (!s.spaceConfirmed && CheckSpace(s.frameWindow) == 1) return;
    // The worker reads the selection and the targets during its passes;
    // the check boxes stay off until the results are written.
    EnableGroupCheckBoxes(FALSE);
    RunDisketteSequence();
    FinishInstallation();
}
