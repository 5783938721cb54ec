// The directory walk of the transfer phase.
#include <string.h>

#include "engine/group_directories.h"
#include "engine/transfer.h"
#include "resources/strings.h"
#include "shell/install_state.h"
#include "sysconfig/report_error.h"

namespace {

// Appends `tail` to `head` into `out` (PATH_SIZE characters); FALSE when the
// result would not fit.
BOOL JoinPath(PCHAR out, PCSZ head, PCSZ tail) {
    size_t a = strlen(head), b = strlen(tail);
    if (a + b >= PATH_SIZE) return FALSE;
    memcpy(out, head, a);
    memcpy(out + a, tail, b + 1);
    return TRUE;
}

// A path the system cannot name: the group fails with its own report, so no
// file is passed over unnoticed.
void ReportPathTooLong(ULONG g) {
    installState.groups[g].failed = ERROR_FILENAME_EXCED_RANGE;
    SendReportError(IDS_TRANSFER_ERROR, static_cast<USHORT>(g), ERROR_FILENAME_EXCED_RANGE);
}

void TransferOwnFiles(PCSZ pattern, PCSZ source, ULONG g, ULONG j) {
    CHAR target[PATH_SIZE];
    if (!BuildTargetDirectory(target, source, g, j)) {
        ReportPathTooLong(g);
        return;
    }
    RunTransferUtility(pattern, target, g);
}

}  // namespace

void TransferSelectedGroups(void) {
    CHAR source[PATH_SIZE];
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        ComponentGroup& group = installState.groups[g];
        if (!group.selected) continue;
        ULONG first = FirstGroupDirectory(g);
        for (ULONG j = first; j < first + groupDirectoryCounts[g] && group.failed == 0; ++j) {
            strcpy(source, installState.sourceDrive);
            strcat(source, "\\");
            strcat(source, groupDirectories[j]);
            TransferDirectory(source, g, j);
        }
    }
}

APIRET TransferDirectory(PCSZ source, ULONG g, ULONG j) {
    ComponentGroup& group = installState.groups[g];
    CHAR pattern[PATH_SIZE];
    if (!JoinPath(pattern, source, "\\*")) {
        ReportPathTooLong(g);
        return ERROR_FILENAME_EXCED_RANGE;
    }

    FindBuffer entry;
    HDIR search = HDIR_CREATE;
    ULONG count = 1;
    APIRET rc = FindFirst(pattern, &search, FILE_DIRECTORY, &entry, &count);
    if (rc == ERROR_PATH_NOT_FOUND) return rc;  // not on this diskette, or a file
    if (rc != NO_ERROR || !(entry.attrFile & FILE_DIRECTORY)) {
        if (rc == NO_ERROR) DosFindClose(search);
        TransferOwnFiles(pattern, source, g, j);
        return rc;
    }

    // Subdirectories first, in listing order. A file among the entries is
    // walked as well; its own listing fails at once with ERROR_PATH_NOT_FOUND.
    CHAR sub[PATH_SIZE];
    do {
        if (entry.achName[0] != '.') {
            if (JoinPath(sub, source, "\\") && JoinPath(sub, sub, entry.achName)) {
                TransferDirectory(sub, g, j);
            } else {
                ReportPathTooLong(g);
            }
        }
        if (group.failed != 0) break;
        count = 1;
        rc = DosFindNext(search, &entry, sizeof entry, &count);
    } while (rc == NO_ERROR);
    DosFindClose(search);
    if (group.failed != 0) return rc;

    // The directory's own files: no utility run when there are none.
    count = 1;
    rc = FindFirst(pattern, &search, FILE_NORMAL, &entry, &count);
    if (rc != NO_ERROR) return rc;
    DosFindClose(search);
    TransferOwnFiles(pattern, source, g, j);
    return rc;
}
