// zel disks: builds the toolkit's diskette set from the media folder.
//
//   zel disks [--format 1.44M|1.2M] [--level N] [--programs DIR] [--unpacked DIR] MEDIA OUTDIR
//
// MEDIA/diskette-set describes the set (its own header explains the lines):
// the trees of MEDIA that go onto the set, the files made at build time
// ("generate" lines, so that the repository stays small), the read-me and
// the programs of the build for the root of diskette 1.
//
// What the set looks like:
// - OUTDIR/DISK1, DISK2, ...: one folder per diskette, labelled
//   "ZEL TLKT n". Diskette 1 holds, in its root, the programs (host
//   programs with their run bit, named NAME.EXE), the read-me, the help
//   library when the build has one, and DISK.NUM.
// - Every file below a tree is in the packed format (FERRIX.EXE unpacks
//   it); root files stay as they are, since the installer copies them
//   without the transfer utility.
// - DISK.NUM holds the number of diskettes of the set on 1.2 MB diskettes
//   (15 sectors per track), a blank, the number on 1.44 MB diskettes (18
//   sectors per track) and a blank: both plans are made whichever format
//   is written.
//
// Diskette capacity is counted as the file system of a high-capacity
// diskette lays it out: 512-byte sectors, each file taking whole sectors, a
// subdirectory taking the sectors its 32-byte entries (with "." and "..")
// need, and a root directory of 224 entries that also holds the volume
// label. The data area is 2847 sectors on a 1.44 MB diskette and 2371 on a
// 1.2 MB one (the boot sector, both FAT copies and the root directory take
// the rest). The host programs of diskette 1 count as PROGRAM_BYTES each.
//
// How the files are spread: first the description's "first" files onto
// diskette 1, then the trees in the order of the description,
// each folder's own files (by name) before its subfolders (by name). A
// folder's files stay together on one diskette when they fit in what is
// left; when they do not, they go onto a new diskette if they fit there and
// the current one is at least three quarters full, and otherwise the folder
// is split file by file over as many diskettes as it needs. A folder may
// thus appear on several diskettes with part of its files each; the
// installer's walk over every diskette finds each part.
#include "commands.h"

#include "packed_format.h"

#include <CLI/CLI.hpp>

#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

constexpr const char* CMD = "disks";
constexpr const char* SET_FILE = "diskette-set";
// Marks a folder as made by `zel disks`, so that a later run may replace it.
constexpr const char* SET_MARK = ".zel-disks";
constexpr const char* LABEL_PREFIX = "ZEL TLKT ";
constexpr int MAX_DISKETTES = 99;  // "ZEL TLKT 99" is the longest label there is
// The programs on diskette 1 are host programs standing in for the system's
// own; their host size depends on the build (debugging sections, sanitizer
// instrumentation: several megabytes) and says nothing about the set. Each
// is counted as this many bytes of diskette 1's room.
constexpr uint64_t PROGRAM_BYTES = 64 * 1024;

// ----- the diskette's file system -----

constexpr uint64_t SECTOR = 512;
constexpr uint64_t ENTRY = 32;
constexpr int ROOT_ENTRIES = 224;

struct Geometry {
    const char* name;
    uint64_t dataSectors;
};
constexpr Geometry GEOMETRY_144{"1.44M", 2847};  // 18 sectors per track
constexpr Geometry GEOMETRY_12{"1.2M", 2371};    // 15 sectors per track

uint64_t sectorsOf(uint64_t bytes) { return (bytes + SECTOR - 1) / SECTOR; }

// The parent folder of a ZEL path ("" for the root).
std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// One diskette being filled: its entries per folder and the sectors of its
// files. Usage is what the data area holds.
struct Diskette {
    std::map<std::string, int> entries;  // folder ("" = root) -> entries in it
    uint64_t fileSectors = 0;
    std::vector<size_t> files;           // indexes into the set's file list
    Diskette() { entries[""] = 1; }      // the volume label

    uint64_t usage() const {
        uint64_t s = fileSectors;
        for (const auto& [dir, n] : entries)
            if (!dir.empty()) s += sectorsOf(static_cast<uint64_t>(n + 2) * ENTRY);
        return s;
    }
    bool rootFull() const { return entries.at("") > ROOT_ENTRIES; }

    // Adds a file at a ZEL path (folders created as needed).
    void add(const std::string& path, uint64_t bytes, size_t index) {
        std::string dir = parentOf(path);
        // Every folder on the way that is not on the diskette yet takes an
        // entry in its parent.
        std::vector<std::string> missing;
        for (std::string d = dir; !d.empty() && !entries.count(d); d = parentOf(d)) missing.push_back(d);
        for (const std::string& d : missing) {
            entries[d] = 0;
            entries[parentOf(d)] += 1;
        }
        entries[dir] += 1;
        fileSectors += sectorsOf(bytes);
        files.push_back(index);
    }
};

// ----- the description -----

struct Program {
    std::string name;    // on the diskette
    std::string source;  // host path
    bool optional = false;
    bool isProgram = true;  // programs keep their run bit and are stripped
};

struct Generated {
    std::string path;
    uint64_t size = 0;
    std::string kind;
    uint32_t seed = 0;
    int line = 0;
};

struct SetDescription {
    std::vector<std::string> trees;
    std::vector<std::string> first;  // files put on diskette 1 before the trees are spread
    std::vector<std::string> rootFiles;
    std::vector<Program> programs;
    std::vector<Generated> generated;
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A short name: 1 to 8 characters, optionally a dot and 1 to 3 more; no
// blanks, wild cards or separators.
bool shortName(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    for (char c : base + ext) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7F || std::strchr("\"*+,./:;<=>?[\\]|", c)) return false;
    }
    return true;
}

bool shortPath(const std::string& path) {
    if (path.empty()) return false;
    size_t at = 0;
    while (true) {
        size_t slash = path.find('\\', at);
        if (!shortName(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at))) return false;
        if (slash == std::string::npos) return true;
        at = slash + 1;
    }
}

std::string hostPart(const std::string& zelPath) {
    std::string p = zelPath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

bool readDescription(const std::string& media, const std::string& buildDir, const std::string& programs,
                     SetDescription& d, std::string& error) {
    std::string file = media + "/" + SET_FILE;
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read (a media folder describes its set in " + SET_FILE + ")";
        return false;
    }
    std::string line;
    int number = 0;
    auto bad = [&](const std::string& why) {
        error = file + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        const std::string& key = w[0];
        if (key == "tree" && w.size() == 2) {
            if (!shortPath(w[1]) || upper(w[1]) != w[1]) return bad("not a short upper-case path: " + w[1]);
            d.trees.push_back(w[1]);
        } else if (key == "first" && w.size() == 2) {
            if (!shortPath(w[1])) return bad("not a short path: " + w[1]);
            d.first.push_back(upper(w[1]));
        } else if (key == "root" && w.size() == 2) {
            if (!shortName(w[1])) return bad("not a short name: " + w[1]);
            d.rootFiles.push_back(w[1]);
        } else if ((key == "program" || key == "buildfile") && (w.size() == 3 || (w.size() == 4 && w[3] == "optional"))) {
            if (!shortName(w[1])) return bad("not a short name: " + w[1]);
            Program p;
            p.name = w[1];
            p.isProgram = key == "program";
            p.source = p.isProgram ? programs + "/" + w[2] : buildDir + "/" + w[2];
            p.optional = w.size() == 4;
            d.programs.push_back(p);
        } else if (key == "generate" && w.size() == 5) {
            Generated g;
            g.path = w[1];
            g.kind = w[3];
            g.line = number;
            char* end = nullptr;
            unsigned long long size = std::strtoull(w[2].c_str(), &end, 10);
            if (w[2].empty() || *end || size > (64ull << 20)) return bad("not a size (at most 64 MB): " + w[2]);
            g.size = size;
            unsigned long seed = std::strtoul(w[4].c_str(), &end, 16);
            if (w[4].empty() || *end || w[4].size() > 8) return bad("not a 32-bit hexadecimal seed: " + w[4]);
            g.seed = static_cast<uint32_t>(seed);
            if (!shortPath(g.path)) return bad("not a short path: " + g.path);
            static const std::set<std::string> kinds = {"text", "book", "help", "exe",    "dll",
                                                        "lib",  "icon", "data", "header", "inc"};
            if (!kinds.count(g.kind)) return bad("unknown kind: " + g.kind);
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

// ----- generated content -----
//
// Plain computation from the seed with a generator of our own, so the bytes
// are the same on every host and with every standard library.

struct Random {
    uint64_t state;
    explicit Random(uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) << 17 | seed)) {}
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    template <size_t N>
    const char* pick(const char* const (&list)[N]) {
        return list[below(N)];
    }
};

const char* const WORDS[] = {
    "the",       "a",        "window",     "message",   "is",        "sent",       "to",        "its",
    "owner",     "when",     "user",       "selects",   "an",        "item",       "of",        "menu",
    "and",       "frame",    "control",    "returns",   "handle",    "value",      "parameter", "first",
    "second",    "call",     "function",   "thread",    "process",   "semaphore",  "file",      "directory",
    "drive",     "system",   "program",    "dialog",    "box",       "text",       "font",      "presentation",
    "space",     "object",   "class",      "desktop",   "help",      "panel",      "library",   "resource",
    "string",    "table",    "buffer",     "length",    "bytes",     "error",      "code",      "result",
    "this",      "that",     "with",       "for",       "from",      "into",       "each",      "every",
    "after",     "before",   "until",      "while",     "can",       "must",       "may",       "not",
    "only",      "also",     "then",       "which",     "whose",     "size",       "position",  "style",
    "flag",      "set",      "cleared",    "given",     "used",      "created",    "destroyed", "shown",
    "hidden",    "painted",  "queue",      "posted",    "received",  "handled",    "default",   "procedure",
    "pointer",   "rectangle", "coordinates", "origin",  "lower",     "left",       "corner",    "units",
    "character", "line",     "page",       "book",      "topic",     "index",      "section",   "example",
};
const char* const VERBS[] = {"Query", "Set",    "Create", "Destroy", "Open",  "Close", "Read",   "Write",
                             "Load",  "Free",   "Begin",  "End",     "Enum",  "Find",  "Insert", "Delete",
                             "Post",  "Send",   "Wait",   "Start",   "Stop",  "Move",  "Copy",   "Register"};
const char* const NOUNS[] = {"Window", "Msg",    "Dlg",   "Menu",  "Accel", "File",   "Dir",    "Thread",
                             "Sem",    "Pipe",   "Font",  "Bitmap", "Rect", "Text",   "Object", "Class",
                             "Help",   "Panel",  "Queue", "Timer", "Item",  "Region", "Path",   "Switch"};
const char* const PREFIXES[] = {"Dos", "Win", "Gpi", "Hm", "Dk"};
const char* const TYPES[] = {"ULONG", "LONG", "USHORT", "BOOL", "HWND", "HPS", "PSZ", "PVOID", "HFILE", "APIRET"};
const char* const CONSTPREFIXES[] = {"WM_", "WS_", "FCF_", "DT_", "MB_", "BS_", "SS_", "CLR_",
                                     "FILE_", "OPEN_", "ERROR_", "HM_", "DK_", "MIA_", "LS_", "ES_"};

std::string identifier(Random& r) { return std::string(r.pick(PREFIXES)) + r.pick(VERBS) + r.pick(NOUNS); }

std::string constantName(Random& r) {
    std::string s = r.pick(CONSTPREFIXES);
    s += upper(r.pick(VERBS));
    if (r.below(2)) s += "_" + upper(r.pick(NOUNS));
    return s;
}

std::string sentence(Random& r) {
    std::string s;
    int n = 6 + static_cast<int>(r.below(14));
    for (int i = 0; i < n; ++i) {
        std::string w = r.below(9) == 0 ? identifier(r) : std::string(r.pick(WORDS));
        if (i == 0 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
        if (!s.empty()) s += ' ';
        s += w;
    }
    return s + ".";
}

// Text wrapped at 72 columns, lines ending CR LF.
std::string paragraph(Random& r) {
    std::string out, line;
    int sentences = 2 + static_cast<int>(r.below(5));
    for (int i = 0; i < sentences; ++i) {
        std::istringstream in(sentence(r));
        std::string w;
        while (in >> w) {
            if (!line.empty() && line.size() + 1 + w.size() > 72) {
                out += line + "\r\n";
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += w;
        }
    }
    return out + line + "\r\n\r\n";
}

void putLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Machine code as it looks to a packer: common opcodes, small operands,
// addresses that share their high bytes.
void code(std::string& out, Random& r, size_t bytes) {
    static const uint8_t ops[] = {0x8B, 0x89, 0x50, 0x55, 0x5D, 0xC3, 0xE8, 0x83, 0xFF, 0x74,
                                  0x75, 0x33, 0x85, 0x6A, 0x68, 0x8D, 0xEB, 0x0F, 0x3B, 0xC7};
    size_t end = out.size() + bytes;
    uint32_t base = 0x10000 + (r.below(64) << 12);
    while (out.size() < end) {
        uint8_t op = ops[r.below(sizeof ops)];
        out += static_cast<char>(op);
        switch (op) {
            case 0xE8: case 0x68: putLE(out, base + r.below(0x4000), 4); break;
            case 0x8B: case 0x89: case 0x8D: case 0x3B: case 0x33: case 0x85:
                out += static_cast<char>(0x45 + 8 * r.below(4));
                out += static_cast<char>(0xF0 + 4 * r.below(4));
                break;
            case 0x83: case 0x6A: case 0x74: case 0x75: case 0xEB: out += static_cast<char>(r.below(32) * 4); break;
            case 0x0F: out += static_cast<char>(0x84 + r.below(2)); putLE(out, r.below(512), 4); break;
            default: break;
        }
    }
    out.resize(end);
}

std::string strings(Random& r, size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        if (r.below(3)) out += identifier(r);
        else out += sentence(r);
        out += '\0';
    }
    return out;
}

void icon(std::string& out, Random& r, size_t bytes) {
    uint32_t side = bytes > 3000 ? 48 : 32;
    uint32_t cx = 8 + r.below(side - 16), cy = 8 + r.below(side - 16), rad = 6 + r.below(side / 3);
    uint8_t ink = static_cast<uint8_t>(1 + r.below(15)), paper = static_cast<uint8_t>(r.below(16));
    out += "ZI";
    putLE(out, side, 2);
    putLE(out, side, 2);
    putLE(out, 4, 2);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; x += 2) {
            auto at = [&](uint32_t px) {
                int dx = static_cast<int>(px) - static_cast<int>(cx), dy = static_cast<int>(y) - static_cast<int>(cy);
                uint32_t d2 = static_cast<uint32_t>(dx * dx + dy * dy);
                return d2 <= rad * rad ? ink : (d2 <= (rad + 2) * (rad + 2) ? 0 : paper);
            };
            out += static_cast<char>(at(x) << 4 | at(x + 1));
        }
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; x += 8) out += static_cast<char>(y < 2 || y + 2 >= side ? 0xFF : 0x00);
}

std::string generate(const Generated& g) {
    Random r(g.seed);
    std::string out;
    size_t size = static_cast<size_t>(g.size);
    out.reserve(size + 4096);
    const std::string& k = g.kind;
    if (k == "text") {
        while (out.size() < size) out += paragraph(r);
    } else if (k == "book" || k == "help") {
        out += k == "book" ? std::string("ZELBOOK\x1A", 8) : std::string("ZELHELP\x1A", 8);
        putLE(out, 1, 2);
        putLE(out, g.seed, 4);
        int panel = 1000 + static_cast<int>(r.below(1000));
        while (out.size() < size) {
            out += '\x01';
            putLE(out, static_cast<uint64_t>(panel++), 2);
            std::string title = identifier(r);
            out += title + '\0';
            int paragraphs = 1 + static_cast<int>(r.below(6));
            for (int i = 0; i < paragraphs; ++i) out += '\x02' + paragraph(r);
            if (r.below(4) == 0) {
                out += '\x03';
                for (int i = 0; i < 4 + static_cast<int>(r.below(8)); ++i)
                    out += constantName(r) + "\t0x" + std::to_string(1000 + r.below(9000)) + "\r\n";
            }
        }
    } else if (k == "exe" || k == "dll") {
        out += k == "exe" ? "ZX" : "ZD";
        putLE(out, 2, 2);
        putLE(out, size, 4);
        putLE(out, g.seed, 4);
        out.append(52, '\0');
        while (out.size() < size) {
            code(out, r, 2048 + r.below(4096));
            out += strings(r, 256 + r.below(1024));
            if (r.below(8) == 0) icon(out, r, 2198);
        }
    } else if (k == "lib") {
        out += "!<ZLIB>\n";
        while (out.size() < size) {
            std::string name = identifier(r);
            std::string member = name + ".OBJ";
            member.resize(16, ' ');
            out += member;
            size_t len = 512 + r.below(3072);
            putLE(out, len, 4);
            out += strings(r, 64 + r.below(192));
            code(out, r, len);
        }
    } else if (k == "icon") {
        while (out.size() < size) icon(out, r, size);
    } else if (k == "data") {
        out += "ZDAT";
        putLE(out, g.seed, 4);
        while (out.size() < size) {
            std::string key = identifier(r);
            key.resize(24, '\0');
            out += key;
            putLE(out, r.below(65536), 4);
            putLE(out, r.below(1 << 20) * 16, 4);
            putLE(out, r.below(9), 2);
            putLE(out, r.next() & 0xFFFF, 2);
        }
    } else if (k == "header" || k == "inc") {
        bool c = k == "header";
        std::string guard = upper(g.path.substr(g.path.rfind('\\') + 1));
        std::replace(guard.begin(), guard.end(), '.', '_');
        out += c ? "/* " + guard + " - part of the ZEL Toolkit's programming interface. */\r\n"
                 : "; " + guard + " - part of the ZEL Toolkit's programming interface.\r\n";
        out += c ? "#ifndef " + guard + "_INCLUDED\r\n#define " + guard + "_INCLUDED\r\n\r\n" : "\r\n";
        while (out.size() < size) {
            std::string para = paragraph(r);
            std::string commented;
            std::istringstream in(para);
            std::string l;
            while (std::getline(in, l)) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                if (l.empty()) continue;
                commented += (c ? "/* " + l + " */\r\n" : "; " + l + "\r\n");
            }
            out += commented;
            int n = 3 + static_cast<int>(r.below(10));
            for (int i = 0; i < n; ++i) {
                std::string name = constantName(r);
                char value[16];
                std::snprintf(value, sizeof value, "0x%04X", r.below(0x10000));
                if (c) out += "#define " + name + std::string(name.size() < 32 ? 32 - name.size() : 1, ' ') + value + "\r\n";
                else out += name + std::string(name.size() < 32 ? 32 - name.size() : 1, ' ') + "equ " + (value + 2) + "h\r\n";
            }
            out += "\r\n";
            if (c) {
                int fns = 1 + static_cast<int>(r.below(4));
                for (int i = 0; i < fns; ++i) {
                    out += std::string(r.pick(TYPES)) + " APIENTRY " + identifier(r) + "(";
                    int args = 1 + static_cast<int>(r.below(4));
                    for (int a = 0; a < args; ++a)
                        out += std::string(a ? ", " : "") + r.pick(TYPES) + " " + r.pick(WORDS) + std::to_string(a);
                    out += ");\r\n";
                }
                out += "\r\n";
            }
        }
        std::string tail = c ? "#endif\r\n" : "";
        if (size > tail.size()) {
            out.resize(size - tail.size());
            out += tail;
        }
    }
    out.resize(size, '\0');
    return out;
}

// ----- gathering the set -----

struct SetFile {
    std::string path;    // ZEL path on the set, e.g. C\SAMPLES\HELLO\HELLO.C
    std::string source;  // host file, or "" for a generated one
    const Generated* generated = nullptr;
    std::string packed;  // the packed bytes
    uint64_t originalSize = 0;
};

// The trees' files: the media folder's, then the generated ones. Order is
// not important here; spreading sorts them.
bool gatherTrees(const std::string& media, const SetDescription& d, std::vector<SetFile>& files, std::string& error) {
    std::map<std::string, size_t> byUpper;  // ZEL names are not case-sensitive
    auto claim = [&](const std::string& path, const std::string& what) {
        auto [it, fresh] = byUpper.emplace(upper(path), files.size());
        if (!fresh) error = what + ": " + path + " is on the set twice";
        return fresh;
    };
    std::set<std::string> treeSet;
    for (const std::string& t : d.trees) {
        if (!treeSet.insert(t).second) {
            error = "the tree " + t + " is listed twice";
            return false;
        }
        for (const std::string& other : d.trees)
            if (other != t && other.size() > t.size() && other.compare(0, t.size() + 1, t + "\\") == 0) {
                error = "the tree " + other + " lies inside the tree " + t;
                return false;
            }
    }
    std::error_code ec;
    for (const std::string& t : d.trees) {
        sfs::path root = sfs::path(media) / hostPart(t);
        if (!sfs::is_directory(root, ec)) continue;  // a tree may be generated only
        for (auto it = sfs::recursive_directory_iterator(root, ec); it != sfs::recursive_directory_iterator();
             it.increment(ec)) {
            if (ec) break;
            std::string name = it->path().filename().string();
            if (!name.empty() && name[0] == '.') {
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_directory(ec)) continue;
            if (!it->is_regular_file(ec)) {
                error = it->path().string() + ": neither a file nor a folder";
                return false;
            }
            std::string rel = t + "\\" + it->path().lexically_relative(root).string();
            std::replace(rel.begin(), rel.end(), '/', '\\');
            if (!shortPath(rel)) {
                error = it->path().string() + ": not a short name (at most 8 characters, a dot and 3)";
                return false;
            }
            if (!claim(rel, it->path().string())) return false;
            SetFile f;
            f.path = rel;
            f.source = it->path().string();
            files.push_back(std::move(f));
        }
        if (ec) {
            error = root.string() + ": cannot be listed: " + ec.message();
            return false;
        }
    }
    for (const Generated& g : d.generated) {
        bool inTree = false;
        for (const std::string& t : d.trees) inTree = inTree || g.path.compare(0, t.size() + 1, t + "\\") == 0;
        if (!inTree) {
            error = std::string(SET_FILE) + ":" + std::to_string(g.line) + ": " + g.path + " is not below a tree";
            return false;
        }
        if (!claim(g.path, std::string(SET_FILE) + ":" + std::to_string(g.line))) return false;
        SetFile f;
        f.path = g.path;
        f.generated = &g;
        files.push_back(std::move(f));
    }
    for (const std::string& t : d.trees) {
        bool any = false;
        for (const SetFile& f : files) any = any || f.path.compare(0, t.size() + 1, t + "\\") == 0;
        if (!any) {
            error = "the tree " + t + " holds no files (neither in " + media + " nor generated)";
            return false;
        }
    }
    return true;
}

// The original bytes of a set file.
bool contentOf(const SetFile& f, std::string& out, std::string& error) {
    if (f.generated) {
        out = generate(*f.generated);
        return true;
    }
    auto data = readFile(f.source);
    if (!data) {
        error = f.source + ": cannot be read";
        return false;
    }
    out = std::move(*data);
    return true;
}

// Packs every file, on as many threads as the host has.
bool packAll(std::vector<SetFile>& files, int level, std::string& error) {
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    std::string firstError;
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            std::string data, err;
            if (!contentOf(files[i], data, err)) {
                std::lock_guard<std::mutex> g(errorLock);
                if (firstError.empty()) firstError = err;
                continue;
            }
            try {
                std::vector<uint8_t> p = zel::packed::pack(data.data(), data.size(), level);
                files[i].packed.assign(p.begin(), p.end());
                files[i].originalSize = data.size();
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> g(errorLock);
                if (firstError.empty()) firstError = files[i].path + ": cannot be packed: " + e.what();
            }
        }
    };
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    error = firstError;
    return firstError.empty();
}

// ----- spreading -----

struct RootFile {
    std::string name;
    uint64_t size;
};

struct Plan {
    std::vector<Diskette> diskettes;
};

// The folder order: a folder's own files before its subfolders, names
// compared without regard to case.
bool walkBefore(const std::string& a, const std::string& b) {
    std::string da = parentOf(a), db = parentOf(b);
    std::string ua = upper(a), ub = upper(b);
    if (da == db) return ua < ub;
    std::string uda = upper(da), udb = upper(db);
    // A folder's own files come before anything in its subfolders.
    if (udb.compare(0, uda.size() + 1, uda + "\\") == 0) return true;
    if (uda.compare(0, udb.size() + 1, udb + "\\") == 0) return false;
    return uda < udb;
}

bool spread(const std::vector<SetFile>& files, const std::vector<RootFile>& root, const std::vector<std::string>& trees,
            const std::vector<std::string>& first, const Geometry& geo, Plan& plan, std::string& error) {
    plan.diskettes.assign(1, Diskette{});
    for (const RootFile& r : root) plan.diskettes[0].add(r.name, r.size, SIZE_MAX);
    std::vector<bool> placed(files.size(), false);
    for (const std::string& f : first) {
        bool found = false;
        for (size_t i = 0; i < files.size(); ++i)
            if (!placed[i] && upper(files[i].path) == f) {
                plan.diskettes[0].add(files[i].path, files[i].packed.size(), i);
                placed[i] = found = true;
            }
        if (!found) {
            error = std::string(SET_FILE) + ": the first file " + f + " is not on the set";
            return false;
        }
    }
    if (plan.diskettes[0].usage() > geo.dataSectors || plan.diskettes[0].rootFull()) {
        error = std::string("the programs and root files alone do not fit on a ") + geo.name + " diskette";
        return false;
    }
    auto fits = [&](Diskette d, const std::vector<size_t>& group) {
        for (size_t i : group) d.add(files[i].path, files[i].packed.size(), i);
        return d.usage() <= geo.dataSectors && !d.rootFull();
    };
    auto fresh = [&]() -> bool {
        if (static_cast<int>(plan.diskettes.size()) == MAX_DISKETTES) {
            error = std::string("the set needs more than ") + std::to_string(MAX_DISKETTES) + " " + geo.name +
                    " diskettes";
            return false;
        }
        plan.diskettes.emplace_back();
        return true;
    };
    for (const std::string& t : trees) {
        std::vector<size_t> order;
        for (size_t i = 0; i < files.size(); ++i)
            if (!placed[i] && files[i].path.compare(0, t.size() + 1, t + "\\") == 0) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return walkBefore(files[a].path, files[b].path); });
        for (size_t at = 0; at < order.size();) {
            size_t end = at;
            std::string dir = upper(parentOf(files[order[at]].path));
            while (end < order.size() && upper(parentOf(files[order[end]].path)) == dir) ++end;
            std::vector<size_t> group(order.begin() + static_cast<long>(at), order.begin() + static_cast<long>(end));
            at = end;
            Diskette* cur = &plan.diskettes.back();
            if (fits(*cur, group)) {
                for (size_t i : group) cur->add(files[i].path, files[i].packed.size(), i);
                continue;
            }
            bool mostlyFull = cur->usage() * 4 >= geo.dataSectors * 3;
            if (mostlyFull && fits(Diskette{}, group)) {
                if (!fresh()) return false;
                for (size_t i : group) plan.diskettes.back().add(files[i].path, files[i].packed.size(), i);
                continue;
            }
            for (size_t i : group) {  // split the folder
                if (!fits(plan.diskettes.back(), {i})) {
                    if (!fits(Diskette{}, {i})) {
                        error = files[i].path + " (" + std::to_string(files[i].packed.size()) +
                                " bytes packed) does not fit on a " + geo.name + " diskette";
                        return false;
                    }
                    if (!fresh()) return false;
                }
                plan.diskettes.back().add(files[i].path, files[i].packed.size(), i);
            }
        }
    }
    return true;
}

// ----- writing -----

bool makeDir(const sfs::path& p, std::string& error) {
    std::error_code ec;
    sfs::create_directories(p, ec);
    if (ec) error = p.string() + ": cannot be created: " + ec.message();
    return !ec;
}

// A host program for the diskette: its debugging sections stripped when
// the host has `strip` (run directly, never through a shell), else as it
// is. Keeps the run bit.
bool copyProgram(const Program& p, const sfs::path& target, std::string& error) {
    std::error_code ec;
    bool stripped = false;
    if (p.isProgram) {
        std::string src = p.source, dst = target.string();
        std::vector<std::string> args = {"strip", "--strip-debug", "-o", dst, src};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "strip", &fa, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            stripped = WIFEXITED(status) && WEXITSTATUS(status) == 0 && sfs::is_regular_file(target, ec);
        }
        posix_spawn_file_actions_destroy(&fa);
    }
    if (!stripped) {
        sfs::copy_file(p.source, target, sfs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + p.source + ": " + ec.message();
            return false;
        }
    }
    sfs::perms perms = p.isProgram ? sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                                         sfs::perms::others_read | sfs::perms::others_exec
                                   : sfs::perms::owner_read | sfs::perms::owner_write | sfs::perms::group_read |
                                         sfs::perms::others_read;
    sfs::permissions(target, perms, ec);
    return true;
}

// OUTDIR must be new, empty, or an older set (which is then replaced).
bool prepareOut(const std::string& out, std::string& error) {
    std::error_code ec;
    if (sfs::exists(out, ec)) {
        if (!sfs::is_directory(out, ec)) {
            error = out + " is not a folder";
            return false;
        }
        if (!sfs::is_empty(out, ec)) {
            if (!sfs::exists(sfs::path(out) / SET_MARK, ec)) {
                error = out + " is not empty and holds no diskette set made by zel disks; give a new or an empty folder";
                return false;
            }
            for (const auto& e : sfs::directory_iterator(out, ec)) {
                sfs::remove_all(e.path(), ec);
                if (ec) {
                    error = "cannot remove " + e.path().string() + ": " + ec.message();
                    return false;
                }
            }
        }
    }
    if (!makeDir(out, error)) return false;
    return writeFile((sfs::path(out) / SET_MARK).string(), "a diskette set made by zel disks\n", error);
}

std::string withCommas(uint64_t n) {
    std::string s = std::to_string(n);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ",");
    return s;
}

struct DisksOptions {
    std::string format = "1.44M";
    int level = zel::packed::DEFAULT_LEVEL;
    std::string programs;
    std::string unpacked;
    std::string media;
    std::string out;
};

DisksOptions options;

int runDisks(const DisksOptions& o) {
    std::string error;
    const Geometry& geo = o.format == "1.2M" ? GEOMETRY_12 : GEOMETRY_144;
    std::string media = absolutePath(o.media);
    std::string out = absolutePath(o.out);
    std::string programs = absolutePath(o.programs.empty() ? binDir() : o.programs);
    std::string buildDir = absolutePath(binDir() + "/..");
    std::error_code ec;
    if (!sfs::is_directory(media, ec)) return complain(CMD, media + " is not a folder");
    if (o.level < 1 || o.level > 22) return complain(CMD, "--level must be 1 to 22");

    SetDescription d;
    if (!readDescription(media, buildDir, programs, d, error)) return complain(CMD, error);
    std::vector<SetFile> files;
    if (!gatherTrees(media, d, files, error)) return complain(CMD, error);
    for (const std::string& r : d.rootFiles)
        if (!sfs::is_regular_file(sfs::path(media) / r, ec)) return complain(CMD, (sfs::path(media) / r).string() + " is missing");
    for (const Program& p : d.programs)
        if (!p.optional && !sfs::is_regular_file(p.source, ec))
            return complain(CMD, p.source + " is missing; build the project first (or give --programs)");
    if (!o.unpacked.empty()) {
        std::string u = absolutePath(o.unpacked);
        if (sfs::exists(u, ec) && !sfs::is_empty(u, ec)) return complain(CMD, u + " is not empty");
    }
    if (!packAll(files, o.level, error)) return complain(CMD, error);

    if (!prepareOut(out, error)) return complain(CMD, error);
    sfs::path disk1 = sfs::path(out) / "DISK1";
    if (!makeDir(disk1, error)) return complain(CMD, error);

    // Diskette 1's root: the programs, the read-me, DISK.NUM.
    std::vector<RootFile> root;
    for (const Program& p : d.programs) {
        if (!sfs::is_regular_file(p.source, ec)) continue;  // optional and not built
        if (!copyProgram(p, disk1 / p.name, error)) return complain(CMD, error);
        root.push_back({p.name, p.isProgram ? PROGRAM_BYTES : static_cast<uint64_t>(sfs::file_size(disk1 / p.name, ec))});
    }
    for (const std::string& r : d.rootFiles) {
        sfs::copy_file(sfs::path(media) / r, disk1 / r, ec);
        if (ec) return complain(CMD, "cannot copy " + r + ": " + ec.message());
        root.push_back({r, static_cast<uint64_t>(sfs::file_size(disk1 / r, ec))});
    }
    root.push_back({"DISK.NUM", 8});  // "NN NN ": one sector whatever the counts

    Plan plans[2];  // [0] 1.2M (15 sectors), [1] 1.44M (18 sectors)
    if (!spread(files, root, d.trees, d.first, GEOMETRY_12, plans[0], error)) return complain(CMD, error);
    if (!spread(files, root, d.trees, d.first, GEOMETRY_144, plans[1], error)) return complain(CMD, error);
    const Plan& plan = &geo == &GEOMETRY_12 ? plans[0] : plans[1];
    std::string diskNum = std::to_string(plans[0].diskettes.size()) + " " + std::to_string(plans[1].diskettes.size()) + " ";
    if (!writeFile((disk1 / "DISK.NUM").string(), diskNum, error)) return complain(CMD, error);

    for (size_t n = 0; n < plan.diskettes.size(); ++n) {
        sfs::path disk = sfs::path(out) / ("DISK" + std::to_string(n + 1));
        if (!makeDir(disk, error)) return complain(CMD, error);
        for (size_t i : plan.diskettes[n].files) {
            if (i == SIZE_MAX) continue;  // a root file, already there
            sfs::path target = disk / hostPart(files[i].path);
            if (!makeDir(target.parent_path(), error) || !writeFile(target.string(), files[i].packed, error))
                return complain(CMD, error);
        }
        if (!writeLabel(disk.string(), LABEL_PREFIX + std::to_string(n + 1), error)) return complain(CMD, error);
    }

    if (!o.unpacked.empty()) {
        sfs::path u = absolutePath(o.unpacked);
        if (!makeDir(u, error)) return complain(CMD, error);
        for (const SetFile& f : files) {
            std::string data;
            sfs::path target = u / hostPart(f.path);
            if (!contentOf(f, data, error) || !makeDir(target.parent_path(), error) ||
                !writeFile(target.string(), data, error))
                return complain(CMD, error);
        }
        for (const std::string& r : d.rootFiles) {
            sfs::copy_file(sfs::path(media) / r, u / r, ec);
            if (ec) return complain(CMD, "cannot copy " + r + ": " + ec.message());
        }
    }

    // What was made.
    uint64_t original = 0, packed = 0;
    for (const SetFile& f : files) {
        original += f.originalSize;
        packed += f.packed.size();
    }
    std::printf("zel disks: %zu %s diskettes in %s (%zu files, %s bytes packed into %s)\n", plan.diskettes.size(),
                geo.name, out.c_str(), files.size(), withCommas(original).c_str(), withCommas(packed).c_str());
    for (size_t n = 0; n < plan.diskettes.size(); ++n) {
        const Diskette& dk = plan.diskettes[n];
        std::set<std::string> trees;
        for (size_t i : dk.files)
            if (i != SIZE_MAX)
                for (const std::string& t : d.trees)
                    if (files[i].path.compare(0, t.size() + 1, t + "\\") == 0) trees.insert(t);
        std::string list;
        for (const std::string& t : d.trees)
            if (trees.count(t)) list += (list.empty() ? "" : " ") + t;
        std::printf("  DISK%-3zu \"%s%zu\"  %4zu files  %9s of %9s bytes  %s\n", n + 1, LABEL_PREFIX, n + 1,
                    dk.files.size(), withCommas(dk.usage() * SECTOR).c_str(),
                    withCommas(geo.dataSectors * SECTOR).c_str(), n == 0 ? ("root " + list).c_str() : list.c_str());
    }
    std::printf("  DISK.NUM \"%s\": %zu diskettes of 1.2 MB, %zu of 1.44 MB\n", diskNum.c_str(),
                plans[0].diskettes.size(), plans[1].diskettes.size());
    if (!o.unpacked.empty()) std::printf("  the unpacked files: %s\n", absolutePath(o.unpacked).c_str());
    return 0;
}

}  // namespace

CLI::App* addDisksCommand(CLI::App& app) {
    CLI::App* c = app.add_subcommand(
        "disks",
        "Build the toolkit's diskette set from MEDIA (described by MEDIA/diskette-set) into OUTDIR/DISK1, "
        "DISK2, ...: diskettes labelled \"ZEL TLKT n\", every file of the toolkit packed, the programs, the "
        "read-me and DISK.NUM (the number of diskettes on 1.2 MB and on 1.44 MB diskettes) on diskette 1. "
        "OUTDIR must be new, empty or an older set, which is replaced.");
    c->add_option("--format", options.format, "Diskette capacity: 1.44M (3.5-inch) or 1.2M (5.25-inch)")
        ->check(CLI::IsMember({"1.44M", "1.2M"}))
        ->capture_default_str();
    c->add_option("--level", options.level, "zstd level of the packed files, 1 to 22")->capture_default_str();
    c->add_option("--programs", options.programs, "Folder of the built programs (default: the folder of zel)");
    c->add_option("--unpacked", options.unpacked,
                  "Also write the set's files unpacked into this new folder (the media as installed files)");
    c->add_option("MEDIA", options.media, "The media folder")->required();
    c->add_option("OUTDIR", options.out, "The folder of the diskettes")->required();
    return c;
}

int cmdDisks() { return runDisks(options); }

int buildDisketteSet(const std::string& media, const std::string& out, const std::string& format,
                     const std::string& unpacked) {
    DisksOptions o;
    o.media = media;
    o.out = out;
    o.format = format;
    o.unpacked = unpacked;
    return runDisks(o);
}

}  // namespace zeltool
