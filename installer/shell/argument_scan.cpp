/*
 * Clears the transfer flag when an argument after the program name begins with the switch, so
 * "/Test" counts too.
 */
#include "shell/argument_scan.h"

#include "shell/install_state.h"

ULONG ScanArguments(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg) continue;
        if ((arg[0] == '-' || arg[0] == '/') && (arg[1] == 'T' || arg[1] == 't')) installState.transferFiles = 0;
    }
    return 0;
}
