// The host entry of a ZEL program whose entry is ZelMain. Only `main` lives
// in this file, so that a binary with its own main (a test) never pulls it
// in.
#include "start.h"

#include <zel/runtime.h>

int main(int argc, char** argv) { return zel::runtime::runProgram(argc, argv, ZelMain); }
