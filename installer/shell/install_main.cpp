// install's program entry: the run-time start-up reads the system's version
// before the installer's entry runs, for its hand-off to castor32.
#include <zel/runtime.h>

#include "legacy/version_hand_off.h"
#include "shell/program_entry.h"

extern "C" int ZelMain(int argc, char* argv[]) {
    ReadSystemVersion();
    return InstallerMain(argc, argv);
}
