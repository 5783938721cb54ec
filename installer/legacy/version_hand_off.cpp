#include "legacy/version_hand_off.h"

#include <string.h>

#include "shell/initialization.h"
#include "shell/install_state.h"

UCHAR systemMajorVersion;

void ReadSystemVersion(void) {
    SEL global = 0, local = 0;
    if (DosGetInfoSeg(&global, &local) != NO_ERROR) return;
    PGINFOSEG info = MAKEPGINFOSEG(global);
    if (info) systemMajorVersion = info->uchMajorVersion;
}

void BuildHandOffBlock(PCHAR block, PCSZ path) {
    memset(block, 0, HAND_OFF_BLOCK_SIZE);
    size_t n = strlen(path);
    if (n + 4 > HAND_OFF_BLOCK_SIZE) return;
    memcpy(block, path, n);
    block[n + 2] = 0;
    block[n + 3] = 0;
}

ULONG VersionHandOff(int argc, char* argv[]) {
    (void)argc;
    if (systemMajorVersion < HAND_OFF_VERSION) return 0;

    InstallState& s = installState;
    // The drive of the program's own path, upper-cased. A path without a
    // drive names the current one (the same rule as the installer's own
    // start-up), rather than a drive named after the file's first letter.
    if (!FindSourceDrive(argv ? argv[0] : nullptr)) return 1;
    strcpy(s.workerText, s.sourceDrive);
    strcat(s.workerText, NEWER_INSTALLER);

    CHAR block[HAND_OFF_BLOCK_SIZE];
    BuildHandOffBlock(block, s.workerText);
    CHAR failedModule[PATH_SIZE];
    RESULTCODES result;
    // Not examined: castor32 missing or not startable ends this program
    // just the same, silently; the newer system never gets the older
    // installer.
    DosExecPgm(failedModule, sizeof failedModule, EXEC_ASYNC, block, nullptr, &result, s.workerText);
    return 1;
}
