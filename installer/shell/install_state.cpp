#include "shell/install_state.h"

namespace {

constexpr ULONG requiredBytesOf[GROUP_COUNT] = {7684000, 7285000, 8875000};

// Zero-filled except for the initial values; built at compile time, so the
// record holds them before any code of the process runs.
constexpr InstallState MakeInitialState() {
    InstallState s{};
    for (ULONG g = 0; g < GROUP_COUNT; ++g) s.groups[g].requiredBytes = requiredBytesOf[g];
    s.transferFiles = 1;
    s.diskCount = 1;
    s.aboutFirstTime = 1;
    return s;
}

}  // namespace

constinit InstallState installState = MakeInitialState();

void ResetInstallState(void) {
    installState = MakeInitialState();
}

CHAR GroupDrive(ULONG g) {
    ULONG index = installState.groups[g].driveIndex;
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
