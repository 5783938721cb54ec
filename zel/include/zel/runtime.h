// Program start. A ZEL program defines ZelMain; the platform's own host
// entry loads the machine, sets up the process (standard handles, the exit
// list, the transcript) and calls it with the ZEL arguments: argv[0] is the
// ZEL path the program was started by (for example "A:\CASTOR32.EXE").
// Returning from ZelMain ends the process as DosExit(EXIT_PROCESS, result)
// would: the exit list runs first.
#ifndef ZEL_RUNTIME_H
#define ZEL_RUNTIME_H

#include <zel/types.h>

#ifdef __cplusplus
extern "C" {
#endif

int ZelMain(int argc, char* argv[]);

#ifdef __cplusplus
}
#endif

#endif
