// The diskette changer: the machine's diskette drives with the label of the
// diskette in each, the diskettes the machine knows of (its shelf, folders
// and image files, in the order of control/shelf.h: by label, numbers as
// numbers), and inserting and ejecting them, drawn as a strip beside the
// screen. Each drive shows the label and the name of the diskette it holds;
// the chosen drive, which the shelf inserts into, is framed twice with its
// letter in the title colour, and the shelf's heading names it.
//
// Keys (they never reach the program): Ctrl+Shift+1 ... Ctrl+Shift+9 insert
// the shelf's first ... ninth diskette into the chosen drive (diskette n of
// a set numbered from 1), Ctrl+Shift+0 ejects it, Ctrl+Shift+D chooses the
// next diskette drive.
#ifndef ZEL_DISPLAY_CHANGER_H
#define ZEL_DISPLAY_CHANGER_H

#include "graphics/canvas.h"

#include <string>
#include <vector>

namespace zel::display {

struct DriveSlot {
    char letter = 'A';
    std::string folder;  // "" when empty
    std::string label;   // the diskette's volume label
};

struct ShelfDisk {
    std::string folder;  // a folder or an image file
    std::string label;
};

struct Changer {
    std::vector<DriveSlot> drives;
    std::vector<ShelfDisk> shelf;
    bool operator==(const Changer&) const;
};
inline bool operator==(const DriveSlot& a, const DriveSlot& b) {
    return a.letter == b.letter && a.folder == b.folder && a.label == b.label;
}
inline bool operator==(const ShelfDisk& a, const ShelfDisk& b) { return a.folder == b.folder && a.label == b.label; }

// The machine's diskette drives and shelf (in the shelf's order) now.
Changer readChanger();

// Puts the diskette in folder into drive letter (folder "" ejects); false
// with a message when the machine cannot be changed.
bool changeDiskette(char letter, const std::string& folder, std::string& error);

// What a click on the strip does.
struct StripHit {
    gfx::Rect rect;
    enum Kind { SelectDrive, Eject, Insert } kind;
    size_t drive = 0;  // index into drives
    size_t disk = 0;   // index into shelf (Insert)
};

inline constexpr int STRIP_WIDTH = 180;

// Draws the strip into area; selected is the chosen drive. Returns where
// its buttons lie.
std::vector<StripHit> drawStrip(gfx::Canvas& c, const gfx::Rect& area, const Changer& ch, size_t selected);

}  // namespace zel::display

#endif
