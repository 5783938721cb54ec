// castor32's program entry.
#include <zel/runtime.h>

#include "shell/program_entry.h"

// Hands both arguments on unchanged and returns InstallerMain's result as its own.
extern "C" int ZelMain(int argc, char* argv[]) {
    return InstallerMain(argc, argv);
}
