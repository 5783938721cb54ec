// Folder trees on the host, asked with the C library's own calls. The
// control program's library keeps away from the C++ run-time's file system
// and stream classes: linked into the library, they bring the run-time's
// locale and stream code with them (about 1.5 MB), which every program
// start would map and relocate.
#ifndef ZEL_CONTROL_HOST_TREE_H
#define ZEL_CONTROL_HOST_TREE_H

#include <cstdint>
#include <string>

namespace zel::hosttree {

// The bytes of the regular files below root, links not followed (a link
// counts for nothing, and the walk never leaves through one), folders it
// may not read skipped; the file named skipTop directly in root is left out.
uint64_t regularBytes(const std::string& root, const std::string& skipTop);

// Makes path and every missing folder above it; true when path is a folder
// afterwards.
bool makeFolders(const std::string& path);

// Removes path and everything below it, links removed rather than followed;
// what cannot be removed stays.
void removeTree(const std::string& path);

// The whole of a file's contents; false when it cannot be read.
bool readFile(const std::string& path, std::string& out);

}  // namespace zel::hosttree

#endif
