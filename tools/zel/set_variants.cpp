/*
 * Rewrites a description in place: both settings are range-checked, the generated sizes
 * multiplied, and the extra files appended last so that they are not scaled. It has to run before
 * gatherTrees, since appending can move the entries a gathered list points to.
 */
#include "set_variants.h"

#include <cstdio>

namespace zeltool {
namespace {

constexpr uint64_t SMALLEST_EXTRA = 200;
constexpr uint64_t LARGEST_EXTRA = 4096;

// The kinds of the small files, in turn, with the extension each is named by.
struct ExtraKind {
    const char* kind;
    const char* extension;
};
constexpr ExtraKind EXTRA_KINDS[] = {{"text", "TXT"}, {"header", "H"}, {"data", "DAT"}};

// A fixed mix of the file's number: its seed and its size.
uint32_t mix(uint32_t n) {
    n ^= n >> 16;
    n *= 0x7FEB352Du;
    n ^= n >> 15;
    n *= 0x846CA68Bu;
    n ^= n >> 16;
    return n;
}

}  // namespace

bool applyVariant(SetDescription& d, const SetVariant& v, std::string& error) {
    if (v.scale < 1 || v.scale > MAX_SCALE) {
        error = "--scale must be 1 to " + std::to_string(MAX_SCALE);
        return false;
    }
    if (v.extraFiles > MAX_EXTRA_FILES) {
        error = "--extra-files must be 0 to " + std::to_string(MAX_EXTRA_FILES);
        return false;
    }
    for (GeneratedFile& g : d.generated) g.size *= v.scale;
    if (v.extraFiles > 0 && d.trees.empty()) {
        error = "extra files need a tree to go into";
        return false;
    }
    for (unsigned i = 0; i < v.extraFiles; ++i) {
        const ExtraKind& k = EXTRA_KINDS[i % (sizeof EXTRA_KINDS / sizeof EXTRA_KINDS[0])];
        char name[24];
        std::snprintf(name, sizeof name, "ZX%06u.%s", i, k.extension);
        GeneratedFile g;
        g.path = d.trees[i % d.trees.size()] + "\\" + name;
        g.kind = k.kind;
        // Numbered from 1 because mix(0) is 0. Each step of mix can be undone, so different
        // numbers give different seeds.
        g.seed = mix(i + 1);
        // The remainder runs from 0 to 3896, so sizes run from 200 to 4096 with both ends
        // included.
        g.size = SMALLEST_EXTRA + mix(g.seed) % (LARGEST_EXTRA - SMALLEST_EXTRA + 1);
        d.generated.push_back(g);
    }
    return true;
}

}  // namespace zeltool
