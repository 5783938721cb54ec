// Reading a .RC file: comments, the few preprocessor directives resource
// scripts use (#include, #define, #undef, #ifdef, #ifndef, #else, #endif),
// and the resource statements.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace zel::rc {

namespace fs = std::filesystem;

namespace {

// A piece of the script. tokenize strips a number's L and U suffixes but leaves it in the base it
// was written in, and keeps an identifier's letters as they stand, so comparing words without
// regard to case is left to the reader of the token.
struct Token {
    // tokenize does not produce End; the parser adds it after the last token of a list, so that
    // looking ahead has something to stop on.
    enum Kind { Ident, Number, Str, Punct, End } kind = End;
    std::string text;  // a string's text with its escapes undone
    Place at;
};

// A failure of the script: reported once, as "FILE:LINE: message".
struct Failure {
    // Already complete with its place, since parseWith hands it on unchanged as the error text.
    std::string message;
};

// Gives up the whole reading by throwing to parseWith, with a message such as "app.rc:12: ','
// expected, not 'END'". Being noreturn, it lets functions that must give a value, such as term,
// end in a call to it.
[[noreturn]] void fail(const Place& at, const std::string& message) {
    throw Failure{at.file + ":" + std::to_string(at.line) + ": " + message};
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts to unsigned char are needed because toupper is undefined for negative values, which a
// plain char above 0x7F can have.
bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The text with its comments turned into blanks, its line breaks kept, so
// that every line keeps its number.
std::string withoutComments(const std::string& text, const std::string& file) {
    std::string out = text;
    int line = 1;
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            for (++i; i < out.size() && out[i] != '"' && out[i] != '\n'; ++i)
                if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] != '\n') ++i;
            if (i < out.size() && out[i] == '\n') --i;  // the tokenizer reports the open string
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
            // Steps back so that the loop's ++i lands on the line break and the branch above
            // counts it; without this each // comment would make later line numbers one too small.
            --i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            // The comment's first line is kept for the message, because line moves on while the
            // end is being looked for.
            int start = line;
            out[i] = out[i + 1] = ' ';
            size_t j = i + 2;
            for (; j + 1 < out.size() && !(out[j] == '*' && out[j + 1] == '/'); ++j) {
                // Line breaks inside the comment are left in place and counted, so a comment of
                // three lines still takes up three lines for getline.
                if (out[j] == '\n')
                    ++line;
                else
                    out[j] = ' ';
            }
            if (j + 1 >= out.size()) fail({file, start}, "the comment is not closed");
            out[j] = out[j + 1] = ' ';
            i = j + 1;
        }
    }
    return out;
}

// The tokens of one line (without its directive, if any).
void tokenize(const std::string& line, const Place& at, std::vector<Token>& out) {
    // Appends to out without clearing it, which lets readText gather many lines in one list. Every
    // token of the line gets the same place.
    size_t i = 0;
    while (i < line.size()) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalpha(c) || c == '_') {
            size_t j = i;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
            out.push_back({Token::Ident, line.substr(i, j - i), at});
            i = j;
        } else if (std::isdigit(c)) {
            // Letters and digits are taken together, so "12ab" is refused as one bad number and is
            // not split into 12 and a name.
            size_t j = i;
            while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) ++j;
            std::string n = line.substr(i, j - i);
            while (!n.empty() && (n.back() == 'L' || n.back() == 'l' || n.back() == 'U' || n.back() == 'u'))
                n.pop_back();
            // As C reads them: 0x hexadecimal, a leading 0 octal.
            bool hex = n.size() > 2 && n[0] == '0' && (n[1] == 'x' || n[1] == 'X');
            // A lone 0 counts as decimal. "0x" with nothing after it is too short for hex, so it
            // is tried as octal and refused for its x.
            bool octal = !hex && n.size() > 1 && n[0] == '0';
            bool ok = !n.empty() && std::all_of(n.begin() + (hex ? 2 : 0), n.end(), [&](char d) {
                if (hex) return std::isxdigit(static_cast<unsigned char>(d)) != 0;
                return octal ? d >= '0' && d <= '7' : std::isdigit(static_cast<unsigned char>(d)) != 0;
            });
            // Ten characters are enough for 0xFFFFFFFF and 4294967295, and keep the value well
            // within the long long that term converts it to. The length is measured after the
            // suffix is gone, and the message shows the number as written.
            if (!ok || n.size() > 10) fail(at, "'" + line.substr(i, j - i) + "' is not a number");
            out.push_back({Token::Number, n, at});
            i = j;
        } else if (c == '"') {
            std::string s;
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= line.size()) fail(at, "the string is not closed on its line");
                char d = line[j];
                if (d == '"') {
                    if (j + 1 < line.size() && line[j + 1] == '"') {  // "" stands for one quote
                        s += '"';
                        ++j;
                        continue;
                    }
                    break;
                }
                // Escapes are undone here, so later steps see the real characters: \t is one tab.
                // A letter outside the list is refused, so a path written with single backslashes
                // in a string is reported or must double them.
                if (d == '\\' && j + 1 < line.size()) {
                    char e = line[++j];
                    switch (e) {
                        case 't': s += '\t'; break;
                        case 'n': s += '\n'; break;
                        case 'a': s += '\a'; break;
                        case '\\': s += '\\'; break;
                        case '"': s += '"'; break;
                        default: fail(at, std::string("unknown escape \\") + e + " in a string");
                    }
                    continue;
                }
                s += d;
            }
            out.push_back({Token::Str, s, at});
            // j stands on the closing quote, so reading goes on one past it.
            i = j + 1;
        } else if (std::string_view(",|+-(){}").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back({Token::Punct, std::string(1, static_cast<char>(c)), at});
            ++i;
        } else {
            fail(at, std::string("unexpected character '") + static_cast<char>(c) + "'");
        }
    }
}

// A file's entry of a folder, whatever the case of its letters (the
// system's names are case-blind); exact matches first.
std::optional<fs::path> entryNoCase(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    // The direct lookup comes first so that, on a case-sensitive host with both "Ids.h" and
    // "ids.h", the exact spelling wins over whichever the folder happens to list first.
    if (fs::exists(dir / name, ec)) return dir / name;
    // An error in opening or walking the folder ends the search and counts as not found. Only the
    // name is compared, so the path returned carries the spelling on disk.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (equalsNoCase(it->path().filename().string(), name)) return it->path();
    return std::nullopt;
}

// Compares part by part rather than as text, so /prog holds /prog/res and /prog itself but not
// /program. Both paths must already be canonical: a ".." or a link in them would not be seen
// through.
bool inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q) return false;
    return true;
}

// The first of two passes: it follows directives and gathers the statement lines of the .RC and
// its rcincludes as one token list, along with the defines. Parser then works from those two, so
// no name is expanded here. One Reader serves one script, and its defines carry across included
// files.
class Reader {
public:
    Reader(const fs::path& root, const Options& options, Script& script)
        : root_(root), options_(options), script_(script) {}

    // Reads one file's text: an .RC (its statements are kept) or a header
    // (only its directives count).
    void readText(const std::string& text, const std::string& name, const fs::path& dir, bool rc) {
        // The .RC itself counts as depth 1, so 15 files can be open below it. A failure leaves the
        // count raised, which does no harm because it ends the reading.
        if (++depth_ > 16) fail({name, 1}, "#include is nested too deeply");
        std::string clean = withoutComments(text, name);
        struct Cond {
            // elseSeen refuses a second #else for the same block.
            bool active, elseSeen;
        };
        // Local to this text, so a block must be closed in the file that opened it. Only the
        // innermost entry needs testing, since an entry is made active only if those around it
        // are.
        std::vector<Cond> conds;
        auto active = [&] { return conds.empty() || conds.back().active; };
        std::istringstream in(clean);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            // Files are read as binary, so a line ending in CR LF still has its CR here.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Place at{name, number};
            size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line[first] == '#') {
                size_t k = line.find_first_not_of(" \t", first + 1);
                // Blanks between # and the word are allowed, so "#  define A 1" gives what =
                // "define" and rest = " A 1".
                size_t e = k == std::string::npos ? k : line.find_first_of(" \t", k);
                std::string what =
                    k == std::string::npos ? "" : line.substr(k, e == std::string::npos ? e : e - k);
                std::string rest = e == std::string::npos ? "" : line.substr(e);
                if (what == "ifdef" || what == "ifndef") {
                    std::string n = word(rest, at);
                    // True for #ifdef of a defined name and for #ifndef of an undefined one: the
                    // two tests are equal in just those cases.
                    bool on = (defines_.count(n) != 0) == (what == "ifdef");
                    // Pushed even inside a skipped block, so that the #else and #endif that belong
                    // to it are not taken for those of the block around it.
                    conds.push_back({active() && on, false});
                } else if (what == "else") {
                    if (conds.empty() || conds.back().elseSeen) fail(at, "#else without #ifdef");
                    // An #else inside a skipped block must stay off. With the outer block off, the
                    // inner entry is off too, and turning it round without this test would switch
                    // the text on.
                    bool outer = conds.size() < 2 || conds[conds.size() - 2].active;
                    conds.back() = {outer && !conds.back().active, true};
                } else if (what == "endif") {
                    if (conds.empty()) fail(at, "#endif without #ifdef");
                    // The conditionals are handled above the test for skipped text because they
                    // are what ends the skipping; the directives below take effect only in active
                    // text.
                    conds.pop_back();
                } else if (!active()) {
                    continue;
                } else if (what == "include") {
                    include(rest, at, dir, false);
                } else if (what == "define") {
                    define(rest, at);
                } else if (what == "undef") {
                    defines_.erase(word(rest, at));
                } else if (what == "pragma") {
                } else if (what == "if" || what == "elif") {
                    fail(at, "#" + what + " is not supported (use #ifdef or #ifndef)");
                } else {
                    fail(at, "unknown directive #" + what);
                }
                continue;
            }
            // In a header, lines other than directives are dropped before tokenizing, so C
            // declarations there cannot raise faults about characters the resource language lacks.
            if (!rc || !active()) continue;
            // Resources made from files of their own (whose names the
            // tokens do not take) are not offered.
            for (const char* kind : {"ICON", "POINTER", "BITMAP", "FONT"}) {
                // Only a whole word at the start of the line counts: "ICON 1 a.ico" is refused,
                // while a line starting with ICONS goes on to the tokenizer.
                size_t n = std::strlen(kind);
                if (first != std::string::npos && equalsNoCase(line.substr(first, n), kind) &&
                    (first + n == line.size() || std::isspace(static_cast<unsigned char>(line[first + n]))))
                    fail(at, line.substr(first, n) + " resources are not supported");
            }
            // rcinclude FILE: another .RC file, read in place.
            if (first != std::string::npos && equalsNoCase(line.substr(first, 9), "rcinclude") &&
                (first + 9 == line.size() || std::isspace(static_cast<unsigned char>(line[first + 9])))) {
                // Handled on the raw line, before tokenizing, because a file name may hold
                // characters such as '.' that tokenize refuses.
                include(line.substr(first + 9), at, dir, true);
                continue;
            }
            // Tokens of successive lines run together in one list, so a statement may be spread
            // over lines; an rcinclude's tokens fall where its line stood.
            tokenize(line, at, tokens_);
        }
        if (!conds.empty()) fail({name, number}, "#ifdef without #endif");
        --depth_;
    }

    std::vector<Token>& tokens() { return tokens_; }
    const std::map<std::string, std::vector<Token>>& defines() const { return defines_; }

private:
    // Used where a directive takes just one name: "#ifdef A B" fails, as does a number or nothing
    // at all.
    static std::string word(const std::string& rest, const Place& at) {
        std::vector<Token> t;
        tokenize(rest, at, t);
        if (t.size() != 1 || t[0].kind != Token::Ident) fail(at, "a name is expected");
        return t[0].text;
    }

    void define(const std::string& rest, const Place& at) {
        size_t k = rest.find_first_not_of(" \t");
        if (k == std::string::npos) fail(at, "#define without a name");
        size_t e = k;
        while (e < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[e])) || rest[e] == '_')) ++e;
        std::string n = rest.substr(k, e - k);
        if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) fail(at, "#define without a name");
        // As in C, it is the bracket touching the name that makes a macro with parameters:
        // "#define A(x)" is refused, but "#define A (1)" gives A the value (1).
        if (e < rest.size() && rest[e] == '(')
            fail(at, "#define " + n + ": macros with parameters are not supported");
        std::vector<Token> value;
        tokenize(rest.substr(e), at, value);
        // Kept as tokens and not worked out yet, so a value may use a name that is defined further
        // down. No value at all is allowed, as for an include guard, and a second #define of the
        // name replaces the first.
        defines_[n] = value;
    }

    void include(std::string arg, const Place& at, const fs::path& dir, bool rc) {
        // For an argument of blanks alone the search gives npos, and erasing from 0 then empties
        // it; the next line's npos + 1 wraps to 0 and is harmless.
        arg.erase(0, arg.find_first_not_of(" \t"));
        arg.erase(arg.find_last_not_of(" \t") + 1);
        // A name with a control character in it (a NUL above all, which the
        // host's calls would take as the name's end) names no file.
        for (unsigned char c : arg)
            if (c < 0x20 || c == 0x7F) fail(at, "a file name to include holds a control character");
        if (arg.size() >= 2 && arg.front() == '<' && arg.back() == '>') {
            std::string n = arg.substr(1, arg.size() - 2);
            if (rc) fail(at, "rcinclude names a file of the program's folder");
            // With no separators or dots-only names allowed, the lookup below cannot leave the
            // listed toolkit folders.
            if (n.empty() || n.find_first_of("/\\:") != std::string::npos || n == "." || n == "..")
                fail(at, "<" + n + "> is not a toolkit header");
            for (const fs::path& d : options_.toolkitIncludeDirs)
                if (entryNoCase(d, n)) {
                    // The header is only noted for the output and not read, so its names stay
                    // undefined here and term passes them through as text.
                    if (std::find(script_.toolkitIncludes.begin(), script_.toolkitIncludes.end(), n) ==
                        script_.toolkitIncludes.end())
                        script_.toolkitIncludes.push_back(n);
                    return;
                }
            fail(at, "<" + n + "> is not a toolkit header");
        }
        if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
            arg = arg.substr(1, arg.size() - 2);
        else if (!rc || arg.empty())
            fail(at, "#include takes \"FILE\" or <FILE>");
        // Done before the test for a leading '/', so that "\ids.h" is refused as an absolute path
        // just as "/ids.h" is.
        std::replace(arg.begin(), arg.end(), '\\', '/');
        if (arg.empty() || arg[0] == '/' || arg.find(':') != std::string::npos)
            fail(at, "\"" + arg + "\" must be a path relative to the program's folder");
        // Walks down from the including file's folder one part at a time, because each folder on
        // the way may be spelled in another case. From /prog/res, "..\INC\ids.h" goes to /prog,
        // then /prog/inc, then the file.
        fs::path p = dir;
        for (const fs::path& part : fs::path(arg)) {
            std::string s = part.string();
            if (s == "." || s.empty()) continue;
            if (s == "..") {
                p = p.parent_path();
                continue;
            }
            std::optional<fs::path> found = entryNoCase(p, s);
            if (!found) fail(at, "cannot find \"" + arg + "\"");
            p = *found;
        }
        std::error_code ec;
        // The check against the root comes after links and ".." are resolved, so it judges the
        // place really reached and not the way it was written.
        fs::path real = fs::canonical(p, ec);
        if (ec || !inside(root_, real)) fail(at, "\"" + arg + "\" lies outside the program's folder");
        if (!fs::is_regular_file(real, ec)) fail(at, "\"" + arg + "\" is not a file");
        // open_ holds the files still being read, by canonical path, so two spellings of one file
        // are the same entry.
        if (open_.count(real)) fail(at, "\"" + arg + "\" includes itself");
        std::ifstream f(real, std::ios::binary);
        std::ostringstream text;
        text << f.rdbuf();
        // Tests f and not text: copying an empty file sets the failure bit of the output stream,
        // yet an empty file is a valid one to include.
        if (!f) fail(at, "cannot read \"" + arg + "\"");
        open_.insert(real);
        // Messages name the file relative to the root folder, while its own includes are looked up
        // from the folder it lies in.
        readText(text.str(), fs::relative(real, root_).generic_string(), real.parent_path(), rc);
        // Taken out again once read, so the same file may be included a second time further on.
        open_.erase(real);
    }

    fs::path root_;
    const Options& options_;
    Script& script_;
    std::map<std::string, std::vector<Token>> defines_;
    std::vector<Token> tokens_;
    std::set<fs::path> open_;
    int depth_ = 0;
};

// A value of an expression: its C text, and its number when every part of it
// is known here.
struct Value {
    // A decimal number, a single name, or text in brackets; thanks to this, callers can join it to
    // other text without changing its meaning.
    std::string c;
    // Empty as soon as a name left to the C compiler takes part. "10 + 5" has n = 15, while
    // "DID_OK + 1" has only its text, "(DID_OK + 1)".
    std::optional<long long> n;
};

// The second pass: a recursive descent over the tokens with one token of lookahead, adding each
// finished resource to the script. Macros are expanded in term alone, so a #define cannot stand
// for a keyword or a string.
class Parser {
public:
    // Keeps references to all three, so they must outlive the parser, and adds the End token to
    // the caller's own list. End takes the last token's place, so a fault at the end of the file
    // points at the last line that held something.
    Parser(std::vector<Token>& tokens, const std::map<std::string, std::vector<Token>>& defines, Script& script)
        : t_(tokens), defines_(defines), script_(script) {
        Place last = t_.empty() ? Place{"", 0} : t_.back().at;
        t_.push_back({Token::End, "", last});
    }

    void run() {
        while (peek().kind != Token::End) statement();
    }

private:
    // Looking past the end gives End again, so callers need no bounds check.
    const Token& peek(size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
    const Token& next() {
        const Token& t = t_[pos_];
        // Does not move past End, so repeated calls there keep returning it.
        if (pos_ + 1 < t_.size()) ++pos_;
        return t;
    }
    bool isWord(const Token& t, const char* w) const { return t.kind == Token::Ident && equalsNoCase(t.text, w); }
    bool isPunct(const Token& t, char c) const { return t.kind == Token::Punct && t.text[0] == c; }
    static std::string shown(const Token& t) {
        if (t.kind == Token::End) return "the end of the file";
        if (t.kind == Token::Str) return "a string";
        return "'" + t.text + "'";
    }
    void comma() {
        if (!isPunct(peek(), ',')) fail(peek().at, "',' expected, not " + shown(peek()));
        next();
    }
    bool optionalComma() {
        if (!isPunct(peek(), ',')) return false;
        next();
        return true;
    }
    // Takes a string token only; a name defined as a string is not expanded here.
    std::string string() {
        if (peek().kind != Token::Str) fail(peek().at, "a string expected, not " + shown(peek()));
        return next().text;
    }
    void begin() {
        if (isWord(peek(), "BEGIN") || isPunct(peek(), '{')) {
            next();
            return;
        }
        fail(peek().at, "BEGIN expected, not " + shown(peek()));
    }
    // Consumes the END or '}' when it returns true, so it must be called once for each block to be
    // closed. BEGIN may be closed by '}' and '{' by END.
    bool atEnd() {
        if (isWord(peek(), "END") || isPunct(peek(), '}')) {
            next();
            return true;
        }
        if (peek().kind == Token::End) fail(peek().at, "END expected before the end of the file");
        return false;
    }

    // expr := term (('+' | '-' | '|') term)*
    Value expr() {
        // The three operators have equal rank and are taken from the left: 1 | 2 + 1 is (1 | 2) +
        // 1 = 4. The brackets in the text form make the C compiler keep the same order.
        Value v = term();
        while (isPunct(peek(), '+') || isPunct(peek(), '-') || isPunct(peek(), '|')) {
            char op = next().text[0];
            Value r = term();
            if (v.n && r.n) {
                long long n = op == '+' ? *v.n + *r.n : op == '-' ? *v.n - *r.n : (*v.n | *r.n);
                // Known parts are folded as they come, so 1 + 2 + DID_OK becomes "(3 + DID_OK)".
                v = {std::to_string(n), n};
            } else {
                // The blanks around the operator matter when the right side is negative: "A - -5"
                // must not run together as "--5".
                v = {"(" + v.c + " " + op + " " + r.c + ")", std::nullopt};
            }
        }
        return v;
    }
    Value term() {
        const Token& t = peek();
        if (isPunct(t, '(')) {
            next();
            Value v = expr();
            if (!isPunct(peek(), ')')) fail(peek().at, "')' expected, not " + shown(peek()));
            next();
            return v.n ? v : Value{"(" + v.c + ")", std::nullopt};
        }
        if (isPunct(t, '-')) {
            next();
            Value v = term();
            if (v.n) return {std::to_string(-*v.n), -*v.n};
            return {"(-" + v.c + ")", std::nullopt};
        }
        if (t.kind == Token::Number) {
            next();
            // Base 0 reads the prefixes tokenize has already checked: 0x10 is 16 and 010 is 8. The
            // text passed on is decimal.
            long long n = std::stoll(t.text, nullptr, 0);
            return {std::to_string(n), n};
        }
        if (t.kind == Token::Ident && !reserved(t.text)) {
            Token name = next();
            auto d = defines_.find(name.text);
            if (d == defines_.end()) return {name.text, std::nullopt};  // the toolkit's: the C compiler knows it
            if (d->second.empty()) fail(name.at, name.text + " is defined without a value");
            // Counts definitions nested in one another, not uses in a row. With "#define A A" the
            // 33rd step fails, where the recursion would otherwise not end.
            if (++expanding_ > 32) fail(name.at, name.text + " is defined in terms of itself");
            // The definition's tokens, read as an expression of their own.
            std::vector<Token> saved;
            // The definition takes the place of the token list for a while so that expr can read
            // it unchanged. pos_ already stands after the name, so restoring both resumes there.
            saved.swap(t_);
            size_t savedPos = pos_;
            t_ = d->second;
            for (Token& k : t_) k.at = name.at;  // faults show where the name is used
            t_.push_back({Token::End, "", name.at});
            pos_ = 0;
            Value v = expr();
            // Tokens left over mean the definition is more than one expression, such as "1, 2",
            // and it is refused once the list is restored.
            bool whole = peek().kind == Token::End;
            t_.swap(saved);
            pos_ = savedPos;
            --expanding_;
            if (!whole) fail(name.at, name.text + " is not defined as a number");
            // With "#define BASE 100", BASE + 1 still folds to 101, because the number is carried
            // along with the text.
            return {v.n ? v.c : "(" + v.c + ")", v.n};
        }
        fail(t.at, "a number or a name expected, not " + shown(t));
    }
    // Drops the number and keeps the text, so resources hold 16 for 0x10 and "(DID_OK + 1)" for a
    // sum with a toolkit name.
    Expr number() { return {expr().c}; }

    // These words cannot be names in an expression. Otherwise a missing number before END would
    // let END through as a toolkit name, and the block would seem to have no end.
    static bool reserved(const std::string& w) {
        static const char* words[] = {"BEGIN",     "END",          "MENU",        "SUBMENU",    "MENUITEM",
                                      "SEPARATOR", "ACCELTABLE",   "DLGTEMPLATE", "DIALOG",     "STRINGTABLE",
                                      "HELPTABLE", "HELPSUBTABLE", "HELPITEM",    "HELPSUBITEM"};
        for (const char* k : words)
            if (equalsNoCase(w, k)) return true;
        return false;
    }

    // The memory options a resource's header may carry, which mean nothing here.
    void memoryOptions() {
        static const char* words[] = {"PRELOAD",     "LOADONCALL", "FIXED", "MOVEABLE",
                                      "DISCARDABLE", "PURE",       "IMPURE"};
        // Goes round until a pass over the list finds nothing, so the options may come in any
        // order and be repeated.
        for (bool more = true; more;) {
            more = false;
            for (const char* w : words)
                if (isWord(peek(), w)) {
                    next();
                    more = true;
                }
        }
    }

    void statement() {
        const Token& t = peek();
        // Copied before the keyword is consumed, so the resource's place is the line of its
        // keyword.
        Place at = t.at;
        if (isWord(t, "MENU")) {
            next();
            // Members in braces are set from left to right, so number() reads the id right after
            // the keyword. The help tables and their items rely on the same order.
            Menu m{at, number(), {}};
            memoryOptions();
            menuItems(m.items);
            script_.menus.push_back(std::move(m));
        } else if (isWord(t, "ACCELTABLE")) {
            next();
            accelTable(at);
        } else if (isWord(t, "DLGTEMPLATE")) {
            next();
            dialogTemplate(at);
        } else if (isWord(t, "STRINGTABLE")) {
            next();
            memoryOptions();
            begin();
            while (!atEnd()) {
                Place p = peek().at;
                Expr id = number();
                // The comma between id and text may be left out: the string token ends the
                // expression anyway.
                optionalComma();
                script_.strings.push_back({p, id, string()});
            }
        } else if (isWord(t, "HELPTABLE")) {
            next();
            HelpTable h{at, number(), {}};
            memoryOptions();
            begin();
            while (!atEnd()) {
                if (!isWord(peek(), "HELPITEM")) fail(peek().at, "HELPITEM expected, not " + shown(peek()));
                Place p = next().at;
                HelpItem i{p, number(), {}, {}};
                comma();
                // All three numbers of a HELPITEM are required, in the order window, subtable,
                // extended panel.
                i.subTable = number();
                comma();
                i.extPanel = number();
                h.items.push_back(i);
            }
            script_.helpTables.push_back(std::move(h));
        } else if (isWord(t, "HELPSUBTABLE")) {
            next();
            HelpSubTable h{at, number(), {}};
            memoryOptions();
            if (isWord(peek(), "SUBITEMSIZE")) {
                next();
                // The size is read, so it must be a valid expression, but it is not kept: each
                // subitem below is just an item and a panel.
                number();
            }
            begin();
            while (!atEnd()) {
                if (!isWord(peek(), "HELPSUBITEM")) fail(peek().at, "HELPSUBITEM expected, not " + shown(peek()));
                Place p = next().at;
                HelpSubItem i{p, number(), {}};
                comma();
                i.panel = number();
                h.items.push_back(i);
            }
            script_.helpSubTables.push_back(std::move(h));
        } else {
            fail(at, "a resource statement expected, not " + shown(t));
        }
    }

    void menuItems(std::vector<MenuItem>& items) {
        begin();
        while (!atEnd()) {
            const Token& t = peek();
            MenuItem item;
            item.at = t.at;
            if (isWord(t, "MENUITEM")) {
                next();
                // A separator ends here, with no text, id, style or attribute of its own.
                if (isWord(peek(), "SEPARATOR")) {
                    next();
                    item.separator = true;
                    items.push_back(item);
                    continue;
                }
            } else if (isWord(t, "SUBMENU")) {
                next();
                item.submenu = true;
            } else {
                fail(t.at, "MENUITEM or SUBMENU expected, not " + shown(t));
            }
            item.text = string();
            comma();
            item.id = number();
            // A style or attribute that is not given stays an empty Expr, which differs from a
            // written 0.
            if (optionalComma()) item.style = number();
            if (optionalComma()) item.attr = number();
            // The submenu's own BEGIN block comes after its numbers and is read by the same
            // function, so menus nest.
            if (item.submenu) menuItems(item.items);
            items.push_back(std::move(item));
        }
    }

    void accelTable(const Place& at) {
        AccelTable table{at, number(), {}};
        memoryOptions();
        begin();
        while (!atEnd()) {
            Accel a;
            a.at = peek().at;
            bool isChar = false;
            if (peek().kind == Token::Str) {
                Token s = next();
                // "a" is the character; "^a" its control character.
                unsigned char ch = 0;
                // The length decides: "^" alone is that character, 94, while "^a" is 'A' - '@' =
                // 65 - 64 = 1. Upper case comes first so that "^a" and "^A" give the same key.
                if (s.text.size() == 1)
                    ch = static_cast<unsigned char>(s.text[0]);
                else if (s.text.size() == 2 && s.text[0] == '^' &&
                         std::isalpha(static_cast<unsigned char>(s.text[1])))
                    ch = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(s.text[1])) - '@');
                else
                    fail(s.at, "an accelerator's key is one character (or ^ and a letter)");
                a.key = {std::to_string(ch)};
                isChar = true;
            } else {
                a.key = number();
            }
            comma();
            a.cmd = number();
            std::string flags;
            bool keyKind = false;
            while (optionalComma()) {
                static const std::pair<const char*, const char*> names[] = {
                    {"VIRTUALKEY", "AF_VIRTUALKEY"}, {"SCANCODE", "AF_SCANCODE"},     {"CHAR", "AF_CHAR"},
                    {"SHIFT", "AF_SHIFT"},           {"CONTROL", "AF_CONTROL"},       {"ALT", "AF_ALT"},
                    {"LONEKEY", "AF_LONEKEY"},       {"SYSCOMMAND", "AF_SYSCOMMAND"}, {"HELP", "AF_HELP"}};
                const Token& f = peek();
                const char* found = nullptr;
                for (auto& [w, c] : names)
                    if (isWord(f, w)) found = c;
                // Options are fixed words and not expressions, so the toolkit's own AF_SHIFT is
                // refused where SHIFT is expected.
                if (!found) fail(f.at, "an accelerator option expected, not " + shown(f));
                next();
                std::string c = found;
                // Remembers that the script itself said what sort of key this is; SHIFT, ALT and
                // the others do not settle that.
                if (c == "AF_VIRTUALKEY" || c == "AF_SCANCODE" || c == "AF_CHAR") keyKind = true;
                flags += (flags.empty() ? "" : " | ") + c;
            }
            // A quoted key is a character unless told otherwise: "a" with SHIFT gives key 97 and
            // "AF_SHIFT | AF_CHAR". A number alone could be any of the three sorts, so it must
            // name one.
            if (!keyKind && isChar) flags += (flags.empty() ? "" : " | ") + std::string("AF_CHAR");
            if (!keyKind && !isChar) fail(a.at, "a key given by number needs VIRTUALKEY, SCANCODE or CHAR");
            a.flags = {flags};
            table.entries.push_back(a);
        }
        script_.accelTables.push_back(std::move(table));
    }

    void dialogTemplate(const Place& at) {
        Dialog d;
        d.at = at;
        d.id = number();
        memoryOptions();
        // Opens the template's block; a second one inside it, opened after the DIALOG line, holds
        // the controls.
        begin();
        if (!isWord(peek(), "DIALOG")) fail(peek().at, "DIALOG expected, not " + shown(peek()));
        next();
        d.title = string();
        comma();
        number();  // the dialog frame's own id: the template's serves
        comma();
        box(d.x, d.y, d.cx, d.cy);
        // Left out, these are written as "0" and not left empty, so both have a C value.
        d.style = {"0"};
        d.createFlags = {"0"};
        if (optionalComma()) d.style = number();
        if (optionalComma()) d.createFlags = number();
        begin();
        while (!atEnd()) d.items.push_back(control());
        // The loop above has consumed the inner END, so this call consumes the outer one. Anything
        // else here, such as a second DIALOG, is refused.
        if (!atEnd()) fail(peek().at, "END of the DLGTEMPLATE expected, not " + shown(peek()));
        script_.dialogs.push_back(std::move(d));
    }

    // A window's place and size: x, y, cx, cy.
    void box(Expr& x, Expr& y, Expr& cx, Expr& cy) {
        x = number();
        comma();
        y = number();
        comma();
        cx = number();
        comma();
        cy = number();
    }

    DialogItem control() {
        struct Kind {
            const char* word;
            const char* klass;
            const char* style;  // the statement's own style, to which a given one is added
            bool text;
        };
        static const Kind kinds[] = {
            {"LTEXT", "WC_STATIC", "SS_TEXT | DT_LEFT | WS_GROUP | WS_VISIBLE", true},
            {"RTEXT", "WC_STATIC", "SS_TEXT | DT_RIGHT | WS_GROUP | WS_VISIBLE", true},
            {"CTEXT", "WC_STATIC", "SS_TEXT | DT_CENTER | WS_GROUP | WS_VISIBLE", true},
            {"GROUPBOX", "WC_STATIC", "SS_GROUPBOX | WS_GROUP | WS_VISIBLE", true},
            {"ENTRYFIELD", "WC_ENTRYFIELD", "ES_LEFT | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE", true},
            {"PUSHBUTTON", "WC_BUTTON", "BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE", true},
            {"DEFPUSHBUTTON", "WC_BUTTON", "BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE", true},
            {"CHECKBOX", "WC_BUTTON", "BS_CHECKBOX | WS_TABSTOP | WS_VISIBLE", true},
            {"AUTOCHECKBOX", "WC_BUTTON", "BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE", true},
            {"LISTBOX", "WC_LISTBOX", "WS_TABSTOP | WS_VISIBLE", false},
        };
        const Token& t = peek();
        const Kind* kind = nullptr;
        for (const Kind& k : kinds)
            if (isWord(t, k.word)) kind = &k;
        if (!kind) fail(t.at, "a control statement expected, not " + shown(t));
        DialogItem item;
        item.at = next().at;
        item.klass = kind->klass;
        // LISTBOX has no text, so its id follows the keyword directly; the other statements need a
        // string and a comma first.
        if (kind->text) {
            item.text = string();
            comma();
        }
        item.id = number();
        comma();
        box(item.x, item.y, item.cx, item.cy);
        item.style = {kind->style};
        // A given style can add to the statement's own but not take from it: LTEXT with WS_BORDER
        // gives "SS_TEXT | DT_LEFT | WS_GROUP | WS_VISIBLE | WS_BORDER". A sum comes from expr in
        // brackets, so the join does not alter it.
        if (optionalComma()) item.style = {std::string(kind->style) + " | " + expr().c};
        return item;
    }

    std::vector<Token>& t_;
    const std::map<std::string, std::vector<Token>>& defines_;
    Script& script_;
    size_t pos_ = 0;
    int expanding_ = 0;
};

// Runs both passes and turns a Failure into false and its message. Resources are added as they are
// finished, so after false the script may hold those that came before the fault.
bool parseWith(const std::function<void(Reader&)>& read, const fs::path& root, const Options& options,
               Script& script, std::string& error) {
    try {
        Reader reader(root, options, script);
        read(reader);
        // A copy, because Parser adds its End token to the list and swaps it about. The defines
        // are only referred to, so reader has to live until run is done.
        std::vector<Token> tokens = reader.tokens();
        Parser parser(tokens, reader.defines(), script);
        parser.run();
        return true;
    } catch (const Failure& f) {
        error = f.message;
        return false;
    }
}

}  // namespace

bool parseText(const std::string& text, const std::string& name, const fs::path& dir, const Options& options,
               Script& script, std::string& error) {
    std::error_code ec;
    // Made canonical once here, since inside compares the parts of paths and each included file's
    // path is canonical as well.
    fs::path here = fs::canonical(dir, ec);
    fs::path root = options.programFolder.empty() ? here : fs::canonical(options.programFolder, ec);
    if (ec) {
        error =
            (options.programFolder.empty() ? dir : options.programFolder).string() + ": cannot read the folder";
        return false;
    }
    // A program folder given in the options must be the .RC's own folder or one above it.
    if (!inside(root, here)) {
        error = name + ": lies outside the program's folder " + root.string();
        return false;
    }
    // With the root /prog and the script app.rc in /prog/res, messages show "res/app.rc", in line
    // with the names given to included files.
    std::string shown = here == root ? name : (fs::relative(here, root) / name).generic_string();
    return parseWith([&](Reader& r) { r.readText(text, shown, here, true); }, root, options, script, error);
}

bool parseFile(const fs::path& path, const Options& options, Script& script, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    if (!f) {
        error = path.string() + ": cannot read the file";
        return false;
    }
    // A bare file name has an empty parent path, which canonical could not resolve, so the current
    // folder is named outright.
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    return parseText(text.str(), path.filename().string(), dir, options, script, error);
}

}  // namespace zel::rc
