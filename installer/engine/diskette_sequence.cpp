#include "engine/diskette_sequence.h"

#include <string.h>

#include <zel/win.h>

#include "dialogs/format_message_text.h"
#include "dialogs/report_error_dialog.h"
#include "dialogs/transfer_status.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "shell/message_box.h"

namespace {

// Only the first 16 bytes of DISK.NUM are read.
const ULONG diskNumBytes = 16;
const USHORT sectorsOfHighCapacity525 = 15;

CHAR UpperCase(CHAR c) { return (c >= 'a' && c <= 'z') ? static_cast<CHAR>(c - 'a' + 'A') : c; }

LONG CompareWithoutCase(PCSZ a, PCSZ b) {
    for (;; ++a, ++b) {
        CHAR x = UpperCase(*a), y = UpperCase(*b);
        if (x != y) return static_cast<UCHAR>(x) < static_cast<UCHAR>(y) ? -1 : 1;
        if (x == 0) return 0;
    }
}

BOOL IsSpace(CHAR c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one decimal field from bytes[*at] up to `end`: leading white space,
// an optional sign, digits up to the first non-digit (or the end of what
// was read). Returns FALSE when the field has no digit. *at is left after
// the field.
BOOL ReadField(const CHAR* bytes, ULONG end, ULONG* at, long* value) {
    ULONG i = *at;
    while (i < end && IsSpace(bytes[i])) ++i;
    BOOL negative = FALSE;
    if (i < end && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
    ULONG digits = 0;
    long number = 0;
    for (; i < end && bytes[i] >= '0' && bytes[i] <= '9'; ++i, ++digits) {
        if (number < 0x10000) number = number * 10 + (bytes[i] - '0');
    }
    *at = i;
    *value = negative ? -number : number;
    return digits > 0;
}

}  // namespace

USHORT ParseDisketteCount(const CHAR* bytes, ULONG length, BOOL fifteenSectors) {
    if (length > diskNumBytes) length = diskNumBytes;
    ULONG at = 0;
    long first = 0, second = 0;
    BOOL haveFirst = ReadField(bytes, length, &at, &first);
    // The second field follows the first; without a first there is none.
    BOOL haveSecond = haveFirst && ReadField(bytes, length, &at, &second);
    BOOL have = fifteenSectors ? haveFirst : haveSecond;
    long count = fifteenSectors ? first : second;
    // The installation needs at least one diskette: a missing field, one
    // without a number or one below 1 is no count at all (a set of one
    // would install only what is on diskette 1 and call it a success).
    if (!have || count < 1) return 0;
    if (count > 0xFFFF) return 0xFFFF;
    return static_cast<USHORT>(count);
}

ULONG CompareVolumeLabel(PCSZ expected, CHAR drive) {
    DosError(FERR_DISABLEHARDERR);
    ULONG number = 0;
    if (drive >= 'a' && drive <= 'z') number = static_cast<ULONG>(drive - 'a' + 1);
    if (drive >= 'A' && drive <= 'Z') number = static_cast<ULONG>(drive - 'A' + 1);
    FsVolumeInfo info;
    memset(&info, 0, sizeof info);
    ULONG result = QueryFsInfo(number, FSIL_VOLSER, &info, sizeof info);
    if (result == NO_ERROR) {
        info.vol.szVolLabel[sizeof info.vol.szVolLabel - 1] = 0;
        result = CompareWithoutCase(info.vol.szVolLabel, expected) != 0 ? 1 : 0;
    }
    DosError(FERR_ENABLEHARDERR);
    return result;
}

APIRET ReadDisketteCount(USHORT* count) {
    *count = 0;
    InstallState& s = installState;
    // The geometry the drive recommends, not that of the diskette in it.
    // Without it (no diskette drive, say) the second field applies.
    BOOL fifteenSectors = FALSE;
    HFILE device = 0;
    ULONG action = 0;
    if (DosOpen(s.sourceDrive, &device, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_FLAGS_DASD | OPEN_FLAGS_WRITE_THROUGH | OPEN_FLAGS_NO_CACHE | OPEN_FLAGS_NOINHERIT |
                    OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE,
                nullptr) == NO_ERROR) {
        BYTE parameters[4] = {0, 0, 0, 0};
        ULONG parameterLength = sizeof parameters;
        BIOSPARAMETERBLOCK block;
        memset(&block, 0, sizeof block);
        ULONG dataLength = sizeof block;
        if (DosDevIOCtl(device, IOCTL_DISK, DSK_GETDEVICEPARAMS, parameters, sizeof parameters, &parameterLength,
                        &block, sizeof block, &dataLength) == NO_ERROR) {
            fifteenSectors = block.usSectorsPerTrack == sectorsOfHighCapacity525;
        }
        DosClose(device);
    }

    CHAR path[PATH_SIZE];
    strcpy(path, s.sourceDrive);
    strcat(path, "\\DISK.NUM");
    CHAR bytes[diskNumBytes];
    ULONG got = 0;
    HFILE file = 0;
    APIRET rc = DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, nullptr);
    if (rc != NO_ERROR) return rc;
    rc = DosRead(file, bytes, sizeof bytes, &got);
    DosClose(file);
    if (rc != NO_ERROR) return rc;
    *count = ParseDisketteCount(bytes, got, fifteenSectors);
    return *count == 0 ? ERROR_INVALID_DATA_NUMBER : NO_ERROR;
}

namespace {

// Alarm and prompt (message box 630) until the drive holds the diskette
// with this label.
void WaitForDiskette(PCSZ label, CHAR letter) {
    InstallState& s = installState;
    while (CompareVolumeLabel(label, letter) != 0) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        WinMessageBox(HWND_DESKTOP, s.frameWindow, s.messageText, s.captionText, MSGBOX_DISKETTE,
                      MBSTYLE_DISKETTE);
    }
}

// The set's count from diskette 1. A DISK.NUM that cannot be opened or read,
// or holds no count, is reported in the error report dialog with the
// system's reason, for the first selected group: Yes asks for diskette 1
// again (the user may have put in another one) and reads the count again.
// Returns 0, or the error the user gave up on.
APIRET ReadCountOfTheSet(PCSZ label, CHAR letter, USHORT* count) {
    InstallState& s = installState;
    ULONG first = 0;
    while (first + 1 < GROUP_COUNT && !s.groups[first].selected) ++first;
    for (;;) {
        APIRET rc = ReadDisketteCount(count);
        if (rc == NO_ERROR) return rc;
        // No status dialog is open yet (the report then belongs to the
        // main window).
        s.statusDialog = NULLHANDLE;
        CHAR sentence[TEXT_SIZE];
        WinLoadString(s.anchorBlock, NULLHANDLE, IDS_TRANSFER_ERROR, TEXT_SIZE, sentence);
        ReportError(sentence, static_cast<USHORT>(first), static_cast<USHORT>(rc));
        if (s.retryAnswer != 1) return rc;
        WaitForDiskette(label, letter);
    }
}

}  // namespace

void RunDisketteSequence(void) {
    InstallState& s = installState;
    s.installCancelled = 0;
    s.diskCount = 0;
    USHORT setCount = 1;
    BOOL anySelected = FALSE;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) anySelected = anySelected || s.groups[g].selected;
    if (!anySelected) return;
    s.diskCount = 1;
    strcpy(s.installDir, INSTALL_DIR);
    // A new installation: the worker's first pass is pass 1 again, also
    // after an installation that was stopped before its last diskette.
    s.passNumber = 0;

    CHAR letter[2] = {s.sourceDrive[0], 0};
    CHAR label[16];
    for (USHORT n = 1; n <= setCount && s.installCancelled == 0; ++n) {
        WinLoadString(s.anchorBlock, NULLHANDLE, IDS_INSERT_DISKETTE, TEXT_SIZE, s.captionText);
        FormatMessageText(s.messageText, s.captionText, n, 0, letter, letter);
        WinLoadString(s.anchorBlock, NULLHANDLE, IDS_CAPTION, TEXT_SIZE, s.captionText);

        FormatMessageText(label, DISKETTE_LABEL_PREFIX "%d", n, 0, nullptr, nullptr);
        WaitForDiskette(label, letter[0]);
        if (n == 1) {
            APIRET rc = ReadCountOfTheSet(label, letter[0], &setCount);
            if (rc != NO_ERROR) {
                // Without the set's size nothing is installed: every selected
                // group fails with the reason, and no pass runs.
                for (ULONG g = 0; g < GROUP_COUNT; ++g)
                    if (s.groups[g].selected && !s.groups[g].failed) s.groups[g].failed = static_cast<USHORT>(rc);
                s.installCancelled = 1;
                break;
            }
            s.diskCount = static_cast<USHORT>(s.diskCount + setCount - 1);
        }
        if (WinDlgBox(HWND_DESKTOP, NULLHANDLE, TRANSFILESWNDPROC, NULLHANDLE, DLG_TRANSFILES, nullptr) ==
            DID_ERROR) {
            // The dialog could not be made, so the worker was never released
            // and nothing of this diskette was installed: the selected groups
            // must not be reported as successful, and no further diskette is
            // asked for.
            for (ULONG g = 0; g < GROUP_COUNT; ++g)
                if (s.groups[g].selected && !s.groups[g].failed) s.groups[g].failed = ERROR_NOT_ENOUGH_MEMORY;
            s.installCancelled = 1;
        }
    }
}
