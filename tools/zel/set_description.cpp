/*
 * Turns the line-based description in a media folder into lists of trees, files and sizes for the
 * caller. Each line is stripped of its comment, split into words and matched by its first word and
 * word count, then checked and appended to the matching list. The first mistake ends the reading
 * with a message naming file and line. Sources are only put together as paths here, not looked up.
 */
#include "set_description.h"

#include "names.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zeltool {
namespace {

// The largest file a generate line may ask for.
constexpr unsigned long long MAX_GENERATED_BYTES = 64ull << 20;

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

// Entries are appended to d as lines are accepted, so after a false return it may hold those from
// before the mistake.
bool readDescription(const std::string& media, const std::string& buildDir, const std::string& programs,
                     SetDescription& d, std::string& error) {
    std::string file = media + "/" + DESCRIPTION_FILE;
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read (a media folder describes its set in " + DESCRIPTION_FILE + ")";
        return false;
    }
    std::string line;
    int number = 0;
    // Always returns false, so a check can report and leave in one statement. It sees the current
    // number because it captures by reference.
    auto bad = [&](const std::string& why) {
        error = file + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A # starts a comment even inside a word: "tree A#B" is read as "tree A".
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        const std::string& key = w[0];
        // The word count is part of the match, so a known key with a missing or extra word ends in
        // "not understood" below.
        if (key == "tree" && w.size() == 2) {
            if (!shortPath(w[1]) || upper(w[1]) != w[1]) return bad("not a short upper-case path: " + w[1]);
            d.trees.push_back(w[1]);
        } else if (key == "first" && w.size() == 2) {
            if (!shortPath(w[1])) return bad("not a short path: " + w[1]);
            // Letter case is treated differently by key: tree insists on upper case, first
            // converts to it, and root keeps what was written.
            d.first.push_back(upper(w[1]));
        } else if (key == "root" && w.size() == 2) {
            if (!shortName(w[1])) return bad("not a short name: " + w[1]);
            d.rootFiles.push_back(w[1]);
        } else if ((key == "program" || key == "buildfile") &&
                   (w.size() == 3 || (w.size() == 4 && w[3] == "optional"))) {
            if (!shortName(w[1])) return bad("not a short name: " + w[1]);
            BuildFile f;
            f.name = w[1];
            f.isProgram = key == "program";
            f.source = f.isProgram ? programs + "/" + w[2] : buildDir + "/" + w[2];
            // Four words can get here only when the last one is "optional", so the count is
            // enough.
            f.optional = w.size() == 4;
            d.buildFiles.push_back(f);
        } else if (key == "built" && w.size() == 3) {
            if (!shortPath(w[1])) return bad("not a short path: " + w[1]);
            d.built.push_back(BuiltFile{w[1], buildDir + "/" + w[2], number});
        } else if (key == "generate" && w.size() == 5) {
            GeneratedFile g;
            g.path = w[1];
            g.kind = w[3];
            g.line = number;
            char* end = nullptr;
            unsigned long long size = std::strtoull(w[2].c_str(), &end, 10);
            // Anything after the digits is refused, so "64K" fails. 67108864 is the largest size
            // accepted; a number too big for the type comes back as its maximum and fails the same
            // limit.
            if (w[2].empty() || *end || size > MAX_GENERATED_BYTES)
                return bad("not a size (at most 64 MB): " + w[2]);
            g.size = size;
            unsigned long seed = std::strtoul(w[4].c_str(), &end, 16);
            // Eight hexadecimal digits reach at most FFFFFFFF, so the length limit is what makes
            // the cast below lossless.
            if (w[4].empty() || *end || w[4].size() > 8) return bad("not a 32-bit hexadecimal seed: " + w[4]);
            g.seed = static_cast<uint32_t>(seed);
            if (!shortPath(g.path)) return bad("not a short path: " + g.path);
            if (!knownKind(g.kind)) return bad("unknown kind: " + g.kind);
            d.generated.push_back(g);
        } else {
            return bad("not understood: " + line);
        }
    }
    if (d.trees.empty()) {
        number = 0;
        return bad("no tree lines: the set would hold no files");
    }
    return true;
}

}  // namespace zeltool
