// The built files of the toolkit that a diskette set holds without the
// repository holding them: programs, libraries, books, help, icons, headers,
// made from a seed when the set is built (the "generate" lines of the set's
// description).
//
// The bytes are plain computation from the seed with a generator of our
// own, so they are the same on every host and with every standard library,
// and each kind looks to a packer as its real files would (machine code,
// strings, text wrapped at 72 columns with CR LF, 4-bit icons ...).
#ifndef ZEL_TOOLS_ZEL_GENERATED_CONTENT_H
#define ZEL_TOOLS_ZEL_GENERATED_CONTENT_H

#include <cstdint>
#include <string>

namespace zeltool {

struct GeneratedFile {
    std::string path;  // ZEL path on the set; a header's guard is made from its name
    uint64_t size = 0;
    std::string kind;  // one of the known kinds
    uint32_t seed = 0;
    int line = 0;  // its line in the set's description, for messages
};

// The kinds there are: text book help exe dll lib icon data header inc.
bool knownKind(const std::string& kind);

// Exactly g.size bytes of g.kind from g.seed.
std::string generateContent(const GeneratedFile& g);

}  // namespace zeltool

#endif
