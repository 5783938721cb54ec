// The subcommands of the host command `zel`, and the helpers they share.
//
// Exit codes of `zel` itself: 0 done, 1 refused or failed (a message says
// why). `zel run` returns the started program's exit code (128 + the signal
// for a program ended by a signal), or 125 when the machine cannot be used,
// 126 when the program cannot be started and 127 when it is not found.
#ifndef ZEL_TOOLS_ZEL_COMMANDS_H
#define ZEL_TOOLS_ZEL_COMMANDS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zeltool {

inline constexpr int RUN_MACHINE_UNUSABLE = 125;
inline constexpr int RUN_CANNOT_START = 126;
inline constexpr int RUN_NOT_FOUND = 127;

struct NewOptions {
    std::string machine;
    int version = 20;
    std::string boot = "C";
    std::vector<std::string> fixed;     // "X" or "X=FREEBYTES"
    std::vector<std::string> diskette;  // "X" or "X=35" / "X=525"
    std::string decimal = ".";
    std::string screen = "640x480";
};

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

struct RunOptions {
    std::string machine;
    bool headless = false;
    std::string script;
    std::string transcript;
    std::string program;  // the ZEL path, e.g. A:\FERRIX.EXE
    std::vector<std::string> args;
};

int cmdNew(const NewOptions& o);
int cmdSet(const SetOptions& o);
int cmdLabel(const std::string& folder, const std::string& label);
int cmdInsert(const std::string& machine, const std::string& drive, const std::string& folder);
int cmdEject(const std::string& machine, const std::string& drive);
int cmdRun(const RunOptions& o);
int cmdDesktop(const std::string& machine);
int cmdDemo(const std::string& folder, int version);
int cmdPack(const std::string& in, const std::string& out, int level);
int cmdUnpack(const std::string& in, const std::string& out);
// zel disks (disks.cpp): adds the subcommand with its options; cmdDisks runs it.
CLI::App* addDisksCommand(CLI::App& app);
int cmdDisks();
// Builds a set as `zel disks --format FORMAT [--unpacked UNPACKED] MEDIA OUT` does ("" for no
// unpacked copy); prints its summary; 0 on success, else 1 after a message.
// zel helpc (helpc.cpp): adds the subcommand with its options; cmdHelpc runs it.
CLI::App* addHelpcCommand(CLI::App& app);
int cmdHelpc();
int buildDisketteSet(const std::string& media, const std::string& out, const std::string& format,
                     const std::string& unpacked);

// ----- shared helpers -----

// Prints "zel CMD: message" on stderr and returns 1.
int complain(const char* cmd, const std::string& message);
// An absolute, lexically clean host path (relative ones against the
// current directory).
std::string absolutePath(const std::string& path);
// The folder of the running `zel` binary (bin/ of the build).
std::string binDir();
// The system message file to give a new machine: share/ZEL001.MSG beside
// bin/, else the copy in the source tree. "" when neither is there.
std::string messageFileSource();
// "A", "a", "A:" -> 0; nullopt for anything else.
std::optional<int> driveIndex(const std::string& text);
// The command processor for a new machine's \ZEL\CMD.EXE, and the one
// `zel run` falls back on for a machine without it: the program `cmd`
// beside zel (bin/ of the build). "" when it is not there.
std::string commandProcessorSource();
// True for a ZEL program name ending in ".CMD" (any case): a command file.
bool isCommandFile(const std::string& zelPath);
// Whole file contents; nullopt when unreadable.
std::optional<std::string> readFile(const std::string& path);
bool writeFile(const std::string& path, const std::string& data, std::string& error);

// Creates a machine from options; on failure sets error (the folder is left
// as it was found). Used by `zel new` and `zel demo`.
bool createMachine(const NewOptions& o, std::string& error, std::string& summary);
// Puts a diskette into drive d of the machine (and on its shelf).
bool insertDiskette(const std::string& machine, int d, const std::string& folder, std::string& error);
// Writes the volume label of a drive folder.
bool writeLabel(const std::string& folder, const std::string& label, std::string& error);

}  // namespace zeltool

#endif
