// DKCREATE.EXE, the desktop class registration utility: its work, apart
// from the program start (main.cpp), so that it can run in-process too.
//
//   DKCREATE -R BASE MODULE "CLASS" "SETUP" "TITLE" "LOCATION"
//   DKCREATE -E
//
// The older system generation's installation cannot create desktop objects;
// it leaves a command file with one -R line per desktop class and a final
// -E line, which is run once the machine has the newer system.
//
// -R registers a desktop class and creates its class object, as one step.
// The pieces of the line, separated by blanks:
//   1  -R (or /R, any case)
//   2  BASE      the class the new class builds on (DKProgram, DKKList ...).
//                The desktop shell keeps no class hierarchy: BASE must be
//                there and not empty, and is reported; it is not looked up.
//   3  MODULE    the ZEL path of the DLL that implements the class; it must
//                be a file on the machine
//   4  "CLASS"   the name of the class to register
//   5  "SETUP"   the object's setup string (entries KEY=VALUE;), for
//                example "ICONFILE=D:\ZOROZA20\C\SAMPLES\DESKCLS\DESKCLS.ICO"
//   6  "TITLE"   the object's title
//   7  "LOCATION" the object id of the folder for the object, as <NAME>
// Pieces 2 and 3 stand without quotes (quotes are allowed); pieces 4 to 7 in
// double quotes, which nothing inside a piece can contain (there is no
// escape). Blanks and tabs inside the quotes are kept as they are.
//
// Pieces arrive as the argument string, read whole (ZelQueryArgString), not
// as the blank-split arguments: a title like "Desktop Class Sample" would
// otherwise reach the program in three parts, and runs of blanks would be
// lost.
//
// Before anything is written every piece is checked: a missing or empty
// piece, unbalanced quotes, a malformed setup string or location, or a
// module that is not a file fails with a message naming the piece, and the
// store stays as it was. Then the class is registered (WinRegisterObjectClass)
// and its object created with CO_REPLACEIFEXISTS (WinCreateObject) in the
// folder LOCATION. The older installation creates no folders, so that folder
// is often missing: the object is then created on the desktop itself
// (<DK_DESKTOP>), and one line of the output says so. Should the object
// still not be made, the registration is taken back (WinDeregisterObjectClass),
// so that the store holds either both or neither; a class of that name that
// was registered before this line is then no longer registered either.
//
// Desktop classes are a service of the newer system: on a machine of
// version 10, -R refuses (code 3) and writes nothing.
//
// Every -R run, good or failed, is noted in \ZEL\INSTALL\DKCREATE.LOG on the
// boot drive (one line: "registered folder CLASS", "registered desktop CLASS"
// or "failed CLASS", and "withdrawn CLASS" when a registration was taken
// back). -E ends the installation's registrations: it writes one line that
// tells what the -R runs since the last -E did (each class once, placed as
// its last run placed it; every failed run), then removes the note file.
// A run whose note could not be written says so on handle 2. For example:
//   DKCREATE: 2 classes registered with their objects: DKSample (on the desktop), DKClassList.
//   DKCREATE: 1 class registered with its object: DKSample; 1 line failed: DKClassList.
//   DKCREATE: no class registered.
//
// Output: handle 1 for what was done, handle 2 for errors; every line ends
// with CR LF. No arguments or an unknown option: the usage text on handle 2
// and code 1; -?, -H or --help: the usage text on handle 1 and code 0.
//
// Exit codes:
//   0  done
//   1  usage: no arguments, or an unknown option
//   2  a line it cannot use (the message names the piece); nothing written
//   3  the system refused: version 10, the shell refused the class or the
//      object, or the note file cannot be read; nothing left half-written
//   4  -E: one or more -R runs since the last -E failed
#ifndef PROGRAMS_DKCREATE_DKCREATE_H
#define PROGRAMS_DKCREATE_DKCREATE_H

#include <string>
#include <vector>

namespace dkcreate {

inline constexpr int DONE = 0;
inline constexpr int USAGE = 1;
inline constexpr int BAD_LINE = 2;
inline constexpr int REFUSED = 3;
inline constexpr int SOME_FAILED = 4;

// The note file of the -R runs, below the boot drive's root.
inline constexpr const char* NOTE_FOLDER = "\\ZEL\\INSTALL";
inline constexpr const char* NOTE_FILE = "\\ZEL\\INSTALL\\DKCREATE.LOG";

struct Outcome {
    int code = DONE;
    std::vector<std::string> out;  // lines for handle 1 (without CR LF)
    std::vector<std::string> err;  // lines for handle 2
};

// The pieces 2 to 7 of an -R line.
struct Registration {
    std::string base, module, className, setup, title, location;
};

// Reads the pieces that follow "-R" in text. On failure returns false and
// sets error to a message that names the piece ("piece 5 (the setup string)
// is missing").
bool parseRegistration(const std::string& text, Registration& r, std::string& error);

// One run of the program on its argument string.
Outcome run(const std::string& argString);

// The usage text, one line an entry.
std::vector<std::string> usage();

}  // namespace dkcreate

#endif
