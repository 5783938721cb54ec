/*
 * Builds a directory path from the left, one prefix at a time, because a directory can only be
 * made once its parent exists.
 */
#include "engine/create_path.h"

#include <string.h>

#include "shell/install_state.h"

APIRET CreatePath(PCSZ path) {
    DosError(FERR_DISABLEHARDERR);
    CHAR partial[PATH_SIZE];
    APIRET rc = NO_ERROR;
    size_t length = strlen(path);
    BOOL stopped = FALSE;
    if (length >= PATH_SIZE) {
        rc = ERROR_FILENAME_EXCED_RANGE;
        stopped = TRUE;
    }
    for (size_t i = 1; !stopped && i < length; ++i) {
        // For "C:\TK\BIN" the backslash at 2 is skipped, the one at 5 creates "C:\TK", and the
        // call after the loop creates the full path.
        if (path[i] != '\\' || path[i - 1] == ':') continue;
        memcpy(partial, path, i);
        partial[i] = 0;
        rc = MakeDirectory(partial);
        if (rc != NO_ERROR && rc != ERROR_ACCESS_DENIED) stopped = TRUE;
    }
    if (!stopped) rc = MakeDirectory(path);
    DosError(FERR_ENABLEHARDERR);
    return rc;
}
