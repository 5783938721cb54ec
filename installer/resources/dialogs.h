// Dialog templates 100 to 103 of the resource module (see resources.h).
#ifndef INSTALLER_RESOURCES_DIALOGS_H
#define INSTALLER_RESOURCES_DIALOGS_H

#include <zel/zel.h>

extern const DLGTEMPLATE dialogTable[];
extern const ULONG dialogTableCount;

#endif
