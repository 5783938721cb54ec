// Starting what a program object names: its EXENAME with its PARAMETERS as
// the argument string, through DosExecPgm, as a program of its own beside
// the desktop (asynchronously: the desktop goes on while it runs). It shows
// its windows on the desktop's screen, among the desktop's own, in a real
// window and headless alike (launch.cpp).
// It begins in its STARTUPDIR as current disk and directory, so PARAMETERS
// may name files relative to it ("DATA", "..\\HELLO\\HELLO.EXE").
#ifndef ZEL_PROGRAMS_DESKTOP_LAUNCH_H
#define ZEL_PROGRAMS_DESKTOP_LAUNCH_H

#include <zel/zel.h>

#include <string>

namespace deskshell {

// Starts the program; on failure shows the system's message box (owned by
// owner) with the system message of the error, titled with the object's
// title. Returns the error (NO_ERROR when it started).
APIRET launch(HWND owner, const std::string& title, const std::string& setup);

// The system's message for err (ZEL001.MSG), without its line end: what
// the desktop's message boxes say when something cannot start or open.
std::string systemMessage(APIRET err);

// Collects the programs started here that have ended, so none is left a
// zombie while the desktop runs.
void reapEnded();

}  // namespace deskshell

#endif
