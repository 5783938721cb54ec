// The machine: one ZEL computer described by a folder on the host.
//
//   MACHINE/machine.ini     the description (INI; see below)
//   MACHINE/drives/X/       the host folder of fixed drive X (by default)
//
// machine.ini:
//
//   [system]
//   version = 20            major version (20 or 10)
//   minor = 0
//   boot = C                boot drive letter
//   decimal = .             the country's decimal separator (one character;
//                           any value may stand in double quotes: ";")
//   screen = 640x480
//   heap = 65535            bytes of a window-system heap of the older
//                           generation (older.h): the size WinCreateHeap
//                           gives when asked for none, and the most it gives
//                           when asked; 0 to 65535. A heap's first 16 bytes
//                           are its header, so 0 (or anything below 16)
//                           makes every WinCreateHeap fail, and a small
//                           heap such as 40 holds a few allocations only
//
//   [drive C]
//   kind = fixed            fixed | diskette
//   folder = drives/C       host folder, relative to the machine folder or absolute
//   capacity = 3000000      optional: total bytes; the drive then reports
//                           capacity - used as free space and really fills up
//
//   [drive A]
//   kind = diskette
//   size = 35               35 (3.5-inch 1.44 MB, 18 sectors per track) or
//                           525 (5.25-inch 1.2 MB, 15 sectors per track)
//   diskette = /x/DISK1     the folder of the diskette in the drive, or its
//                           image file (/x/DISK1.img); empty or absent: the
//                           drive is empty (not ready)
//
//   [shelf]                 diskettes the machine knows of (for the changer),
//                           folders or image files
//   disk = /x/DISK1
//   disk = /x/DISK2
//
// A diskette (or any drive folder) carries its volume label in a file
// LABEL_FILE at its root; that file is invisible to ZEL programs.
#ifndef ZEL_CONTROL_MACHINE_H
#define ZEL_CONTROL_MACHINE_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel {

inline constexpr const char* LABEL_FILE = ".zel-label";
inline constexpr const char* MACHINE_FILE = "machine.ini";

inline constexpr int DEFAULT_HEAP = 65535;
// The size of a diskette drive configured without one: DriveConfig's default,
// and geometry.cpp checks it is the diskette table's default row.
inline constexpr int DEFAULT_DISKETTE_SIZE = 35;
inline constexpr int MAX_HEAP = 65535;

enum class DriveKind { None, Fixed, Diskette };

struct DriveConfig {
    DriveKind kind = DriveKind::None;
    std::string folder;     // fixed drive: host folder (absolute once loaded)
    uint64_t capacity = 0;  // 0: no capacity, the host's free space counts
    int disketteSize = DEFAULT_DISKETTE_SIZE;  // 35 or 525
    std::string diskette;   // diskette drive: folder of the inserted diskette ("" = empty)
};

struct MachineConfig {
    std::string folder;  // absolute host path of the machine folder
    int version = 20;
    int minor = 0;
    char boot = 'C';
    char decimal = '.';
    int screenWidth = 640;
    int screenHeight = 480;
    int heap = DEFAULT_HEAP;  // [system] heap: bytes of a window-system heap
    std::array<DriveConfig, 26> drives{};  // index 0 = A
    std::vector<std::string> shelf;
};

// Reads MACHINE/machine.ini. On failure returns nullopt and sets error to a
// message that names the file and the line ("/m/machine.ini:7: ...").
std::optional<MachineConfig> loadMachine(const std::string& folder, std::string& error);

// Writes MACHINE/machine.ini (atomically: a temporary file renamed over it;
// the temporary file is removed when the save fails). Without an fsync: a
// power loss may lose the last saves, but leaves no empty or partial file
// (machine.cpp says why).
bool saveMachine(const MachineConfig& config, std::string& error);

// The machine of this process: loaded by the runtime at start from the
// folder in ZEL_MACHINE_ENV. Reloaded when machine.ini changes on disk (a
// diskette change by `zel insert` or the robot reaches running programs).
inline constexpr const char* ZEL_MACHINE_ENV = "ZEL_MACHINE";
bool attachMachine(const std::string& folder, std::string& error);
// Leaves the process without a machine (tests end with it).
void detachMachine();
bool machineAttached();
// A snapshot of the current configuration, reloaded first when machine.ini
// has changed (its inode, size or times differ); a file that fails to load
// leaves the last good configuration in force. Without an attached machine:
// a configuration without drives.
MachineConfig currentMachine();

// Host folder that is the root of drive index d (0 = A) now, or "" when the
// drive is absent or an empty diskette drive. A diskette may be an image
// file (control/diskette_image.h): its root is then the folder it is
// unpacked in, or "" when the image is damaged.
std::string driveRoot(const MachineConfig& m, int d);

}  // namespace zel

#endif
