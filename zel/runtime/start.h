// Program start, shared by the two host entries: main.cpp for a program
// whose entry is ZelMain, main_entry.cpp for one whose entry is `main`, as
// the toolkit's C samples are written.
#ifndef ZEL_RUNTIME_START_H
#define ZEL_RUNTIME_START_H

namespace zel::runtime {

using Entry = int (*)(int argc, char** argv);

// Sets up the process (standard handles, the machine from ZEL_MACHINE or
// the demo machine, the transcript's start line), calls entry with the ZEL
// arguments and ends the process through the exit list with its result.
// Returns only when there is no machine (2).
int runProgram(int argc, char** argv, Entry entry);

}  // namespace zel::runtime

#endif
