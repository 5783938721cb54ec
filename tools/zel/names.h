// ZEL names and paths as a diskette set holds them: "\" between names, short
// names only, letter case kept but never significant.
#ifndef ZEL_TOOLS_ZEL_NAMES_H
#define ZEL_TOOLS_ZEL_NAMES_H

#include <string>

namespace zeltool {

// The text with its ASCII letters upper-cased (ZEL names compare so).
std::string upper(std::string s);

// A short name: 1 to 8 characters, optionally a dot and 1 to 3 more; no
// blanks, wild cards or separators.
bool shortName(const std::string& name);
// A relative ZEL path of short names ("C\SAMPLES\HELLO.C").
bool shortPath(const std::string& path);

// The folder a ZEL path is in ("" for a name in the root).
std::string parentOf(const std::string& path);
// True when path lies inside folder ("C\SAMPLES\A.C" inside "C" and
// "C\SAMPLES"), compared as given: upper-case both to ignore case.
bool isBelow(const std::string& path, const std::string& folder);
// The ZEL path as a relative host path ("\" becomes "/").
std::string hostPart(const std::string& zelPath);

}  // namespace zeltool

#endif
