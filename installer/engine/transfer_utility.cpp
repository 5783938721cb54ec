// Running the transfer utility for one directory, with its output on a pipe.
#include <string.h>

#include "engine/create_path.h"
#include "engine/transfer.h"
#include "resources/strings.h"
#include "shell/install_state.h"
#include "sysconfig/report_error.h"

TransferPipe transferPipe;

namespace {

const HFILE newHandle = 0xFFFFFFFFu;

// Handles 1 and 2 of the installer as they were before the utility's start.
struct SavedStandard {
    HFILE out = newHandle;
    HFILE err = newHandle;
};

// Makes handles 1 and 2 duplicates of the pipe's write end, so that the
// utility inherits them; keeps copies of the old ones.
void RedirectStandard(SavedStandard& saved) {
    DosDupHandle(HF_STDOUT, &saved.out);
    DosDupHandle(HF_STDERR, &saved.err);
    HFILE one = HF_STDOUT, two = HF_STDERR;
    DosDupHandle(transferPipe.writeEnd, &one);
    DosDupHandle(transferPipe.writeEnd, &two);
}

// Gives handles 1 and 2 back and closes the installer's own write end, so
// that no copy of it stays with the installer: the pipe then ends when the
// utility ends, and reading cannot hang on a utility that is gone.
void RestoreStandard(SavedStandard& saved) {
    HFILE one = HF_STDOUT, two = HF_STDERR;
    if (saved.out != newHandle) {
        DosDupHandle(saved.out, &one);
        DosClose(saved.out);
    } else {
        DosClose(HF_STDOUT);
    }
    if (saved.err != newHandle) {
        DosDupHandle(saved.err, &two);
        DosClose(saved.err);
    } else {
        DosClose(HF_STDERR);
    }
    DosClose(transferPipe.writeEnd);
    transferPipe.writeEnd = 0;
}

}  // namespace

BOOL BuildArgumentBlock(PCHAR block, PCSZ pattern, PCSZ target) {
    size_t name = strlen(installState.bootDrive) + strlen("\\ferrix");
    size_t p = strlen(pattern), t = strlen(target);
    // name, zero, pattern, blank, target, zero, zero
    if (name + 1 + p + 1 + t + 2 > ARGUMENT_BLOCK_SIZE) return FALSE;
    PCHAR at = block;
    strcpy(at, installState.bootDrive);
    strcat(at, "\\ferrix");
    at += name + 1;
    memcpy(at, pattern, p);
    at += p;
    *at++ = ' ';
    memcpy(at, target, t);
    at += t;
    *at++ = 0;
    *at = 0;
    return TRUE;
}

void RunTransferUtility(PCSZ pattern, PCSZ target, ULONG g) {
    ComponentGroup& group = installState.groups[g];
    CHAR block[ARGUMENT_BLOCK_SIZE];
    BOOL blockBuilt = BuildArgumentBlock(block, pattern, target);

    installState.retryAnswer = 1;
    group.failed = 1;
    while (installState.retryAnswer == 1 && group.failed != 0) {
        // Made before every run: when the user has mended the cause of a
        // failure (a file in the way, a full drive) and retries, the
        // target is there for the new run.
        CreatePath(target);
        APIRET rc = blockBuilt ? NO_ERROR : ERROR_FILENAME_EXCED_RANGE;
        if (rc == NO_ERROR) rc = MakePipe(&transferPipe.readEnd, &transferPipe.writeEnd);
        RESULTCODES result{};
        if (rc == NO_ERROR) {
            SavedStandard saved;
            RedirectStandard(saved);
            strcpy(installState.workerText, installState.bootDrive);
            strcat(installState.workerText, "\\ferrix.exe");
            CHAR failedModule[PATH_SIZE];
            rc = DosExecPgm(failedModule, sizeof failedModule, EXEC_ASYNC, block, nullptr, &result,
                            installState.workerText);
            RestoreStandard(saved);
            if (rc != NO_ERROR) {
                DosClose(transferPipe.readEnd);
                transferPipe.readEnd = 0;
            }
        }
        group.failed = static_cast<USHORT>(rc);
        if (rc == NO_ERROR) {
            // For an asynchronous start the child's id comes back in the
            // termination-code field.
            installState.transferChild = static_cast<PID>(result.codeTerminate);
            ReadTransferOutput(target, g);
            WaitForChild(installState.transferChild);
            DosClose(transferPipe.readEnd);
            transferPipe.readEnd = 0;
        } else {
            SendReportError(IDS_UNPACK_ERROR, static_cast<USHORT>(g), static_cast<USHORT>(rc));
        }
    }
    installState.transferChild = 0;
}
