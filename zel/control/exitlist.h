// The end of a ZEL process. There is one way out, used by DosExit and by the
// return from ZelMain alike:
//
//   1. the calling thread becomes the one that ends the process; every other
//      thread stops at its next platform call (threads::beginProcessExit);
//   2. the program's exit list runs on this thread, lowest order first, each
//      routine called with TC_EXIT; a routine ends with
//      DosExitList(EXLST_EXIT), which goes on with the next routine (a
//      routine that simply returns is treated the same way);
//   3. the platform's own end hooks run (the window system, the display);
//   4. the transcript gets "exit N" and the host process ends with N.
#ifndef ZEL_CONTROL_EXITLIST_H
#define ZEL_CONTROL_EXITLIST_H

#include <zel/types.h>

namespace zel::exitlist {

[[noreturn]] void endProcess(ULONG code);

// Registers a platform hook for step 3 (run in the reverse order of
// registration). For the platform's own parts only, never for programs.
void atProcessEnd(void (*hook)());

}  // namespace zel::exitlist

#endif
