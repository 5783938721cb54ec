// The subcommands of the host command `zel`, and the helpers they share.
//
// Exit codes of `zel` itself: 0 done, 1 refused or failed (a message says
// why), 2 a wrong command line (USAGE_ERROR, usage.h). `zel run` returns the
// started program's exit code (RUN_SIGNALLED + the signal for a program
// ended by a signal; RUN_SCRIPT_FAILED when its script failed), or 125 when
// the machine cannot be used, 126 when the program cannot be started or
// nobody could see or drive its windows, and 127 when it is not found.
// `zel --help` lists them all (usage.cpp).
#ifndef ZEL_TOOLS_ZEL_COMMANDS_H
#define ZEL_TOOLS_ZEL_COMMANDS_H

#include "control/machine.h"
#include "host_files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zeltool {

inline constexpr int RUN_SCRIPT_FAILED = 3;  // set by the script robot
inline constexpr int RUN_MACHINE_UNUSABLE = 125;
inline constexpr int RUN_CANNOT_START = 126;
inline constexpr int RUN_NOT_FOUND = 127;
inline constexpr int RUN_SIGNALLED = 128;

// The zstd levels `zel pack` and `zel disks` take.
inline constexpr int MIN_PACK_LEVEL = 1;
inline constexpr int MAX_PACK_LEVEL = 22;

// ----- the subcommands -----

// A subcommand as the command line has it: its options (filled in when the
// line is parsed), and what runs it then, returning the exit code.
struct Subcommand {
    CLI::App* app;
    std::function<int()> run;
};

// Each adds one subcommand to the app; `zel --help` lists them in the order
// they are added.
Subcommand addNewCommand(CLI::App& app);      // machine_commands.cpp
Subcommand addSetCommand(CLI::App& app);      // machine_commands.cpp
Subcommand addLabelCommand(CLI::App& app);    // diskette_commands.cpp
Subcommand addInsertCommand(CLI::App& app);   // diskette_commands.cpp
Subcommand addEjectCommand(CLI::App& app);    // diskette_commands.cpp
Subcommand addShelfCommand(CLI::App& app);    // diskette_commands.cpp
Subcommand addRunCommand(CLI::App& app);      // run.cpp
Subcommand addDesktopCommand(CLI::App& app);  // desktop.cpp
Subcommand addDemoCommand(CLI::App& app);     // demo.cpp
Subcommand addPackCommand(CLI::App& app);     // pack.cpp
Subcommand addUnpackCommand(CLI::App& app);   // pack.cpp
Subcommand addDisksCommand(CLI::App& app);    // disks.cpp
Subcommand addHelpcCommand(CLI::App& app);    // helpc.cpp

// ----- what subcommands do for each other (zel demo runs several) -----

struct NewOptions {
    std::string machine;
    int version = 20;
    std::string boot = "C";
    std::vector<std::string> fixed;     // "X" or "X=FREEBYTES"
    std::vector<std::string> diskette;  // "X" or "X=SIZE", a size of the diskette table
    std::string decimal = ".";
    std::string screen = "640x480";
};
// Creates a machine from options; on failure sets error (the folder is left
// as it was found). Summary: what `zel new` prints about it.
bool createMachine(const NewOptions& o, std::string& error, std::string& summary);

// zel set: the settings to change (the others stay as they are).
struct SetOptions {
    std::string machine;
    bool hasVersion = false;
    int version = 20;
    bool hasDecimal = false;
    std::string decimal;
    bool hasScreen = false;
    std::string screen;
};
int cmdSet(const SetOptions& o);

struct RunOptions {
    std::string machine;
    bool headless = false;
    std::string script;
    std::string transcript;
    bool transcriptTimes = false;  // prefix each transcript line with the time since the start
    std::string record;            // write what the person does in the window as a robot script
    std::string program;  // the ZEL path, e.g. A:\FERRIX.EXE
    std::vector<std::string> args;
};
int cmdRun(const RunOptions& o);

int cmdDesktop(const std::string& machine);

// Writes the volume label of a drive folder ("" removes it).
bool writeLabel(const std::string& folder, const std::string& label, std::string& error);
// Puts a diskette (a folder or an image file, checked whole) into drive d of
// the machine (and on its shelf).
bool insertDiskette(const std::string& machine, int d, const std::string& folder, std::string& error);
// Puts diskettes on the machine's shelf, all of them or, when one is not a
// diskette, none.
bool shelveDiskettes(const std::string& machine, const std::vector<std::string>& disks, std::string& error);

// Builds a set as `zel disks --format FORMAT [--unpacked UNPACKED] MEDIA OUT` does ("" for no
// unpacked copy); prints its summary; 0 on success, else 1 after a message. In a sanitizer
// build it counts the programs as --large-programs does (they do not fit on a diskette).
int buildDisketteSet(const std::string& media, const std::string& out, const std::string& format,
                     const std::string& unpacked);

// ----- shared helpers (helpers.cpp; readFile and writeFile in host_files.h) -----

// Prints "zel CMD: message" on stderr and returns 1.
int complain(const char* cmd, const std::string& message);
// A command line that names something impossible (a value out of range,
// options that exclude each other, nothing to do): "zel CMD: message" and
// where the usage is, on stderr; returns 2, as for CLI11's own errors.
int usageComplaint(const char* cmd, const std::string& message);
// An absolute, lexically clean host path (relative ones against the
// current directory).
std::string absolutePath(const std::string& path);
// The folder of the running `zel` binary (bin/ of the build).
std::string binDir();
// The system message file to give a new machine: share/ZEL001.MSG beside
// bin/, else the copy in the source tree. "" when neither is there.
std::string messageFileSource();
// The command processor for a new machine's \ZEL\CMD.EXE, and the one
// `zel run` falls back on for a machine without it: the program `cmd`
// beside zel (bin/ of the build). "" when it is not there.
std::string commandProcessorSource();
// True for a ZEL program name ending in ".CMD" (any case): a command file.
bool isCommandFile(const std::string& zelPath);
// "A", "a", "A:" -> 0; nullopt for anything else.
std::optional<int> driveIndex(const std::string& text);
// 0 -> "A".
std::string letterOf(int d);
// 1234567 -> "1,234,567".
std::string withCommas(uint64_t n);
// True when the folder holds a machine file; otherwise complains (naming
// `zel new`) and returns false.
bool machineIsThere(const char* cmd, const std::string& machine);
// The machine of a folder, loaded; nullopt after a complaint.
std::optional<zel::MachineConfig> loadMachineFor(const char* cmd, const std::string& machine);

}  // namespace zeltool

#endif
