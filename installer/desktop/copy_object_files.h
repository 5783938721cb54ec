// The object-file copies that prepare the desktop phase: every group's
// drive gets \ZOROZA20\DLL, and a selected group's objects with copyToDll
// set have their file copied into it (the help facility's DLL for viewer
// objects, a class object's DLL).
#ifndef INSTALLER_DESKTOP_COPY_OBJECT_FILES_H
#define INSTALLER_DESKTOP_COPY_OBJECT_FILES_H

#include <zel/zel.h>

// Nothing is checked or reported; a copy that fails leaves a file missing.
// Returns 0.
ULONG CopyObjectFiles(void);

#endif
