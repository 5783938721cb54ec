/*
 * Adds up what the selected groups need in the records of their target drives, then walks those
 * records and asks about each drive that is short. The sums start from zero on each run, so a
 * repeated check does not count a group twice. Groups needing 3 MB and 2 MB on one drive with 4 MB
 * free fit singly but together bring the warning.
 */
#include "engine/check_space.h"

#include "dialogs/format_message_text.h"
#include "engine/drive_table.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

USHORT CheckSpace(HWND owner) {
    InstallState& s = installState;
    ClearRequiredBytes();
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        if (!s.groups[g].selected) continue;
        DriveRecord* drive = FindDrive(GroupDrive(g));
        if (drive) drive->requiredBytes += s.groups[g].requiredBytes;
    }

    // The format is kept apart so that the text can be formatted into
    // messageText, with the caption in captionText.
    CHAR format[TEXT_SIZE];
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_SPACE_WARNING, TEXT_SIZE, format);
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_CAPTION, TEXT_SIZE, s.captionText);

    // Starting from Yes lets the walk begin and gives 0 when no drive is short.
    ULONG answer = MBID_YES;
    for (DriveRecord* drive = FirstDrive(); drive && answer == MBID_YES; drive = NextDrive(drive)) {
        if (drive->requiredBytes <= drive->freeBytes) continue;
        FormatMessageText(s.messageText, format, static_cast<UCHAR>(drive->letter), 0, nullptr, nullptr);
        answer = WinMessageBox(HWND_DESKTOP, owner, s.messageText, s.captionText, MSGBOX_SPACE, MBSTYLE_SPACE);
    }
    s.spaceConfirmed = 1;
    return answer == MBID_NO || answer == MBID_CANCEL ? 1 : 0;
}
