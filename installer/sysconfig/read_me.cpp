#include "sysconfig/read_me.h"

#include <string.h>

#include "shell/install_state.h"

ULONG PlaceReadMe(void) {
    strcpy(installState.workerText, installState.sourceDrive);
    strcat(installState.workerText, "\\READ.ME");

    CHAR letter = LastSelectedDrive();
    // The worker calls this only while a group is selected; without one
    // there is no target drive, and a path without one would name the
    // current disk.
    if (letter == 0) return 0;
    installState.workerText2[0] = letter;
    installState.workerText2[1] = ':';
    installState.workerText2[2] = 0;
    strcat(installState.workerText2, INSTALL_DIR);
    strcat(installState.workerText2, "READ.ME");

    DosCopy(installState.workerText, installState.workerText2, DCPY_EXISTING);
    return 0;
}
