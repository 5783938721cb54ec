// Icon 1 of the resource module (see resources.h): a diskette of the
// toolkit's set with an arrow onto its label.
#ifndef INSTALLER_RESOURCES_ICON_H
#define INSTALLER_RESOURCES_ICON_H

#include <zel/zel.h>

extern const RESICON iconTable[];
extern const ULONG iconTableCount;

#endif
