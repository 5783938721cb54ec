// The desktop phase: the toolkit's folder on the desktop, one folder per
// selected group and the group's objects in it, created through the
// desktop shell after the object files have been copied.
#ifndef INSTALLER_DESKTOP_DESKTOP_OBJECTS_H
#define INSTALLER_DESKTOP_DESKTOP_OBJECTS_H

#include <zel/zel.h>

#include "desktop/desktop_catalogue.h"

// Object kinds, from the class name.
#define OBJECT_KIND_PROGRAM 1
#define OBJECT_KIND_CLASS 2

// Creates the top folder and, for each selected group in index order, its
// folder and objects, registering each class object's class just before the
// object. Nothing is checked or reported: an object the shell refuses is
// simply missing. Returns 0.
ULONG CreateDesktopObjects(void);

// Appends the setup string of `object` of group g to `setup`, a buffer of
// TEXT_SIZE characters; an entry that would not fit is left out whole, so the
// buffer always ends in a complete entry.
void BuildObjectSetup(const ObjectSpec* object, PCHAR setup, ULONG g);

// OBJECT_KIND_CLASS when className is exactly "DKObject", else
// OBJECT_KIND_PROGRAM.
ULONG ObjectKind(PCSZ className);

// Registers the class of class object `object` of group g with its DLL in
// the DLL directory of the group's drive. Returns 1 when the registration
// failed, 0 when it succeeded.
ULONG RegisterObjectClass(const ObjectSpec* object, ULONG g);

#endif
