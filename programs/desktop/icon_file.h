// The toolkit's icon files (the ICONFILE of a desktop object): one or more
// pictures, each
//
//   "ZI"  width (2 bytes, little-endian)  height (2 bytes)  bits (2 bytes: 4)
//   width * height / 2 bytes: 4-bit colour indexes, two pixels a byte (the
//                             left one in the high half), rows from the top
//   width * height / 8 bytes: the mask, one bit a pixel (the left one in the
//                             high bit); a set bit leaves the background
//
// in the 16 colours of the system's palette. The first complete picture
// is the icon.
#ifndef ZEL_PROGRAMS_DESKTOP_ICON_FILE_H
#define ZEL_PROGRAMS_DESKTOP_ICON_FILE_H

#include <zel/zel.h>

#include <string>
#include <vector>

namespace deskshell {

struct IconPicture {
    LONG cx = 0, cy = 0;
    std::vector<ULONG> pixels;  // 0xAARRGGBB, rows from the top
};

// The picture of an icon file's bytes; false when they hold none.
bool decodeIcon(const std::string& bytes, IconPicture& out);

// The icon of the file at a ZEL path; false when it cannot be read or holds
// no picture.
bool readIconFile(const std::string& zelPath, IconPicture& out);

}  // namespace deskshell

#endif
