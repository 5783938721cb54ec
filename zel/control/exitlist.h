// The end of a ZEL process. There is one way out, used by DosExit and by the
// return from ZelMain alike:
//
//   1. the calling thread becomes the one that ends the process; every other
//      thread stops at its next platform call (threads::beginProcessExit);
//   2. the program's exit list runs on this thread, lowest order first, each
//      routine called with TC_EXIT; a routine ends with
//      DosExitList(EXLST_EXIT), which goes on with the next routine (a
//      routine that simply returns is treated the same way);
//   3. the transcript gets "exit N" and the host process ends with N.
#ifndef ZEL_CONTROL_EXITLIST_H
#define ZEL_CONTROL_EXITLIST_H

#include <zel/types.h>

namespace zel::exitlist {

[[noreturn]] void endProcess(ULONG code);

}  // namespace zel::exitlist

#endif
