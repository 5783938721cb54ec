// Menu and accelerator tables of the resource module (see resources.h).
#ifndef INSTALLER_RESOURCES_MENUS_H
#define INSTALLER_RESOURCES_MENUS_H

#include <zel/zel.h>

extern const RESMENU menuTable[];
extern const ULONG menuTableCount;
extern const RESACCELTABLE accelTable[];
extern const ULONG accelTableCount;

#endif
