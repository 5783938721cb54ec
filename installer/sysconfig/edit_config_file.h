// The configuration phase of an installation.
#ifndef INSTALLER_SYSCONFIG_EDIT_CONFIG_FILE_H
#define INSTALLER_SYSCONFIG_EDIT_CONFIG_FILE_H

#include <zel/zel.h>

#include "sysconfig/environment_rows.h"

// Copies bootDrive "\CONFIG.SYS" to "\CONFIG.ORI" (replacing an older
// backup), then applies the environment table for every selected group that
// has not failed. Runs on the worker thread while the transfer status dialog
// is open: a failing backup or row is reported to it (UM_REPORTERROR) and
// retried while the user says so. Without a backup nothing is edited: the
// selected groups that had not failed then fail with the backup's error.
void EditConfigFile(void);

// The backup alone: 0 when it was made or there is no CONFIG.SYS to keep;
// ERROR_ACCESS_DENIED when CONFIG.SYS or an existing CONFIG.ORI is not a
// plain file (a folder, a pipe), else the copy's error.
APIRET BackUpConfigFile(void);

// Applies a table laid out like environmentRows (row numbers and per-group
// counts alike) for the selected groups: EditConfigFile without the backup.
void ApplyEnvironmentRows(const EnvironmentRow* rows, const USHORT* counts);

// Builds row number `row` of rows for group g into contribution
// (CONFIG_VALUE_SIZE characters), with its form and mode. FALSE when the
// row's value is too long for the working storage.
BOOL BuildContribution(const EnvironmentRow* rows, ULONG row, ULONG g, PCHAR contribution,
                       USHORT* form, USHORT* mode);

#endif
