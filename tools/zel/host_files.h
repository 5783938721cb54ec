// Host files and folders: whole-file reads and writes, and the walk over
// every file below a folder that `zel disks` gathers a tree with and
// `zel demo` checks an installation with.
#ifndef ZEL_TOOLS_ZEL_HOST_FILES_H
#define ZEL_TOOLS_ZEL_HOST_FILES_H

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zeltool {

// Whole file contents; nullopt when unreadable.
std::optional<std::string> readFile(const std::string& path);
// Writes (replaces) a whole file; false with error = "PATH: cannot be written".
bool writeFile(const std::string& path, const std::string& data, std::string& error);

// One entry of a walk that is not a folder.
struct FoundFile {
    std::filesystem::path host;  // its host path
    std::string relative;        // its path below the walked folder, "\" between names
    bool regular = false;        // a regular file (or a link to one)
};

// Calls visit for every entry below root that is not a folder (a link
// counts as what it leads to; links to folders are not walked into), in the
// order the host lists them, until visit returns false. Names that begin with a dot are not part
// of a tree (the volume label file, a folder's hidden state): they are left
// out, and such a folder is not walked into. Returns false when visit
// stopped the walk, or when root or a folder below it cannot be listed;
// error then reads "ROOT: cannot be listed: REASON".
bool walkFiles(const std::filesystem::path& root, const std::function<bool(const FoundFile&)>& visit,
               std::string& error);

}  // namespace zeltool

#endif
