#include "engine/check_space.h"

#include "dialogs/format_message_text.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

LONG FindDriveEntry(CHAR letter) {
    // Entries of unusable drives carry letter 0; a group without a target
    // (no drive usable at all) must not be summed onto such an entry.
    if (!letter) return -1;
    for (LONG d = 0; d < DRIVE_COUNT; ++d)
        if (installState.drives[d].letter == letter) return d;
    return -1;
}

USHORT CheckSpace(HWND owner) {
    InstallState& s = installState;
    for (DriveEntry& drive : s.drives) drive.requiredBytes = 0;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        if (!s.groups[g].selected) continue;
        LONG d = FindDriveEntry(GroupDrive(g));
        if (d >= 0) s.drives[d].requiredBytes += s.groups[g].requiredBytes;
    }

    // The format is kept apart so that the text can be formatted into
    // messageText, with the caption in captionText.
    CHAR format[TEXT_SIZE];
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_SPACE_WARNING, TEXT_SIZE, format);
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_CAPTION, TEXT_SIZE, s.captionText);

    ULONG answer = MBID_YES;
    for (LONG d = 0; d < DRIVE_COUNT && answer == MBID_YES; ++d) {
        const DriveEntry& drive = s.drives[d];
        if (drive.requiredBytes <= drive.freeBytes) continue;
        FormatMessageText(s.messageText, format, static_cast<UCHAR>(drive.letter), 0, nullptr, nullptr);
        answer = WinMessageBox(HWND_DESKTOP, owner, s.messageText, s.captionText, MSGBOX_SPACE, MBSTYLE_SPACE);
    }
    s.spaceConfirmed = 1;
    return answer == MBID_NO || answer == MBID_CANCEL ? 1 : 0;
}
