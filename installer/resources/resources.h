// castor32's resource module: the string table, menus 1 and 400,
// accelerator tables 1 and 400, dialog templates 100 to 103, icon 1 and help
// table 1000 with its subtables, all as tables of the program itself
// (module 0). Ids are in tk32dlg.h and strings.h.
#ifndef INSTALLER_RESOURCES_RESOURCES_H
#define INSTALLER_RESOURCES_RESOURCES_H

#include <zel/zel.h>

extern const RESOURCES castor32Resources;

// Makes the tables the program's own resources; called once, first thing at
// program start (and by tests before they load a resource).
BOOL RegisterProgramResources(void);

#endif
