// Creating a directory with every missing directory above it.
#ifndef INSTALLER_ENGINE_CREATE_PATH_H
#define INSTALLER_ENGINE_CREATE_PATH_H

#include <zel/zel.h>

// Creates each directory named by the text before a backslash of `path`
// (except a backslash that starts the path or follows a ':'), from the left,
// and then the path itself; an existing directory (ERROR_ACCESS_DENIED) is
// no error, any other error stops. Hard-error pop-ups are off meanwhile.
// Returns the result of the last creation (ERROR_ACCESS_DENIED when the
// path already existed).
APIRET CreatePath(PCSZ path);

#endif
