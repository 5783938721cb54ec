// The description of a diskette set: MEDIA/diskette-set, one line each.
//
//   tree PATH                a folder of MEDIA (a short upper-case ZEL path)
//                            that goes onto the set with everything below it;
//                            trees are spread in the order of their lines
//   first PATH               a file below a tree for diskette 1, before the
//                            trees are spread
//   root FILE                a file of MEDIA for the root of diskette 1
//   program NAME FILE [optional]    a program of the build's bin/ folder for
//                            the root of diskette 1, named NAME there
//   buildfile NAME FILE [optional]  a file of the build folder (FILE relative
//                            to it) for the root of diskette 1
//   built PATH FILE          a file of the build folder (FILE relative to
//                            it) that goes onto the set at PATH, below a
//                            tree, packed like the media's files: the
//                            toolkit's sample programs, built from their
//                            sources
//   generate PATH SIZE KIND SEED    a file below a tree made when the set is
//                            built (generated_content.h): SIZE bytes (at most
//                            64 MB) of KIND from the hexadecimal 32-bit SEED
//
// "#" starts a comment; blank lines are skipped. Every name is a short name.
// (The description's own header says the same for its readers.)
#ifndef ZEL_TOOLS_ZEL_SET_DESCRIPTION_H
#define ZEL_TOOLS_ZEL_SET_DESCRIPTION_H

#include "generated_content.h"

#include <string>
#include <vector>

namespace zeltool {

// The description's name in the media folder, which messages about it
// begin with.
inline constexpr const char* DESCRIPTION_FILE = "diskette-set";

// A file of the build for the root of diskette 1.
struct BuildFile {
    std::string name;    // on the diskette
    std::string source;  // host path
    bool optional = false;
    bool isProgram = true;  // programs keep their run bit and are stripped
};

// A file of the build that goes into a tree.
struct BuiltFile {
    std::string path;    // ZEL path on the set
    std::string source;  // host path
    int line = 0;        // its line in the description, for messages
};

struct SetDescription {
    std::vector<std::string> trees;
    std::vector<std::string> first;  // upper-cased
    std::vector<std::string> rootFiles;
    std::vector<BuildFile> buildFiles;  // the program and buildfile lines, in their order
    std::vector<GeneratedFile> generated;
    std::vector<BuiltFile> built;
};

// Reads MEDIA/diskette-set; program files are taken from `programs`,
// build files from `buildDir`. false with error = "FILE:LINE: why" (line 0
// for what the whole file lacks).
bool readDescription(const std::string& media, const std::string& buildDir, const std::string& programs,
                     SetDescription& d, std::string& error);

}  // namespace zeltool

#endif
