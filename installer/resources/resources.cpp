/*
 * Collects the count and address of each resource table into one record, which
 * RegisterProgramResources hands to the window system for the program itself, passing back the
 * result.
 */
#include "resources/resources.h"

#include "resources/dialogs.h"
#include "resources/help_tables.h"
#include "resources/icon.h"
#include "resources/menus.h"
#include "resources/strings.h"

const RESOURCES castor32Resources = {
    stringTableCount, stringTable, menuTableCount, menuTable,         accelTableCount,
    accelTable,       dialogTableCount, dialogTable, iconTableCount, iconTable,
    helpTableCount,   helpTable,    helpSubTableCount, helpSubTable,
};

BOOL RegisterProgramResources(void) {
    return WinRegisterResources(NULLHANDLE, &castor32Resources);
}
