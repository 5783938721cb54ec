// The host entry of a ZEL program whose own entry is `main`. Such a program
// is linked with --wrap=main (zel_program_with_main in the runtime's CMake
// file): the C start-up's call of main reaches __wrap_main here, which sets
// the process up and then calls the program's main as __real_main. So the
// program's source stays as it is written for the system.
#include "start.h"

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv) { return zel::runtime::runProgram(argc, argv, __real_main); }
