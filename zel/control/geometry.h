// Diskette geometries: the one table of the diskettes a machine's drives
// take and `zel disks` builds sets for.
//
// Each row is one diskette size. Its names: `size` is how machine.ini
// ("size = 35") and `zel new --diskette A=35` name it, `format` how
// `zel disks --format` does, `inches` and `capacity` how messages and help
// describe it ("3.5-inch 1.44 MB"). The rest is its file system as the
// system formats it, which is what DosDevIOCtl's DSK_GETDEVICEPARAMS
// reports in the BIOS parameter block (drives.cpp copies the row) and what
// the space on a diskette follows from:
//
//   sectors         = sectors per track x heads x cylinders
//   root sectors    = the sectors the root directory's 32-byte entries take
//   data sectors    = sectors - reserved - FATs x sectors per FAT - root sectors
//   capacity        = data sectors x bytes per sector
//
// The capacity is all a diskette drive holds (DosQueryFSInfo counts its
// free space against it) and what `zel disks` fills each diskette of a set
// up to. The first row is the default: a diskette drive given without a
// size, a set built without --format, and a size the table does not know
// (a configuration made in code) all take it.
//
// Programs tell the sizes apart by their sectors per track (the parameter
// block is all they see of a drive), so no two rows share that number.
#ifndef ZEL_CONTROL_GEOMETRY_H
#define ZEL_CONTROL_GEOMETRY_H

#include <zel/dos.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::geometry {

// One 32-byte entry of a directory.
inline constexpr uint32_t DIRECTORY_ENTRY_BYTES = 32;

struct Diskette {
    int size;              // machine.ini's name of the size: 35, 525
    const char* format;    // `zel disks --format`'s name: "1.44M"
    const char* inches;    // "3.5-inch"
    const char* capacity;  // "1.44 MB"
    USHORT bytesPerSector;
    USHORT sectorsPerTrack;
    USHORT heads;
    USHORT cylinders;
    USHORT reservedSectors;  // the boot sector
    BYTE fats;               // copies of the file allocation table
    USHORT sectorsPerFat;
    USHORT rootEntries;  // the volume label takes one of them
    BYTE sectorsPerCluster;
    BYTE media;       // the media descriptor byte
    BYTE deviceType;  // DEVTYPE_*

    constexpr uint32_t sectors() const { return uint32_t{sectorsPerTrack} * heads * cylinders; }
    constexpr uint32_t rootSectors() const {
        return (uint32_t{rootEntries} * DIRECTORY_ENTRY_BYTES + bytesPerSector - 1) / bytesPerSector;
    }
    constexpr uint32_t dataSectors() const {
        return sectors() - reservedSectors - uint32_t{fats} * sectorsPerFat - rootSectors();
    }
    constexpr uint64_t dataBytes() const { return uint64_t{dataSectors()} * bytesPerSector; }
};

// clang-format off
inline constexpr Diskette DISKETTES[] = {
    {.size = 35, .format = "1.44M", .inches = "3.5-inch", .capacity = "1.44 MB",
     .bytesPerSector = 512, .sectorsPerTrack = 18, .heads = 2, .cylinders = 80,
     .reservedSectors = 1, .fats = 2, .sectorsPerFat = 9, .rootEntries = 224, .sectorsPerCluster = 1,
     .media = 0xF0, .deviceType = DEVTYPE_35_144},
    {.size = 525, .format = "1.2M", .inches = "5.25-inch", .capacity = "1.2 MB",
     .bytesPerSector = 512, .sectorsPerTrack = 15, .heads = 2, .cylinders = 80,
     .reservedSectors = 1, .fats = 2, .sectorsPerFat = 7, .rootEntries = 224, .sectorsPerCluster = 1,
     .media = 0xF9, .deviceType = DEVTYPE_96TPI},
};
// clang-format on

inline constexpr const Diskette& DEFAULT_DISKETTE = DISKETTES[0];

// The row machine.ini's size name picks ("35", exactly), or null.
const Diskette* findSize(std::string_view name);
// The row of a `zel disks --format` name ("1.44M", exactly), or null.
const Diskette* findFormat(std::string_view name);
// The row of a drive's size; the default row for a size not in the table.
const Diskette& ofSize(int size);

// Texts as one, for messages and help: `between` between them and `last`
// before the last one (listed({"35", "525"}) is "35 or 525").
std::string listed(const std::vector<std::string>& items, std::string_view last = " or ",
                   std::string_view between = ", ");
// item(row) for each row, in the table's order.
template <class Item>
std::vector<std::string> eachRow(Item item) {
    std::vector<std::string> out;
    for (const Diskette& row : DISKETTES) out.push_back(item(row));
    return out;
}

}  // namespace zel::geometry

#endif
