// The transfer phase: walking the selected groups' catalogue directories on
// the diskette in the source drive and running the transfer utility
// (bootDrive "\ferrix.exe") once for every directory that holds files, with
// its output read from a pipe. Worker thread only.
#ifndef INSTALLER_ENGINE_TRANSFER_H
#define INSTALLER_ENGINE_TRANSFER_H

#include <zel/zel.h>

// Limits of the utility's argument block and of one output line.
#define ARGUMENT_BLOCK_SIZE 520
#define OUTPUT_LINE_SIZE 256  // 255 characters and the terminator

// The pipe of the running utility; ReadTransferOutput reads transferPipe.readEnd.
struct TransferPipe {
    HFILE readEnd;
    HFILE writeEnd;
};
extern TransferPipe transferPipe;

// For each selected group, in order, each of its catalogue directories
// while the group's `failed` is 0.
void TransferSelectedGroups(void);

// Walks source directory `source` of group g at catalogue position j:
// its subdirectories first (in listing order), then a utility run for its
// own files when it holds any. A directory that is not on this diskette is
// passed over. Returns the last listing result.
APIRET TransferDirectory(PCSZ source, ULONG g, ULONG j);

// Runs the utility for pattern `pattern` into `target` (created first),
// retrying while it fails and the user answers Yes. Leaves the outcome in
// group g's `failed` (0 on success).
void RunTransferUtility(PCSZ pattern, PCSZ target, ULONG g);

// Builds the utility's argument block into `block` (ARGUMENT_BLOCK_SIZE
// bytes): bootDrive "\ferrix", a zero, pattern, a blank, target, two zeros.
// FALSE when it does not fit.
BOOL BuildArgumentBlock(PCHAR block, PCSZ pattern, PCSZ target);

// Reads the utility's output from transferPipe.readEnd byte by byte until
// its end line, an error line, or the end of the pipe, showing progress in
// the status dialog's three lines and reporting failures (UM_REPORTERROR).
// Sets group g's `failed`: unchanged after an end line, the reported number
// after an error line (1 when that number reads as 0), ERROR_BROKEN_PIPE
// when the output ended without an end or error line.
void ReadTransferOutput(PCSZ target, ULONG g);

#endif
