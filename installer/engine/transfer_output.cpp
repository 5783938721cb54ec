// Reading the transfer utility's output, one byte at a time.
//
// A carriage return ends a line; line feeds are ignored wherever they come.
// A finished line is taken by the first rule that fits:
//   empty                        ignored
//   "-" and a path               progress: the file after the last backslash
//                                (the whole text after "-" without one)
//   a blank first                the end line: the directory is done
//   ":" second                   information: ignored
//   anything else                an error line: the number in characters 4 to 7
// Only the first 255 characters of a line are kept; the rest of a longer
// line is read and dropped up to its carriage return.
#include <string.h>

#include "dialogs/format_message_text.h"
#include "engine/transfer.h"
#include "resources/strings.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "sysconfig/report_error.h"

namespace {

enum class LineResult { Next, Done };

void ShowProgress(PCSZ line, PCSZ target) {
    InstallState& s = installState;
    PCSZ name = strrchr(line, '\\');
    name = name ? name + 1 : line + 1;
    CHAR upper[OUTPUT_LINE_SIZE];
    // The progress text must fit the worker's buffer whatever the name's
    // length: a longer name is cut.
    size_t format = strlen(s.workerText);
    size_t room = WORKER_TEXT_SIZE > format ? WORKER_TEXT_SIZE - format : 1;
    if (room > sizeof upper) room = sizeof upper;
    size_t n = 0;
    for (; name[n] && n + 1 < room; ++n) {
        CHAR c = name[n];
        upper[n] = (c >= 'a' && c <= 'z') ? static_cast<CHAR>(c - 'a' + 'A') : c;
    }
    upper[n] = 0;
    // workerText holds the progress format (string 49) for the whole run.
    FormatMessageText(s.workerText2, s.workerText, 0, 0, upper, nullptr);
    WinSetDlgItemText(s.statusDialog, DID_STATUS_LINE1, s.workerText2);
    WinSetDlgItemText(s.statusDialog, DID_STATUS_LINE2, target);
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_PLEASE_WAIT, WORKER_TEXT_SIZE, s.workerText2);
    WinSetDlgItemText(s.statusDialog, DID_STATUS_LINE3, s.workerText2);
}

// The number that begins at the line's fourth character, within its first
// seven: leading blanks skipped, digits up to the first non-digit.
USHORT ErrorNumber(PCSZ line) {
    CHAR cut[8];
    size_t length = strnlen(line, 7);
    memcpy(cut, line, length);
    cut[length] = 0;
    if (strlen(cut) < 4) return 0;
    PCSZ p = cut + 3;
    while (*p == ' ') ++p;
    USHORT number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) number = static_cast<USHORT>(number * 10 + (*p - '0'));
    return number;
}

LineResult HandleLine(PCSZ line, PCSZ target, ULONG g) {
    if (line[0] == 0) return LineResult::Next;
    if (line[0] == '-') {
        ShowProgress(line, target);
        return LineResult::Next;
    }
    if (line[0] == ' ') return LineResult::Done;  // failed stays as the run left it (0)
    if (line[1] == ':') return LineResult::Next;

    // transferChild is this run's utility; stop it at once.
    DosKillProcess(DKP_PROCESS, installState.transferChild);
    USHORT number = ErrorNumber(line);
    // A number that reads as 0 names no system message, but the run has
    // failed all the same: the group stays failed so that Yes retries and
    // No ends with the group reported as failed.
    installState.groups[g].failed = number != 0 ? number : 1;
    SendReportError(IDS_TRANSFER_ERROR, static_cast<USHORT>(g), number);
    return LineResult::Done;
}

}  // namespace

void ReadTransferOutput(PCSZ target, ULONG g) {
    InstallState& s = installState;
    WinLoadString(s.anchorBlock, NULLHANDLE, IDS_TRANSFERRING, WORKER_TEXT_SIZE, s.workerText);
    CHAR line[OUTPUT_LINE_SIZE];
    size_t length = 0;
    for (;;) {
        CHAR c = 0;
        ULONG got = 0;
        if (DosRead(transferPipe.readEnd, &c, 1, &got) != NO_ERROR || got == 0) break;
        if (c == '\n') continue;
        if (c != '\r') {
            if (length + 1 < sizeof line) line[length++] = c;
            continue;
        }
        line[length] = 0;
        length = 0;
        if (HandleLine(line, target, g) == LineResult::Done) return;
    }
    // The output ended without an end line or an error line: the utility
    // is gone (or its pipe broke) and the directory is not transferred.
    s.groups[g].failed = ERROR_BROKEN_PIPE;
    SendReportError(IDS_TRANSFER_ERROR, static_cast<USHORT>(g), ERROR_BROKEN_PIPE);
}
