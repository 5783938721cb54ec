#include "sysconfig/edit_config_file.h"

#include <string.h>

#include "resources/strings.h"
#include "shell/install_state.h"
#include "sysconfig/config_file.h"
#include "sysconfig/report_error.h"

namespace {

// Rows 3 to 5 add the directories that the transfer fills with the Online
// Information files (QA goes into ZELBIN, QADLL into DLL, QAHELP into
// ZELHELP, on the drive of the selected group with the highest index); the
// variables must name the folders the files are really in.
const ULONG firstSharedRow = 3;
PCSZ const sharedRowDirs[3] = {"DLL", "ZELBIN", "ZELHELP"};

// Row 2 is the samples' help directory, which is shared with the tools.
const ULONG sharedHelpRow = 2;

// The contribution buffer of the row being applied.
CHAR contribution[CONFIG_VALUE_SIZE];

BOOL IsReplaceVariable(PCSZ variable) {
    return strcmp(variable, "PROGREF20") == 0 || strcmp(variable, "GXREF") == 0 ||
           strcmp(variable, "HELPNDX") == 0;
}

void ReportRowError(ULONG g) {
    // Error number 0: the report adds no system message.
    SendReportError(IDS_CONFIG_UPDATE_ERROR, static_cast<USHORT>(g), 0);
}

}  // namespace

BOOL BuildContribution(const EnvironmentRow* rows, ULONG row, ULONG g, PCHAR out, USHORT* form,
                       USHORT* mode) {
    const EnvironmentRow& r = rows[row];
    // Drive letter, ":", installDir, value, ";" and the terminator must fit.
    if (strlen(r.value) + strlen(installState.installDir) + 3 >= CONFIG_VALUE_SIZE) return FALSE;

    *form = strcmp(r.variable, "LIBPATH") == 0 ? FORM_LIBPATH : FORM_SET;
    if (IsReplaceVariable(r.variable)) {
        *mode = MODE_REPLACE;
        strcpy(out, r.value);
        return TRUE;
    }
    *mode = MODE_MERGE;

    CHAR letter = GroupDrive(g);
    PCSZ value = r.value;
    if (row >= firstSharedRow && row < firstSharedRow + 3) {
        value = sharedRowDirs[row - firstSharedRow];
        letter = LastSelectedDrive();
    }
    if (row == sharedHelpRow || *form == FORM_LIBPATH) letter = LastSelectedDrive();

    out[0] = letter;
    out[1] = ':';
    out[2] = 0;
    if (strcmp(value, "\\") != 0) strcat(out, installState.installDir);
    strcat(out, value);
    if (strcmp(r.variable, "TMP") != 0) strcat(out, ";");
    return TRUE;
}

void ApplyEnvironmentRows(const EnvironmentRow* rows, const USHORT* counts) {
    ULONG first = 0;
    for (ULONG g = 0; g < GROUP_COUNT; first += counts[g], ++g) {
        ComponentGroup& group = installState.groups[g];
        if (group.selected != 1) continue;
        for (ULONG row = first; row < first + counts[g]; ++row) {
            // A group whose transfer or configuration failed gets no
            // (further) changes.
            if (group.failed != 0) break;
            strcpy(installState.installDir, INSTALL_DIR);

            USHORT form = FORM_SET;
            USHORT mode = MODE_MERGE;
            if (!BuildContribution(rows, row, g, contribution, &form, &mode)) {
                // A row the working storage cannot hold is refused: reported,
                // the installation stops after this diskette, the row is
                // skipped and the group's result stays as it is.
                ReportRowError(g);
                installState.installCancelled = 1;
                continue;
            }

            installState.retryAnswer = 1;
            do {
                group.failed = UpdateVariable(rows[row].variable, contribution, form, mode);
                if (group.failed == 0) break;
                ReportRowError(g);
            } while (installState.retryAnswer == 1);
        }
    }
}

APIRET CheckPlainFile(PCSZ path, BOOL* exists) {
    *exists = FALSE;
    FILESTATUS3 status;
    APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status);
    if (rc == ERROR_FILE_NOT_FOUND) return NO_ERROR;
    if (rc != NO_ERROR) return rc;
    *exists = TRUE;
    if (status.attrFile & FILE_DIRECTORY) return ERROR_ACCESS_DENIED;
    // A search lists plain files only: a name that the path query sees but
    // a search does not (a pipe, a device) is no file to copy or edit, and
    // opening one could wait for a writer that never comes.
    HDIR search = HDIR_CREATE;
    FILEFINDBUF3 found;
    ULONG count = 1;
    rc = DosFindFirst(path, &search, FILE_NORMAL | FILE_HIDDEN | FILE_SYSTEM, &found, sizeof found, &count,
                      FIL_STANDARD);
    if (rc != NO_ERROR) return ERROR_ACCESS_DENIED;
    DosFindClose(search);
    return NO_ERROR;
}

APIRET BackUpConfigFile(void) {
    strcpy(installState.workerText, installState.bootDrive);
    strcat(installState.workerText, "\\CONFIG.SYS");
    strcpy(installState.workerText2, installState.bootDrive);
    strcat(installState.workerText2, "\\CONFIG.ORI");
    BOOL exists = FALSE;
    APIRET rc = CheckPlainFile(installState.workerText, &exists);
    // No file, no state to keep: the editor creates it empty.
    if (rc != NO_ERROR || !exists) return rc;
    rc = CheckPlainFile(installState.workerText2, &exists);
    if (rc != NO_ERROR) return rc;
    return DosCopy(installState.workerText, installState.workerText2, DCPY_EXISTING);
}

void EditConfigFile(void) {
    // No edit without a backup of the file as it was: a failed backup is
    // reported for the first group that would be edited, and retried while
    // the user says so; given up, no group is edited and each keeps the
    // backup's error.
    installState.retryAnswer = 1;
    APIRET rc = NO_ERROR;
    for (;;) {
        rc = BackUpConfigFile();
        if (rc == NO_ERROR) break;
        ULONG first = GROUP_COUNT;
        for (ULONG g = GROUP_COUNT; g-- > 0;)
            if (installState.groups[g].selected == 1 && installState.groups[g].failed == 0) first = g;
        if (first == GROUP_COUNT) return;  // nothing would be edited anyway
        SendReportError(IDS_CONFIG_UPDATE_ERROR, static_cast<USHORT>(first), static_cast<USHORT>(rc));
        if (installState.retryAnswer != 1) break;
    }
    if (rc != NO_ERROR) {
        for (ULONG g = 0; g < GROUP_COUNT; ++g) {
            ComponentGroup& group = installState.groups[g];
            if (group.selected == 1 && group.failed == 0) group.failed = static_cast<USHORT>(rc);
        }
        return;
    }

    ApplyEnvironmentRows(environmentRows, environmentRowCounts);
}
