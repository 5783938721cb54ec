// The environment table: what the configuration phase adds to which
// variable, row by row, grouped by component group in group order.
#ifndef INSTALLER_SYSCONFIG_ENVIRONMENT_ROWS_H
#define INSTALLER_SYSCONFIG_ENVIRONMENT_ROWS_H

#include <zel/zel.h>

#include "shell/install_state.h"

struct EnvironmentRow {
    PCSZ variable;  // upper case
    PCSZ value;
};

#define ENVIRONMENT_ROW_COUNT 17

extern const EnvironmentRow environmentRows[ENVIRONMENT_ROW_COUNT];
extern const USHORT environmentRowCounts[GROUP_COUNT];  // 3, 7, 7

#endif
