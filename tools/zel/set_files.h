// The files of a diskette set: gathered from the media folder and the
// description's generate lines, then packed.
#ifndef ZEL_TOOLS_ZEL_SET_FILES_H
#define ZEL_TOOLS_ZEL_SET_FILES_H

#include "set_description.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeltool {

struct SetFile {
    std::string path;                          // ZEL path on the set, e.g. C\SAMPLES\HELLO\HELLO.C
    std::string source;                        // host file, or "" for a generated one
    const GeneratedFile* generated = nullptr;  // into the description, which outlives the list
    std::string packed;                        // the packed bytes
    uint64_t originalSize = 0;
};

// Every file of the trees: the media folder's (short names only, hidden
// names left out), the built ones, then the generated ones. Refuses a tree listed twice or
// inside another, a name on the set twice (without regard to case), a
// generated or built file below no tree, a built file that is not there
// (the build has not made it) and a tree that holds nothing. The order is
// not the set's; the plan sorts them.
bool gatherTrees(const std::string& media, const SetDescription& d, std::vector<SetFile>& files,
                 std::string& error);

// The original bytes of a set file.
bool contentOf(const SetFile& f, std::string& out, std::string& error);

// Packs every file at a zstd level, on up to 8 threads; on failure error
// names the first file that failed.
bool packAll(std::vector<SetFile>& files, int level, std::string& error);

}  // namespace zeltool

#endif
