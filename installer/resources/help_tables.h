// Help table 1000 and its subtables (see resources.h).
#ifndef INSTALLER_RESOURCES_HELP_TABLES_H
#define INSTALLER_RESOURCES_HELP_TABLES_H

#include <zel/zel.h>

extern const RESHELPTABLE helpTable[];
extern const ULONG helpTableCount;
extern const RESHELPSUBTABLE helpSubTable[];
extern const ULONG helpSubTableCount;

#endif
