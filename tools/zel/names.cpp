/*
 * Judges and rewrites ZEL paths purely as text, without looking at a disk. shortPath cuts a path
 * at its backslashes and passes each piece to shortName, so one bad name spoils the whole path.
 * The other functions check nothing and work on whatever text they are given.
 */
#include "names.h"

#include <algorithm>
#include <cstring>

namespace zeltool {
namespace {

// A short name: up to 8 characters, a dot and up to 3 more.
constexpr size_t BASE_LENGTH = 8;
constexpr size_t EXTENSION_LENGTH = 3;

}  // namespace

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool shortName(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > BASE_LENGTH || ext.size() > EXTENSION_LENGTH) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    for (char c : base + ext) {
        unsigned char u = static_cast<unsigned char>(c);
        // Also catches a second dot: "A.B.C" splits into "A" and "B.C", short enough, but the dot
        // is in the list.
        if (u <= ' ' || u >= 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", c)) return false;
    }
    return true;
}

bool shortPath(const std::string& path) {
    if (path.empty()) return false;
    size_t at = 0;
    while (true) {
        size_t slash = path.find('\\', at);
        // A leading, doubled or trailing backslash gives an empty piece, which shortName refuses.
        if (!shortName(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at))) return false;
        if (slash == std::string::npos) return true;
        at = slash + 1;
    }
}

std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool isBelow(const std::string& path, const std::string& folder) {
    // The added backslash keeps "CD\A" from counting as inside "C"; a folder is not below itself
    // either.
    return path.compare(0, folder.size() + 1, folder + "\\") == 0;
}

std::string hostPart(const std::string& zelPath) {
    std::string p = zelPath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

}  // namespace zeltool
