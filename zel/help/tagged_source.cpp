// The tagged help source (library.h): the markup the toolkit's help writers
// use, read into the same library as the line source.
#include "help/library.h"
#include "help/source_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

namespace zel::help {

namespace {

// Turns tagged markup into a Library of titled panels, after a cheap test of whether a source is
// in that markup at all. The parser walks the source line by line and splits each line at its
// colons into plain text and tags. Text gathers in one pending line, which tags, empty source
// lines and the end of the source write out to the current panel. The first error stops the parse
// with a message naming the source line. Tag names, attribute names and symbol names are matched
// without regard to letter case.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The value of attribute name in a tag's attributes ("id=2000 name=main"),
// empty when it has none.
std::string attribute(std::string_view attrs, std::string_view name) {
    // Words are split at blanks before quotes are looked at, so even a quoted value cannot contain
    // a blank.
    size_t at = 0;
    while (at < attrs.size()) {
        while (at < attrs.size() && attrs[at] == ' ') ++at;
        size_t end = attrs.find(' ', at);
        std::string_view word =
            attrs.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        size_t eq = word.find('=');
        // Only the word from the source is lowered, so callers must pass name in lower case.
        if (eq != std::string_view::npos && lower(word.substr(0, eq)) == name) {
            std::string_view v = word.substr(eq + 1);
            // The size test keeps a lone quote character from counting as both ends; id='2000'
            // gives 2000.
            if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return std::string(v);
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return {};
}

}  // namespace

// Judges by the first line that is neither blank nor a ".*" comment. The 12 characters compared
// are exactly the length of ":helpsource.", so text may follow it on the same line.
bool isTaggedSource(std::string_view source) {
    std::string_view line;
    while (nextLine(source, line)) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line.substr(first).starts_with(".*")) continue;
        return lower(line.substr(first, 12)) == ":helpsource.";
    }
    return false;
}

// Returns true with at least one panel, ids unique and ascending. On false, error is set and lib
// may hold the panels read up to that point.
bool parseTaggedSource(std::string_view source, Library& lib, std::string& error) {
    lib = Library{};
    std::set<uint16_t> seen;
    // Points into lib.panels, so it must be set again after each push_back, which may move the
    // panels.
    Panel* cur = nullptr;
    bool titled = false, begun = false, ended = false;
    size_t lineNo = 0;
    bool lineStart = true;  // the next text begins a source line: a blank joins it to the last
    std::string para;       // the line being gathered: a paragraph or list item flows onto one line
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // Ends the current line; a long one is broken between words.
    auto flush = [&] {
        while (cur && !para.empty()) {
            std::string piece = para;
            if (piece.size() > MAX_TEXT_LINE) {
                // Searching from index MAX_TEXT_LINE lets a piece fill the limit exactly. With a
                // limit of 10, "hello big world" is cut at the blank at 9, giving "hello big" and
                // then "world". A cut of 0 would make no progress, so the text is then split at
                // the limit itself.
                size_t cut = piece.rfind(' ', MAX_TEXT_LINE);
                if (cut == std::string::npos || cut == 0) cut = MAX_TEXT_LINE;
                piece = para.substr(0, cut);
                para.erase(0, cut + (cut < para.size() && para[cut] == ' ' ? 1 : 0));
            } else {
                para.clear();
            }
            cur->text += piece;
            cur->text += '\n';
        }
        para.clear();
    };
    auto blankLine = [&] {
        flush();
        // Adds the newline only when no empty line is there yet, so several such tags in a row
        // leave a single gap and a panel never starts with one.
        if (cur && !cur->text.empty() && !cur->text.ends_with("\n\n")) cur->text += '\n';
    };
    auto addText = [&](std::string_view text) -> bool {
        std::string t;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '&') {
                size_t dot = text.find('.', i);
                // Everything from "&" to the next "." is taken as the symbol's name, so a plain
                // ampersand in the text has to be written "&amp.".
                std::string name = dot == std::string_view::npos ? "" : lower(text.substr(i + 1, dot - i - 1));
                const char* with = name == "colon" ? ":" : name == "amp" ? "&" : name == "period" ? "." : nullptr;
                if (!with) return fail("unknown symbol &" + name + ".");
                t += with;
                i = dot;
                continue;
            }
            t += text[i];
        }
        // Indentation before a tag is dropped here while lineStart stays true, so the first real
        // text of the line is still joined with a blank.
        if (t.empty() || (lineStart && t.find_first_not_of(' ') == std::string::npos)) return true;
        if (!cur) return fail("text before the first :panel");
        // Source lines "one" and "two" become "one two"; after the "- " of a list item no second
        // blank is added.
        if (lineStart && !para.empty() && para.back() != ' ' && t.front() != ' ') para += ' ';
        lineStart = false;
        para += t;
        return true;
    };
    std::string_view line;
    while (nextLine(source, line)) {
        ++lineNo;
        if (line.starts_with(".*")) continue;
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            // An empty source line ends the paragraph but leaves no gap in the panel; the gap
            // comes from tags such as :p.
            flush();
            continue;
        }
        // Comments and blank lines were skipped above, so they may still follow the end tag.
        if (ended) return fail("text after :ehelpsource.");
        lineStart = true;
        size_t at = 0;
        while (at < line.size()) {
            size_t colon = line.find(':', at);
            if (!addText(line.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at)))
                return false;
            if (colon == std::string_view::npos) break;
            // A colon begins a tag only where a tag's name follows it.
            size_t nameEnd = colon + 1;
            while (nameEnd < line.size() && std::isalnum(static_cast<unsigned char>(line[nameEnd]))) ++nameEnd;
            // "Note: see" keeps its colon as text, and so does a word that ends the line. In
            // "12:30 pm" the 30 is read as a tag name, so that colon must be written "&colon.".
            if (nameEnd == colon + 1 || (nameEnd < line.size() && line[nameEnd] != '.' && line[nameEnd] != ' ') ||
                nameEnd == line.size()) {
                if (!addText(":")) return false;
                at = colon + 1;
                continue;
            }
            // The first "." closes the tag, so an attribute value cannot contain one, and a tag
            // cannot run on to the next line.
            size_t dot = line.find('.', colon);
            if (dot == std::string_view::npos) return fail("a tag without its closing \".\"");
            std::string_view tag = line.substr(colon + 1, dot - colon - 1);
            size_t sp = tag.find(' ');
            std::string name = lower(tag.substr(0, sp));
            std::string_view attrs = sp == std::string_view::npos ? std::string_view{} : tag.substr(sp + 1);
            at = dot + 1;
            std::string_view rest = line.substr(at);
            if (name != "helpsource" && !begun) return fail(":" + name + ". before :helpsource.");
            if (name == "helpsource") {
                if (begun) return fail("a second :helpsource.");
                begun = true;
            } else if (name == "ehelpsource") {
                flush();
                ended = true;
            } else if (name == "title") {
                if (titled) return fail("a second :title.");
                if (cur) return fail(":title. after the first panel");
                std::string title(rest);
                while (!title.empty() && title.back() == ' ') title.pop_back();
                if (title.empty()) return fail(":title. without a text");
                lib.title = title;
                titled = true;
                // Skips the rest of the line, so colons and "&" symbols in a title are kept as
                // written.
                at = line.size();
            } else if (name == "panel" || name == "h1") {
                std::string idText = attribute(attrs, "id");
                if (idText.empty()) idText = attribute(attrs, "res");
                unsigned long id = 0;
                // The whole value must be digits: "12a" stops short of the end and is refused. The
                // range check makes the later casts to uint16_t lossless.
                auto [p, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
                if (idText.empty() || ec != std::errc{} || p != idText.data() + idText.size() || id < 1 ||
                    id > 65535)
                    return fail("a panel id must be a number from 1 to 65535");
                std::string title(rest);
                // For a title of blanks only, the search gives npos and erase removes everything,
                // which the empty test below then reports.
                title.erase(0, title.find_first_not_of(' '));
                while (!title.empty() && title.back() == ' ') title.pop_back();
                if (title.empty()) return fail("panel " + std::to_string(id) + " has no title");
                if (!seen.insert(static_cast<uint16_t>(id)).second)
                    return fail("panel " + std::to_string(id) + " appears twice");
                // Must come before cur changes, since the pending text still belongs to the
                // previous panel.
                flush();
                if (cur) {
                    while (!cur->text.empty() && cur->text.back() == '\n') cur->text.pop_back();
                }
                lib.panels.push_back({static_cast<uint16_t>(id), title, {}});
                cur = &lib.panels.back();
                at = line.size();
            } else if (name == "p" || name == "list" || name == "elist" || name == "ul" || name == "eul" ||
                       name == "sl" || name == "esl") {
                if (!cur) return fail(":" + name + ". before the first :panel");
                blankLine();
            } else if (name == "li") {
                if (!cur) return fail(":li. before the first :panel");
                // Ends the previous item without a gap, so items stand on consecutive lines.
                flush();
                para = "- ";
            } else if (name == "link") {
                // The tag adds nothing to the text; the words between :link and :elink flow into
                // the paragraph like any others.
                if (attribute(attrs, "refid").empty()) return fail(":link. without refid=");
            } else if (name == "elink") {
            } else {
                return fail("unknown tag :" + name + ".");
            }
        }
    }
    // Writes out the last paragraph when the source ends without :ehelpsource., which is not
    // required.
    flush();
    lineNo = std::max<size_t>(lineNo, 1);
    if (!begun) return fail("the source has no :helpsource.");
    if (!titled) return fail("the library has no :title.");
    if (lib.panels.empty()) return fail("the library has no panels");
    for (Panel& p : lib.panels) {
        while (!p.text.empty() && p.text.back() == '\n') p.text.pop_back();
        p.text.erase(0, std::min(p.text.find_first_not_of('\n'), p.text.size()));
    }
    // Ids are unique by now, so the order is fully determined. The sort moves panels, so cur must
    // not be used after it.
    std::sort(lib.panels.begin(), lib.panels.end(), [](const Panel& a, const Panel& b) { return a.id < b.id; });
    return true;
}

}  // namespace zel::help
