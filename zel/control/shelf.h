// The machine's shelf: the diskettes it knows of, folders or image files,
// in the order the diskette changer offers them.
//
// The order is by volume label, with the runs of digits in labels compared
// as numbers, so that a set's "ZEL TLKT 10" comes after "ZEL TLKT 9" and
// the n-th diskette of a set numbered from 1 is the n-th on the shelf
// (Ctrl+Shift+n inserts it). Diskettes without a label come last; equal
// labels keep the order they were put on the shelf in.
#ifndef ZEL_CONTROL_SHELF_H
#define ZEL_CONTROL_SHELF_H

#include "control/machine.h"

#include <string>
#include <vector>

namespace zel::shelf {

// The volume label of a diskette: a folder's label file, an image's label;
// "" for none (or an image that cannot be read).
std::string labelOf(const MachineConfig& m, const std::string& disk);

// a's label sorts before b's (digits as numbers, "" last).
bool labelBefore(const std::string& a, const std::string& b);

struct Disk {
    std::string path;
    std::string label;
};
// The machine's shelf with each diskette's label, in the shelf's order.
std::vector<Disk> ordered(const MachineConfig& m);

}  // namespace zel::shelf

#endif
