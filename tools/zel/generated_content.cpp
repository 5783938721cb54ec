/*
 * Builds the bytes of a made-up file from a kind, a path, a seed and a size. generateContent seeds
 * one Random and passes it by reference through the builders of words, code and icons, so they
 * share a single stream of numbers. Adding, removing or reordering a draw, or changing the length
 * of a word list, therefore changes the later bytes for a given seed. The branch for a kind writes
 * its header and then appends pieces until the size is reached; a final resize cuts the overshoot.
 * knownKind names the kinds those branches handle, so the two lists have to change together.
 */
#include "generated_content.h"

#include "names.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace zeltool {
namespace {

// A splitmix generator: the same numbers from a seed everywhere.
struct Random {
    uint64_t state;
    // The seed is widened to 64 bits before the shift, so its top bits aren't lost. The XOR with
    // the constant gives seed 0 a state other than zero.
    explicit Random(uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) << 17 | seed)) {}
    // Steps the state by a fixed odd constant, wrapping at 64 bits, and scrambles a copy. The
    // scrambled value is never fed back, so the state depends only on the seed and the number of
    // draws so far.
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1 and uses up one draw whatever n is. n must not be 0, because the remainder
    // would then be a division by zero.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    // N is deduced from the array itself, so the range follows the list when entries are added. A
    // plain pointer won't bind here.
    template <size_t N>
    const char* pick(const char* const (&list)[N]) {
        return list[below(N)];
    }
};

const char* const WORDS[] = {
    "the",       "a",         "window",      "message", "is",       "sent",      "to",        "its",
    "owner",     "when",      "user",        "selects", "an",       "item",      "of",        "menu",
    "and",       "frame",     "control",     "returns", "handle",   "value",     "parameter", "first",
    "second",    "call",      "function",    "thread",  "process",  "semaphore", "file",      "directory",
    "drive",     "system",    "program",     "dialog",  "box",      "text",      "font",      "presentation",
    "space",     "object",    "class",       "desktop", "help",     "panel",     "library",   "resource",
    "string",    "table",     "buffer",      "length",  "bytes",    "error",     "code",      "result",
    "this",      "that",      "with",        "for",     "from",     "into",      "each",      "every",
    "after",     "before",    "until",       "while",   "can",      "must",      "may",       "not",
    "only",      "also",      "then",        "which",   "whose",    "size",      "position",  "style",
    "flag",      "set",       "cleared",     "given",   "used",     "created",   "destroyed", "shown",
    "hidden",    "painted",   "queue",       "posted",  "received", "handled",   "default",   "procedure",
    "pointer",   "rectangle", "coordinates", "origin",  "lower",    "left",      "corner",    "units",
    "character", "line",      "page",        "book",    "topic",    "index",     "section",   "example",
};
const char* const VERBS[] = {"Query", "Set",  "Create", "Destroy", "Open", "Close", "Read",   "Write",
                             "Load",  "Free", "Begin",  "End",     "Enum", "Find",  "Insert", "Delete",
                             "Post",  "Send", "Wait",   "Start",   "Stop", "Move",  "Copy",   "Register"};
const char* const NOUNS[] = {"Window", "Msg",   "Dlg",   "Menu",   "Accel", "File",   "Dir",    "Thread",
                             "Sem",    "Pipe",  "Font",  "Bitmap", "Rect",  "Text",   "Object", "Class",
                             "Help",   "Panel", "Queue", "Timer",  "Item",  "Region", "Path",   "Switch"};
const char* const PREFIXES[] = {"Dos", "Win", "Gpi", "Hm", "Dk"};
const char* const TYPES[] = {"ULONG", "LONG", "USHORT", "BOOL", "HWND", "HPS", "PSZ", "PVOID", "HFILE", "APIRET"};
const char* const CONSTPREFIXES[] = {"WM_",   "WS_",   "FCF_",   "DT_", "MB_", "BS_",  "SS_", "CLR_",
                                     "FILE_", "OPEN_", "ERROR_", "HM_", "DK_", "MIA_", "LS_", "ES_"};

// Takes three draws. The longest result is 17 characters, such as DosRegisterWindow, and the
// fixed-width fields in the lib and data branches depend on that.
std::string identifier(Random& r) { return std::string(r.pick(PREFIXES)) + r.pick(VERBS) + r.pick(NOUNS); }

// The longest name these lists can give is 21 characters: ERROR_ (6), REGISTER (8), an underscore
// and a six-letter noun. That stays inside the 32-column name field of the header and inc
// branches.
std::string constantName(Random& r) {
    std::string s = r.pick(CONSTPREFIXES);
    s += upper(r.pick(VERBS));
    if (r.below(2)) s += "_" + upper(r.pick(NOUNS));
    return s;
}

std::string sentence(Random& r) {
    std::string s;
    // Gives 6 to 19 words.
    int n = 6 + static_cast<int>(r.below(14));
    for (int i = 0; i < n; ++i) {
        // About one word in nine is an identifier, which costs three further draws where a plain
        // word costs one.
        std::string w = r.below(9) == 0 ? identifier(r) : std::string(r.pick(WORDS));
        // Only a lower-case first letter is raised; identifiers already start with a capital.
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
        // The sentence is split back into words so that wrapping can run on across sentences: line
        // is kept from one sentence to the next and isn't flushed in between.
        std::istringstream in(sentence(r));
        std::string w;
        while (in >> w) {
            // The 1 is the joining space. A line of 65 characters takes a six-letter word, making
            // exactly 72, but a seven-letter word goes to the next line. The check for an empty
            // line prevents a blank line before an overlong word.
            if (!line.empty() && line.size() + 1 + w.size() > 72) {
                out += line + "\r\n";
                line.clear();
            }
            if (!line.empty()) line += ' ';
            line += w;
        }
    }
    // Flushes the unfinished last line and adds an empty one, which separates paragraphs.
    return out + line + "\r\n\r\n";
}

// Appends the low bytes of v, lowest first, and drops the rest: 0x1234 in 2 bytes becomes 34 12.
// bytes must be at most 8, or the shift would reach the width of v.
void putLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Machine code as it looks to a packer: common opcodes, small operands,
// addresses that share their high bytes.
void code(std::string& out, Random& r, size_t bytes) {
    static const uint8_t ops[] = {0x8B, 0x89, 0x50, 0x55, 0x5D, 0xC3, 0xE8, 0x83, 0xFF, 0x74,
                                  0x75, 0x33, 0x85, 0x6A, 0x68, 0x8D, 0xEB, 0x0F, 0x3B, 0xC7};
    // The target is counted from the present end of out, so the block is appended to whatever is
    // already there.
    size_t end = out.size() + bytes;
    // One base serves the whole block. With a base of 0x23000 the addresses run from 0x23000 to
    // 0x26FFF, so their two high bytes are 02 00 every time, which gives a compressor something to
    // match.
    uint32_t base = 0x10000 + (r.below(64) << 12);
    while (out.size() < end) {
        uint8_t op = ops[r.below(sizeof ops)];
        out += static_cast<char>(op);
        switch (op) {
            case 0xE8:
            case 0x68: putLE(out, base + r.below(0x4000), 4); break;
            case 0x8B:
            case 0x89:
            case 0x8D:
            case 0x3B:
            case 0x33:
            case 0x85:
                // Both operand bytes are held to four values each, so the same short sequences
                // keep coming back.
                out += static_cast<char>(0x45 + 8 * r.below(4));
                out += static_cast<char>(0xF0 + 4 * r.below(4));
                break;
            case 0x83:
            case 0x6A:
            case 0x74:
            case 0x75:
            case 0xEB: out += static_cast<char>(r.below(32) * 4); break;
            case 0x0F:
                out += static_cast<char>(0x84 + r.below(2));
                putLE(out, r.below(512), 4);
                break;
            default: break;
        }
    }
    // The last instruction may run past the end; cutting it makes the block exactly the length
    // asked for, which the lib branch relies on for its length field.
    out.resize(end);
}

// Returns NUL-ended strings, about two identifiers to each sentence. The last string is kept
// whole, so the result can be longer than bytes.
std::string strings(Random& r, size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        if (r.below(3))
            out += identifier(r);
        else
            out += sentence(r);
        out += '\0';
    }
    return out;
}

// An icon file's header: its mark, a square side, four bits a pixel.
void iconHeader(std::string& out, uint32_t side) {
    out += "ZI";
    putLE(out, side, 2);
    putLE(out, side, 2);
    putLE(out, 4, 2);
}

// Appends one whole picture: a disc with a ring of colour 0 around it on a plain ground. bytes
// only chooses the side and doesn't limit the output, which is 648 bytes at side 32 (8 header, 512
// pixels, 128 mask) and 1448 at side 48.
void icon(std::string& out, Random& r, size_t bytes) {
    uint32_t side = bytes > 3000 ? 48 : 32;
    // The centre stays at least 8 pixels from the edges, but the radius can be larger than that,
    // so the disc may be clipped by the picture.
    uint32_t cx = 8 + r.below(side - 16), cy = 8 + r.below(side - 16), rad = 6 + r.below(side / 3);
    uint8_t ink = static_cast<uint8_t>(1 + r.below(15)), paper = static_cast<uint8_t>(r.below(16));
    iconHeader(out, side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; x += 2) {
            auto at = [&](uint32_t px) {
                int dx = static_cast<int>(px) - static_cast<int>(cx),
                    dy = static_cast<int>(y) - static_cast<int>(cy);
                // Squared distances are compared, which avoids a square root. The signed
                // differences above matter, since pixels left of or above the centre give negative
                // values.
                uint32_t d2 = static_cast<uint32_t>(dx * dx + dy * dy);
                return d2 <= rad * rad ? ink : (d2 <= (rad + 2) * (rad + 2) ? 0 : paper);
            };
            // Two pixels share a byte, the left one in the high four bits. This needs an even side
            // and colours below 16.
            out += static_cast<char>(at(x) << 4 | at(x + 1));
        }
    // The mask has one bit a pixel, so a byte covers eight. It is set in the top two and bottom
    // two rows and clear elsewhere.
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; x += 8) out += static_cast<char>(y < 2 || y + 2 >= side ? 0xFF : 0x00);
}

// The picture an icon file begins with, drawn for what its name says it
// stands for: a folder (the toolkit and its groups), a book, or a program's
// window, each with an emblem in a colour of its own. The toolkit's
// desktop shows it (programs/desktop/icon_file.h has the format). Drawn on
// a 32 x 32 grid and scaled to the picture's side; indexes of the system's
// 16 colours; the mask bit set where the background shows.
enum Colour : uint8_t {
    BLACK = 0,
    DARKRED = 1,
    DARKGREEN = 2,
    BROWN = 3,
    DARKBLUE = 4,
    PURPLE = 5,
    DARKCYAN = 6,
    PALEGRAY = 7,
    DARKGRAY = 8,
    RED = 9,
    GREEN = 10,
    YELLOW = 11,
    BLUE = 12,
    PINK = 13,
    CYAN = 14,
    WHITE = 15
};

void drawnIcon(std::string& out, const std::string& path, Random& r, size_t bytes) {
    // The same threshold as in icon, so the pictures that follow in the file have the same side. A
    // file of 5000 bytes gets this picture at 48, then three from icon, the last of them cut
    // short.
    uint32_t side = bytes > 3000 ? 48 : 32;
    // With no backslash, rfind gives npos and adding 1 wraps to 0, so the whole path is taken. The
    // next line cuts at the first dot: icons\book1.ico becomes BOOK1, which selects Book.
    std::string name = upper(path.substr(path.rfind('\\') + 1));
    name = name.substr(0, name.find('.'));
    enum { Folder, Book, Program } shape = Program;
    for (const char* f : {"TOOLKIT", "SAMPLES", "INFO", "TOOLS", "CSRC"})
        if (name == f) shape = Folder;
    if (name.rfind("BOOK", 0) == 0 || name == "QREF") shape = Book;
    const uint8_t emblems[] = {RED, GREEN, BLUE, PURPLE, DARKCYAN, DARKRED, DARKGREEN, PINK, CYAN, BROWN};
    // This is the only draw here; the rest of the picture follows from the name and the side.
    uint8_t emblem = emblems[r.below(sizeof emblems)];
    // What lies at (x, y) of the 32 grid: a colour, or -1 for the background.
    auto at = [&](int x, int y) -> int {
        // Both corners are included, in this test and in edge.
        auto in = [&](int x0, int y0, int x1, int y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
        auto edge = [&](int x0, int y0, int x1, int y1) {
            return in(x0, y0, x1, y1) && (x == x0 || x == x1 || y == y0 || y == y1);
        };
        int dx = x - 16, dy = y - 18;
        bool disc = dx * dx + dy * dy <= 25;
        // The first match wins, so the order of tests is the order of layers: outlines come before
        // fills, and the spine and page edge before the cover that would otherwise paint over
        // them.
        switch (shape) {
            case Folder:
                if (edge(2, 6, 13, 10) || edge(2, 9, 29, 27)) return BROWN;
                if (in(2, 6, 13, 10) || in(2, 9, 29, 27)) return disc ? emblem : uint8_t{YELLOW};
                return -1;
            case Book:
                if (edge(6, 3, 26, 28)) return BLACK;
                if (in(7, 4, 9, 27)) return DARKGRAY;  // the spine
                if (in(23, 4, 25, 27)) return WHITE;   // the pages' edge
                if (in(7, 4, 25, 27)) return in(12, 9, 21, 11) ? uint8_t{YELLOW} : emblem;
                return -1;
            case Program:
                if (edge(2, 4, 29, 27)) return BLACK;
                if (in(3, 5, 28, 8)) return DARKBLUE;  // the title bar
                if (in(3, 9, 28, 26)) return disc ? emblem : uint8_t{WHITE};
                return -1;
        }
        return -1;
    };
    // At side 48 three pixels cover two grid cells: pixels 0, 1 and 2 map to cells 0, 0 and 1. The
    // last pixel, 47, maps to 31, so the grid is never overrun.
    auto scaled = [&](uint32_t px, uint32_t py) {
        return at(static_cast<int>(px * 32 / side), static_cast<int>(py * 32 / side));
    };
    iconHeader(out, side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; x += 2) {
            // Background is -1, which would spoil both halves of the packed byte, so it is stored
            // as colour 0. The mask below tells it apart from real black.
            int a = std::max(scaled(x, y), 0), b = std::max(scaled(x + 1, y), 0);
            out += static_cast<char>(a << 4 | b);
        }
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; x += 8) {
            unsigned bits = 0;
            // The leftmost pixel goes in the highest bit. In a program window at side 32, row 4
            // starts with two background pixels, so its first mask byte is 0xC0.
            for (uint32_t i = 0; i < 8; ++i) bits |= (scaled(x + i, y) < 0 ? 1u : 0u) << (7 - i);
            out += static_cast<char>(bits);
        }
}

}  // namespace

// The match is exact and case-sensitive. A kind that isn't listed here matches no branch of
// generateContent either, and would come out there as nothing but zero bytes.
bool knownKind(const std::string& kind) {
    static const std::set<std::string> kinds = {"text", "book", "help", "exe",    "dll",
                                                "lib",  "icon", "data", "header", "inc"};
    return kinds.count(kind) != 0;
}

std::string generateContent(const GeneratedFile& g) {
    Random r(g.seed);
    std::string out;
    size_t size = static_cast<size_t>(g.size);
    // The extra room is for the overshoot of the last piece. It only saves reallocation; a longer
    // piece still fits because the string grows.
    out.reserve(size + 4096);
    const std::string& k = g.kind;
    if (k == "text") {
        while (out.size() < size) out += paragraph(r);
    } else if (k == "book" || k == "help") {
        out += k == "book" ? std::string("ZELBOOK\x1A", 8) : std::string("ZELHELP\x1A", 8);
        putLE(out, 1, 2);
        putLE(out, g.seed, 4);
        // Panel numbers start between 1000 and 1999 and go up by one. putLE keeps their low 16
        // bits.
        int panel = 1000 + static_cast<int>(r.below(1000));
        while (out.size() < size) {
            // A byte of 1, 2 or 3 marks what follows: a panel with its number and NUL-ended title,
            // a paragraph, or a table of constants. About one panel in four has a table.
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
        // Fills the header up to 64 bytes: 2 for the mark, 2, 4 and 4 for the numbers, and 52
        // zeros.
        out.append(52, '\0');
        while (out.size() < size) {
            code(out, r, 2048 + r.below(4096));
            out += strings(r, 256 + r.below(1024));
            // 2198 is under the threshold in icon, so these pictures have side 32 and take 648
            // bytes.
            if (r.below(8) == 0) icon(out, r, 2198);
        }
    } else if (k == "lib") {
        out += "!<ZLIB>\n";
        while (out.size() < size) {
            std::string name = identifier(r);
            std::string member = name + ".OBJ";
            // Pads a short name with spaces and cuts a long one: DosQueryWindow.OBJ is stored as
            // DosQueryWindow.O.
            member.resize(16, ' ');
            out += member;
            size_t len = 512 + r.below(3072);
            // The length written is that of the code block, which comes after the strings.
            putLE(out, len, 4);
            out += strings(r, 64 + r.below(192));
            code(out, r, len);
        }
    } else if (k == "icon") {
        // The drawn picture, then the further sizes a real icon file holds.
        drawnIcon(out, g.path, r, size);
        while (out.size() < size) icon(out, r, size);
    } else if (k == "data") {
        out += "ZDAT";
        putLE(out, g.seed, 4);
        while (out.size() < size) {
            std::string key = identifier(r);
            // Keys have at most 17 characters, so at least seven NULs follow. With the four
            // numbers after it, a record takes 36 bytes.
            key.resize(24, '\0');
            out += key;
            putLE(out, r.below(65536), 4);
            putLE(out, r.below(1 << 20) * 16, 4);
            putLE(out, r.below(9), 2);
            putLE(out, r.next() & 0xFFFF, 2);
        }
    } else if (k == "header" || k == "inc") {
        // Chooses between C syntax and the semicolon comments and equ lines of the inc kind.
        bool c = k == "header";
        std::string guard = upper(g.path.substr(g.path.rfind('\\') + 1));
        // Dots can't stand in a macro name, so a path ending in \base.h gives BASE_H and the guard
        // BASE_H_INCLUDED.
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
                // getline splits at LF and leaves the CR, which would otherwise land inside the
                // comment, before its closing mark. The blank line that ends a paragraph is
                // dropped just after.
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
                // Values line up at column 32; the single space is for a name that fills the
                // field. The inc form skips the 0x and adds an h, so 0x01F4 is written 01F4h.
                if (c)
                    out += "#define " + name + std::string(name.size() < 32 ? 32 - name.size() : 1, ' ') + value +
                           "\r\n";
                else
                    out += name + std::string(name.size() < 32 ? 32 - name.size() : 1, ' ') + "equ " +
                           (value + 2) + "h\r\n";
            }
            out += "\r\n";
            if (c) {
                int fns = 1 + static_cast<int>(r.below(4));
                for (int i = 0; i < fns; ++i) {
                    out += std::string(r.pick(TYPES)) + " APIENTRY " + identifier(r) + "(";
                    int args = 1 + static_cast<int>(r.below(4));
                    for (int a = 0; a < args; ++a)
                        out +=
                            std::string(a ? ", " : "") + r.pick(TYPES) + " " + r.pick(WORDS) + std::to_string(a);
                    out += ");\r\n";
                }
                out += "\r\n";
            }
        }
        std::string tail = c ? "#endif\r\n" : "";
        // The body is cut first, so the closing line fits within the size: at 100 bytes, 92 of
        // body and 8 of #endif with its CR LF. A size of 8 or less gets no closing line.
        if (size > tail.size()) {
            out.resize(size - tail.size());
            out += tail;
        }
    }
    // Cuts every kind to exactly the size asked for, even in the middle of a record or line. A
    // size of 0 gives an empty string, header included.
    out.resize(size, '\0');
    return out;
}

}  // namespace zeltool
