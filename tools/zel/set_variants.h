// Larger variants of a diskette set, for measuring the installation on more
// data or on many files (`zel disks --scale N --extra-files K`):
//
// - scale N makes every generated file N times as large (the same kind from
//   the same seed, so it packs as the smaller one does). The media folder's
//   own files stay as they are.
// - extra files K adds K small generated files (200 bytes to 4 KB of text,
//   headers and data) spread over the trees' top folders in turn, named
//   ZX000000.TXT, ZX000001.H ... so that no two share a name anywhere on the
//   set (the installer merges some trees into one target folder).
//
// Both are plain computation from the description, so a variant is the same
// set every time it is built. Its diskettes are planned as any set's: more
// files make more diskettes, and a scaled file that no longer fits on a
// diskette is refused as any such file is.
#ifndef ZEL_TOOLS_ZEL_SET_VARIANTS_H
#define ZEL_TOOLS_ZEL_SET_VARIANTS_H

#include "set_description.h"

#include <string>

namespace zeltool {

inline constexpr unsigned MAX_SCALE = 64;
inline constexpr unsigned MAX_EXTRA_FILES = 999999;  // six digits in the names

struct SetVariant {
    unsigned scale = 1;
    unsigned extraFiles = 0;
};

// Changes the description into the variant's; false with error for a scale
// or a count out of range.
bool applyVariant(SetDescription& d, const SetVariant& v, std::string& error);

}  // namespace zeltool

#endif
