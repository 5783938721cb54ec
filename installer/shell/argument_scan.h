// The command line of castor32: "/T" or "-T" (either case) turns the file
// transfer off; nothing else in an argument is looked at, and any other
// argument is ignored.
#ifndef INSTALLER_SHELL_ARGUMENT_SCAN_H
#define INSTALLER_SHELL_ARGUMENT_SCAN_H

#include <zel/types.h>

// Sets installState.transferFiles; always returns 0.
ULONG ScanArguments(int argc, char* argv[]);

#endif
