// zel_testsupport: a ZEL machine in a temporary folder for tests.
//
//   zel::test::TestMachine m;                 // version 20, boot C, fixed C and D,
//                                             // diskette drive A (3.5") holding an empty diskette
//   m.write('D', "DIR/File.txt", "bytes");    // host-side set-up (folders made as needed)
//   DosOpen("D:\\dir\\FILE.TXT", ...);         // the code under test uses the real API
//   EXPECT_EQ(m.read('D', "DIR/File.txt"), "bytes");
//
// Another shape:
//
//   zel::test::MachineLayout layout;
//   layout.fixed = {{'C'}, {'D', 3000000}};     // D holds 3000000 bytes in all
//   layout.diskettes = {{'A', 525, false}};     // a 5.25" drive A, empty
//   layout.boot = 'C'; layout.version = 10; layout.decimal = ',';
//   layout.heap = 40;                           // [system] heap: WinCreateHeap's size (0: it fails)
//   zel::test::TestMachine m(layout);
//
// The constructor creates the folder (MACHINE/drives/X for fixed drives,
// MACHINE/disks/X for the diskette in drive X), writes machine.ini with
// saveMachine, copies the system message file to the boot drive's
// \ZEL\SYSTEM\ZEL001.MSG (layout.messageFile), gives the boot drive an empty
// CONFIG.SYS, attaches the machine to the test process, forgets the current
// disk and directories an earlier machine left set, turns hard errors back
// on (DosError), and sets ZEL_MACHINE and ZEL_TRANSCRIPT (a transcript
// file in the machine folder) so that child processes find the machine, and
// ZEL_COMMAND_PROCESSOR (the build's bin/cmd) so that DosExecPgm runs
// command files (.CMD) although the boot drive has no \ZEL\CMD.EXE.
// The destructor detaches the machine, restores the variables and removes
// the folder (read-only files and folders included).
//
// Host paths given to the helpers are relative to the drive's root and may
// use '/' or '\' as separators; they are taken in the exact letter case
// given (they are the host's names, not ZEL paths).
#ifndef TESTS_SUPPORT_TEST_MACHINE_H
#define TESTS_SUPPORT_TEST_MACHINE_H

#include "control/machine.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zel::test {

struct FixedDrive {
    FixedDrive(char letter = 'C', uint64_t capacity = 0, std::string label = "")
        : letter(letter), capacity(capacity), label(std::move(label)) {}
    char letter;
    uint64_t capacity;  // 0: no capacity (the host's free space counts)
    std::string label;  // volume label ("" = none)
};

struct DisketteDrive {
    DisketteDrive(char letter = 'A', int size = 35, bool inserted = true, std::string label = "")
        : letter(letter), size(size), inserted(inserted), label(std::move(label)) {}
    char letter;
    int size;           // 35 (1.44 MB, 18 sectors) or 525 (1.2 MB, 15 sectors)
    bool inserted;      // a diskette (MACHINE/disks/X) is in the drive
    std::string label;  // its volume label
};

struct MachineLayout {
    int version = 20;
    int minor = 0;
    char boot = 'C';
    char decimal = '.';
    int heap = DEFAULT_HEAP;  // [system] heap (machine.h): bytes of a window-system heap
    std::vector<FixedDrive> fixed{{'C'}, {'D'}};
    std::vector<DisketteDrive> diskettes{{'A'}};
    bool messageFile = true;
};

class TestMachine {
public:
    explicit TestMachine(const MachineLayout& layout = {});
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::string& folder() const { return folder_; }
    // Host folder of drive X's root as the machine has it now ("" when the
    // drive is absent or empty).
    std::string root(char drive) const;
    // root(drive) + "/" + relative.
    std::string host(char drive, const std::string& relative) const;

    void write(char drive, const std::string& relative, const std::string& bytes, mode_t mode = 0644) const;
    void mkdir(char drive, const std::string& relative) const;
    std::optional<std::string> read(char drive, const std::string& relative) const;
    bool exists(char drive, const std::string& relative) const;

    // A diskette folder MACHINE/disks/NAME carrying `label`; returns its path.
    std::string newDiskette(const std::string& name, const std::string& label) const;
    // Puts a diskette folder into diskette drive X, or empties it; the
    // machine file is saved, and the running process sees the change.
    void insert(char drive, const std::string& disketteFolder);
    void eject(char drive);

    // The configuration as written; change it and call save().
    MachineConfig& config() { return config_; }
    void save();

    std::string transcriptPath() const { return folder_ + "/transcript.txt"; }
    // The transcript's lines so far.
    std::vector<std::string> transcript() const;
    void clearTranscript() const;

private:
    std::string folder_;
    MachineConfig config_;
    std::optional<std::string> oldMachineEnv_, oldTranscriptEnv_, oldProcessorEnv_;
};

// The folder of the source tree's media/ (message file source and the like).
std::string mediaFolder();

}  // namespace zel::test

#endif
