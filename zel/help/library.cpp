/*
 * Turns a help source into panels in memory, packs them into the compiled byte form and reads that
 * form back. Both readers clear the caller's Library first and fill it as they go, so after a
 * false return it may hold part of the input beside the error text. Ascending ids tie the pieces
 * together: parsing sorts by id, encoding writes the panels as they stand, decoding rejects any
 * other order, and lookup searches by halves. Small helpers trim text and handle little-endian
 * numbers, with a bounds check before each read.
 */
#include "help/library.h"
#include "help/source_lines.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace zel::help {

// Binary search, so panels must be sorted by id. With ids 10, 20 and 30, asking for 15 stops at
// 20, fails the equality test and gives null; asking for 40 reaches the end and gives null. The
// pointer refers into panels and is good until that vector changes.
const Panel* Library::find(uint16_t id) const {
    auto it = std::lower_bound(panels.begin(), panels.end(), id,
                               [](const Panel& p, uint16_t v) { return p.id < v; });
    return it != panels.end() && it->id == id ? &*it : nullptr;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Drops empty lines at both ends and keeps those between paragraphs: "\n\nA\n\nB\n" becomes
// "A\n\nB". Text made of line feeds alone becomes empty. A line holding blanks is not empty here
// and stays.
void finishText(Panel& p) {
    while (!p.text.empty() && p.text.back() == '\n') p.text.pop_back();
    size_t start = p.text.find_first_not_of('\n');
    p.text.erase(0, start == std::string::npos ? p.text.size() : start);
}

void put16(std::string& out, size_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x00012345 is written as the bytes 45 23 01 00.
void put32(std::string& out, size_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

// A cursor over the compiled bytes. The position never passes the end, so size minus position
// cannot wrap below zero, and comparing that remainder with n avoids the overflow that position
// plus n could have. A failed u32 may already have consumed two bytes, so the caller has to give
// up after a failure.
struct Reader {
    std::string_view in;
    size_t at = 0;
    bool u16(uint16_t& v) {
        if (in.size() - at < 2) return false;
        // The casts to uint8_t matter where char is signed: a byte such as 0xE9 would otherwise
        // extend to a negative number and spoil the other half.
        v = static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | static_cast<uint8_t>(in[at + 1]) << 8);
        at += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        uint16_t lo, hi;
        if (!u16(lo) || !u16(hi)) return false;
        v = lo | static_cast<uint32_t>(hi) << 16;
        return true;
    }
    bool bytes(size_t n, std::string& s) {
        if (in.size() - at < n) return false;
        s.assign(in.substr(at, n));
        at += n;
        return true;
    }
};

}  // namespace

bool parseSource(std::string_view source, Library& lib, std::string& error) {
    if (isTaggedSource(source)) return parseTaggedSource(source, lib, error);
    lib = Library{};
    std::set<uint16_t> seen;
    Panel* cur = nullptr;
    bool titled = false;
    size_t lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read at the time of the
    // call. It returns false so that callers can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    std::string_view line;
    while (nextLine(source, line)) {
        ++lineNo;
        // Comment lines are counted before they are skipped, which keeps the numbers in messages
        // equal to those in an editor.
        if (!line.empty() && line.front() == '#') continue;
        if (line.starts_with(".") && !line.starts_with("..")) {
            std::string_view rest = line.substr(1);
            size_t sp = rest.find_first_of(" \t");
            std::string_view word = rest.substr(0, sp);
            std::string_view arg = sp == std::string_view::npos ? std::string_view{} : trim(rest.substr(sp));
            if (word == "title") {
                if (titled) return fail("a second .title");
                if (cur) return fail(".title after the first panel");
                if (arg.empty()) return fail(".title without a text");
                lib.title = arg;
                titled = true;
            } else if (word == "panel") {
                size_t idEnd = arg.find_first_of(" \t");
                std::string_view idText = arg.substr(0, idEnd);
                unsigned long id = 0;
                auto [p, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
                // The end pointer has to reach the end of the word, so "12x" is refused; "-3" and
                // a number too large for the type fail through ec.
                if (ec != std::errc{} || p != idText.data() + idText.size() || id < 1 || id > 65535)
                    return fail("a panel id must be a number from 1 to 65535");
                std::string_view title = idEnd == std::string_view::npos ? std::string_view{} : trim(arg.substr(idEnd));
                if (title.empty()) return fail("panel " + std::to_string(id) + " has no title");
                if (!seen.insert(static_cast<uint16_t>(id)).second)
                    return fail("panel " + std::to_string(id) + " appears twice");
                if (title.size() > 0xFFFF) return fail("the title is too long");
                // The previous panel is finished before push_back, because growing the vector may
                // move the panels and leave cur dangling; cur is then pointed at the new last
                // element.
                if (cur) finishText(*cur);
                lib.panels.push_back({static_cast<uint16_t>(id), std::string(title), {}});
                cur = &lib.panels.back();
            } else {
                return fail("unknown directive ." + std::string(word));
            }
            continue;
        }
        // Runs before the length check, so the dropped dot does not count towards the limit.
        if (line.starts_with("..")) line.remove_prefix(1);
        if (!cur) {
            if (trim(line).empty()) continue;
            return fail("text before the first .panel");
        }
        if (line.size() > MAX_TEXT_LINE) return fail("a text line longer than 200 characters");
        cur->text.append(line);
        cur->text += '\n';
    }
    if (cur) finishText(*cur);
    // What the whole source lacks is named at its last line (an empty
    // source has the one empty line an editor shows).
    lineNo = std::max<size_t>(lineNo, 1);
    if (!titled) return fail("the library has no .title");
    if (lib.panels.empty()) return fail("the library has no panels");
    // Writers may list panels in any order. The ids are already known to be unique, so the result
    // is strictly ascending, as decodeLibrary demands.
    std::sort(lib.panels.begin(), lib.panels.end(), [](const Panel& a, const Panel& b) { return a.id < b.id; });
    return true;
}

// Expects panels in ascending id order. A library titled "Hi" with panel 1 titled "A" and text "x"
// takes 26 bytes: 16 for the magic, version, count and title, then 10 for the panel.
std::string encodeLibrary(const Library& lib) {
    std::string out(LIBRARY_MAGIC);
    put16(out, LIBRARY_VERSION);
    put16(out, lib.panels.size());
    put16(out, lib.title.size());
    out += lib.title;
    for (const Panel& p : lib.panels) {
        put16(out, p.id);
        put16(out, p.title.size());
        out += p.title;
        put32(out, p.text.size());
        out += p.text;
    }
    return out;
}

bool decodeLibrary(std::string_view bytes, Library& lib, std::string& error) {
    lib = Library{};
    if (!bytes.starts_with(LIBRARY_MAGIC)) {
        error = "not a help library";
        return false;
    }
    Reader r{bytes, LIBRARY_MAGIC.size()};
    uint16_t version = 0, count = 0, len = 0;
    if (!r.u16(version) || !r.u16(count)) {
        error = "the library's header is cut short";
        return false;
    }
    // Checked before the rest is read, since another version need not share this layout.
    if (version != LIBRARY_VERSION) {
        error = "help library version " + std::to_string(version) + " is not supported";
        return false;
    }
    if (!r.u16(len) || !r.bytes(len, lib.title)) {
        error = "the library's title is cut short";
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        Panel p;
        uint32_t textLen = 0;
        if (!r.u16(p.id) || !r.u16(len) || !r.bytes(len, p.title) || !r.u32(textLen) || !r.bytes(textLen, p.text)) {
            error = "panel " + std::to_string(i + 1) + " of " + std::to_string(count) + " is cut short";
            return false;
        }
        // Id 0 is the help manager's "no panel": no library can offer it.
        if (p.id == 0) {
            error = "panel " + std::to_string(i + 1) + " of " + std::to_string(count) + " has id 0";
            return false;
        }
        // Less than or equal, so a repeated id is refused as well as a descending one.
        if (!lib.panels.empty() && p.id <= lib.panels.back().id) {
            error = "the panels are not in ascending order of id";
            return false;
        }
        lib.panels.push_back(std::move(p));
    }
    if (r.at != bytes.size()) {
        error = "bytes follow the last panel";
        return false;
    }
    return true;
}

}  // namespace zel::help
