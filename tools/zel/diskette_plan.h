// The diskette plan: which diskette of a set each file goes onto.
//
// A diskette's room is counted as its file system lays it out: each file
// takes whole allocation units, a subdirectory the units its 32-byte
// entries (with "." and "..") need, and the root directory has a fixed
// number of entries, one of them the volume label. Room is what the data
// area holds (roomOf takes it from the diskette table).
//
// How the files are spread: first diskette 1's root files and the "first"
// files, then the trees in their order, each folder's own files (by name)
// before its subfolders (by name). A folder's files stay together on one
// diskette when they fit in what is left; when they do not, they go onto a
// new diskette if they fit there and the current one is at least three
// quarters full, and otherwise the folder is split file by file over as
// many diskettes as it needs. A folder may thus appear on several diskettes
// with part of its files each; the installer's walk over every diskette
// finds each part.
#ifndef ZEL_TOOLS_ZEL_DISKETTE_PLAN_H
#define ZEL_TOOLS_ZEL_DISKETTE_PLAN_H

#include "control/geometry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zeltool {

// "ZEL TLKT 99" is the longest label a set's diskette can have.
inline constexpr int MAX_DISKETTES = 99;

// What one diskette holds.
struct Room {
    std::string name;    // in messages: "does not fit on a 1.44M diskette"
    uint64_t unitBytes;  // bytes of an allocation unit
    uint64_t units;      // allocation units of the data area
    int rootEntries;     // entries of the root directory
};
Room roomOf(const zel::geometry::Diskette& g);

// What the plan spreads.
struct SetLayout {
    struct File {
        std::string path;  // ZEL path below a tree (as the set writes it) or, for a root file, its name
        uint64_t bytes;    // what it takes on the diskette (packed, for a tree's file)
    };
    std::vector<File> root;          // for the root of diskette 1, in this order
    std::vector<File> files;         // every file below the trees
    std::vector<std::string> trees;  // in the order they are spread
    std::vector<std::string> first;  // upper-cased paths of files for diskette 1
};

// How planSet's message begins when diskette 1's root files alone do not fit.
inline constexpr const char* ROOT_FILES_DO_NOT_FIT = "the programs and root files alone do not fit";

// Marks a root file in PlannedDiskette::files.
inline constexpr size_t ROOT_FILE = SIZE_MAX;

// One diskette of a plan: its entries per folder and the units of its files.
class PlannedDiskette {
public:
    explicit PlannedDiskette(uint64_t unitBytes);
    // Adds a file at a ZEL path (its folders created as needed); index into
    // SetLayout::files, or ROOT_FILE.
    void add(const std::string& path, uint64_t bytes, size_t index);
    // Units the data area holds: the files and the subdirectories.
    uint64_t usage() const;
    // More entries in the root directory than it has.
    bool rootFull(int rootEntries) const;
    // What it holds, in the order the plan put them there.
    const std::vector<size_t>& files() const { return files_; }

private:
    uint64_t unitBytes_;
    std::map<std::string, int> entries_;  // folder ("" = root) -> entries in it
    uint64_t fileUnits_ = 0;
    std::vector<size_t> files_;
};

struct Plan {
    std::vector<PlannedDiskette> diskettes;
};

// Spreads the layout over diskettes of the given room. false with error
// when a file does not fit on any diskette, diskette 1's root files alone do
// not fit, a "first" file is not in the layout, or more than MAX_DISKETTES
// diskettes would be needed.
bool planSet(const SetLayout& layout, const Room& room, Plan& plan, std::string& error);

}  // namespace zeltool

#endif
