// The diskette table's lookups, and the checks that keep its rows whole.
#include "control/geometry.h"

#include "control/machine.h"

namespace zel::geometry {
namespace {

constexpr bool tracksTellSizesApart() {
    for (const Diskette& a : DISKETTES)
        for (const Diskette& b : DISKETTES)
            if (&a != &b && a.sectorsPerTrack == b.sectorsPerTrack) return false;
    return true;
}
static_assert(tracksTellSizesApart(), "two diskette sizes with the same sectors per track");

// Each cluster of the data area (and the two reserved ones) takes a 12-bit
// entry of the allocation table; the table's sectors must hold them all.
constexpr bool fatsHoldEveryCluster() {
    for (const Diskette& g : DISKETTES) {
        uint32_t clusters = g.dataSectors() / g.sectorsPerCluster + 2;
        if ((clusters * 3 + 1) / 2 > uint32_t{g.sectorsPerFat} * g.bytesPerSector) return false;
    }
    return true;
}
static_assert(fatsHoldEveryCluster(), "a diskette's allocation table is too small for its clusters");

// The parameter block counts a diskette's sectors in 16 bits.
constexpr bool sectorsFitTheParameterBlock() {
    for (const Diskette& g : DISKETTES)
        if (g.sectors() > 0xFFFF) return false;
    return true;
}
static_assert(sectorsFitTheParameterBlock(), "a diskette with more sectors than the parameter block counts");

// A drive configured without a size has the default row's. (The check reads
// the named default rather than DriveConfig{}: that holds std::strings, which
// not every compiler and library pair builds in a constant expression.)
static_assert(DEFAULT_DISKETTE_SIZE == DEFAULT_DISKETTE.size, "the drives' default size is not the table's");

}  // namespace

const Diskette* findSize(std::string_view name) {
    for (const Diskette& g : DISKETTES)
        if (name == std::to_string(g.size)) return &g;
    return nullptr;
}

const Diskette* findFormat(std::string_view name) {
    for (const Diskette& g : DISKETTES)
        if (name == g.format) return &g;
    return nullptr;
}

const Diskette& ofSize(int size) {
    for (const Diskette& g : DISKETTES)
        if (g.size == size) return g;
    return DEFAULT_DISKETTE;
}

std::string listed(const std::vector<std::string>& items, std::string_view last, std::string_view between) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? last : between;
        out += items[i];
    }
    return out;
}

}  // namespace zel::geometry
