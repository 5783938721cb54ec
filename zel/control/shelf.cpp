/*
 * Pairs each shelved path with its label, then sorts the pairs by comparing the label strings
 * alone. Labels are read once per disk before sorting, and again on each call to ordered. A folder
 * whose label file won't open gets an empty label, not an error.
 */
#include "control/shelf.h"

#include "control/diskette_image.h"

#include <algorithm>
#include <cstdio>

namespace zel::shelf {

std::string labelOf(const MachineConfig& m, const std::string& disk) {
    if (disk.empty()) return "";
    if (diskimage::isImage(disk)) {
        std::string error;
        auto image = diskimage::mount(disk, diskimage::cacheFolderOf(m.folder), error);
        return image ? image->volume.label : "";
    }
    // The label file's first line.
    std::string l;
    if (FILE* in = std::fopen((disk + "/" + LABEL_FILE).c_str(), "re")) {
        // c is an int so that a 0xFF byte stays distinct from EOF.
        for (int c; (c = std::getc(in)) != EOF && c != '\n';) l += static_cast<char>(c);
        std::fclose(in);
    }
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    return l;
}

bool labelBefore(const std::string& a, const std::string& b) {
    // Two empty labels give false both ways, the tie a sort needs.
    if (a.empty() || b.empty()) return !a.empty() && b.empty();
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            // Leading zeros count for nothing; then the longer run is the larger.
            size_t iz = i, jz = j;
            while (iz + 1 < ie && a[iz] == '0') ++iz;
            while (jz + 1 < je && b[jz] == '0') ++jz;
            // At least one digit remains, so "00" compares as "0". Comparing length, then text,
            // cannot overflow: "9" precedes "10" because 1 < 2.
            std::string_view na(a.data() + iz, ie - iz), nb(b.data() + jz, je - jz);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // Compares what is left, since zeros can set i and j apart: "A 01" and "A 1" both leave 0 and
    // tie.
    return a.size() - i < b.size() - j;
}

std::vector<Disk> ordered(const MachineConfig& m) {
    std::vector<Disk> out;
    for (const std::string& d : m.shelf) out.push_back({d, labelOf(m, d)});
    std::stable_sort(out.begin(), out.end(),
                     [](const Disk& x, const Disk& y) { return labelBefore(x.label, y.label); });
    return out;
}

}  // namespace zel::shelf
