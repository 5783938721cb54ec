/*
 * Builds the shared state record from compile-time values and answers which drive a group goes to.
 * That takes two steps, from the group's driveIndex to an entry of driveLetters.
 */
#include "shell/install_state.h"

#if INSTALLER_16BIT
#include "legacy/legacy_desktop_table.h"
#endif

namespace {

constexpr ULONG requiredBytesOf[GROUP_COUNT] = {7684000, 7285000, 8875000};

// Zero-filled except for the initial values; built at compile time, so the
// record holds them before any code of the process runs.
constexpr InstallState MakeInitialState() {
    InstallState s{};
    for (ULONG g = 0; g < GROUP_COUNT; ++g) s.groups[g].requiredBytes = requiredBytesOf[g];
#if INSTALLER_16BIT
    s.desktopGroups[GROUP_SAMPLES].objects = legacySampleTable.rows;
    s.desktopGroups[GROUP_INFORMATION].objects = legacyInformationTable.rows;
    s.desktopGroups[GROUP_TOOLS].objects = legacyToolTable.rows;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) s.desktopGroups[g].folder = &catalogue::groupFolders[g];
    s.desktopGroupCount = GROUP_COUNT;
#else
    s.transferFiles = 1;
#endif
    s.diskCount = 1;
    s.aboutFirstTime = 1;
    return s;
}

}  // namespace

// constinit stops the build if the initial value would ever need code at run time.
constinit InstallState installState = MakeInitialState();

void ResetInstallState(void) {
    installState = MakeInitialState();
}

CHAR GroupDrive(ULONG g) {
    ULONG index = installState.groups[g].driveIndex;
    // An index outside the table gives 0, the same result as an empty entry of driveLetters, so
    // one test covers both.
    if (index >= DRIVE_COUNT) return 0;
    return installState.driveLetters[index][0];
}

CHAR LastSelectedDrive(void) {
    CHAR letter = 0;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        if (installState.groups[g].selected) letter = GroupDrive(g);
    }
    return letter;
}
