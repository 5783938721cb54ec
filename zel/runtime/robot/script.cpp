// Parsing and formatting the robot's script lines (script.h).
#include "script.h"

#include "control/transcript.h"

#include <strings.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace zel::robot {

namespace {

using win::drive::ControlClass;
using win::drive::ControlName;
using win::drive::MenuItemName;
using win::drive::WindowName;
namespace observe = win::observe;

// Thrown by tokenize and LineParser for a line that can't be read. parseLine catches it and turns
// it into its false result and error text, so the helpers below need no error returns of their
// own.
struct Failure {
    std::string message;
};

// The quoted flag outlives the quotes themselves: it lets the parser tell the keyword gone from a
// text "gone", and a menu id 3 from a label "3".
struct Token {
    std::string text;
    bool quoted = false;
};

// '\r' counts as blank so that a line ending in CR LF leaves no stray character on its last word;
// parse() has already cut at the '\n'.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits one line into bare words and quoted texts. A blank or comment-only line gives an empty
// list, which parseLine takes as no command.
std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (blank(c)) {
            ++i;
            continue;
        }
        // '#' starts a comment only where a token would start. Within a word it is kept, so a#b is
        // one word, and within a quoted text it belongs to the text.
        if (c == '#') break;
        if (c == '"') {
            Token t;
            size_t used = 0;
            if (!zel::transcript::unquote(std::string_view(line).substr(i), t.text, used))
                throw Failure{"malformed text"};
            t.quoted = true;
            out.push_back(t);
            // used is the length of the quoted form in the line, which can differ from the length
            // of t.text. No blank is required after it: "a"b gives two tokens.
            i += used;
            continue;
        }
        size_t j = i;
        while (j < line.size() && !blank(line[j])) ++j;
        out.push_back({line.substr(i, j - i), false});
        i = j;
    }
    return out;
}

// Succeeds only if the whole string is a number. Base 0 takes the C prefixes: 0x10 is 16 and 010
// is 8, so a leading zero changes an id's value. The sign is accepted here and left to the
// callers' range checks.
bool parseNumber(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 0);  // out of range: LONG_MIN or LONG_MAX, refused as ids
    return end && *end == 0;
}

// A key with a name in scripts. ch is the character the key also produces, 0 if none; parseKey
// sets KC_CHAR from it.
struct Named {
    const char* name;
    USHORT vk;
    USHORT ch;
};
// Used both ways, by parseKey and keyName. parseKey compares the names exactly, case included, so
// enter is unknown.
const Named KEYS[] = {
    {"Enter", VK_ENTER, '\r'},
    {"Esc", VK_ESC, 0x1B},
    {"Tab", VK_TAB, '\t'},
    {"BackTab", VK_BACKTAB, 0},
    {"Up", VK_UP, 0},
    {"Down", VK_DOWN, 0},
    {"Left", VK_LEFT, 0},
    {"Right", VK_RIGHT, 0},
    {"Space", VK_SPACE, ' '},
    {"Home", VK_HOME, 0},
    {"End", VK_END, 0},
    {"PageUp", VK_PAGEUP, 0},
    {"PageDown", VK_PAGEDOWN, 0},
    {"Delete", VK_DELETE, 0},
    {"Insert", VK_INSERT, 0},
    {"Backspace", VK_BACKSPACE, 8},
    // the main keyboard's Return key (Enter is the keypad's, which programs
    // take alike)
    {"Newline", VK_NEWLINE, '\r'},
};

// Read by the answer command, which ignores case, and by buttonName, which gives the spelling
// here: answer ok is formatted as answer OK.
const std::pair<const char*, USHORT> BUTTONS[] = {
    {"OK", MBID_OK},       {"Yes", MBID_YES},       {"No", MBID_NO},
    {"Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}, {"Help", MBID_HELP},
    {"Retry", MBID_RETRY}, {"Abort", MBID_ABORT},   {"Ignore", MBID_IGNORE},
};

// Reads one line's words into a command.
class LineParser {
public:
    // One parser serves one line: pos_ only moves forward through toks_, so command() can be
    // called once.
    explicit LineParser(std::vector<Token> toks) : toks_(std::move(toks)) {}

    // The first word picks the command, and each branch reads its operands in the order format()
    // writes them. Whatever goes wrong on the way is thrown as a Failure.
    Command command() {
        Command c;
        std::string cmd = word();
        if (cmd == "wait")
            waitCommand(c);
        else if (cmd == "expect")
            expectCommand(c);
        else if (cmd == "click" || cmd == "dblclick") {
            c.op = cmd == "click" ? Op::Click : Op::DblClick;
            // Must be set before controlRef() runs, which otherwise refuses a window named by its
            // title.
            titledClick_ = true;
            c.control = controlRef();
        } else if (cmd == "key") {
            c.op = Op::Key;
            c.text = anyWord();
            // The stroke is parsed only to refuse a bad key while the script is being read; the
            // command keeps the text as written.
            KeyStroke k;
            if (!parseKey(c.text, k)) throw Failure{"unknown key '" + c.text + "'"};
        } else if (cmd == "menu") {
            c.op = Op::Menu;
            c.item = menuItemRef();
        } else if (cmd == "select") {
            c.op = Op::Select;
            c.control = controlRef();
            c.text = text();
        } else if (cmd == "answer") {
            c.op = Op::Answer;
            std::string b = word();
            // button doubles as the found flag: 0 after the loop means that no name matched, so no
            // entry of BUTTONS may have the value 0.
            for (auto& [n, v] : BUTTONS)
                if (strcasecmp(n, b.c_str()) == 0) c.button = v;
            if (!c.button) throw Failure{"unknown button '" + b + "'"};
        } else if (cmd == "insert" || cmd == "eject") {
            c.op = cmd == "insert" ? Op::Insert : Op::Eject;
            std::string d = word();
            // Exactly a letter and a colon. The casts matter because isalpha and toupper are
            // undefined for negative char values other than EOF.
            if (d.size() != 2 || d[1] != ':' || !std::isalpha(static_cast<unsigned char>(d[0])))
                throw Failure{"expected a drive such as A:, found '" + d + "'"};
            c.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
            // Only insert takes a second operand. After eject A: a further word is left over and
            // done() refuses it.
            if (c.op == Op::Insert) c.text = anyWord();
        } else if (cmd == "screenshot") {
            c.op = Op::Screenshot;
            c.text = anyWord();
        } else {
            throw Failure{"unknown command '" + cmd + "'"};
        }
        // Operands are read only as far as the command needs, so this is what rejects trailing
        // words: click desktop 5 6 fails with "unexpected '6'".
        done();
        return c;
    }

private:
    bool more() const { return pos_ < toks_.size(); }
    // Every operand that must be present comes through here, so a line that ends too early fails
    // as an incomplete command rather than reading past toks_.
    const Token& peek() const {
        if (!more()) throw Failure{"incomplete command"};
        return toks_[pos_];
    }
    // Takes a bare word only. Keywords and numbers are read with it, so neither can be written in
    // quotes.
    std::string word() {
        const Token& t = peek();
        if (t.quoted) throw Failure{"unexpected text " + zel::transcript::quote(t.text)};
        ++pos_;
        return t.text;
    }
    // A word or a quoted text: a key, a folder, a file.
    std::string anyWord() {
        const Token& t = peek();
        ++pos_;
        return t.text;
    }
    // The counterpart of word(): titles, labels and expected texts must be quoted even when they
    // are a single word.
    std::string text() {
        const Token& t = peek();
        if (!t.quoted) throw Failure{"expected a quoted text, found '" + t.text + "'"};
        ++pos_;
        return t.text;
    }
    long number(const char* what) {
        std::string w = word();
        long v;
        if (!parseNumber(w, v)) throw Failure{std::string("expected ") + what + ", found '" + w + "'"};
        return v;
    }
    // Window, control and menu item ids are 16 bits: a larger number would
    // wrap to another id.
    static USHORT idOf(const std::string& w, long v, const char* what) {
        // The check has to come before the cast: 65536 would become 0 and -1 would become 65535.
        // The message shows the word as written, so 0x10000 is not reported in decimal.
        if (v < 0 || v > 0xFFFF) throw Failure{std::string(what) + " must be 0 to 65535, not " + w};
        return static_cast<USHORT>(v);
    }
    USHORT id(const char* what) {
        // Copied before number() moves past the token, so that idOf can quote it.
        std::string w = peek().text;
        return idOf(w, number(what), what);
    }
    // Optional and last on the line: no more words means no value, which stays distinct from an
    // explicit 0.
    std::optional<double> seconds() {
        if (!more()) return std::nullopt;
        std::string w = word();
        char* end = nullptr;
        double v = std::strtod(w.c_str(), &end);
        // strtod also reads words such as inf and nan. isfinite is what stops nan, since both
        // range comparisons are false for it.
        if (w.empty() || !end || *end || !std::isfinite(v) || v < 0 || v > MAX_WAIT)
            throw Failure{"expected seconds (0 to " + std::to_string(int(MAX_WAIT)) + "), found '" + w + "'"};
        // Without the addition, format() would write the minus sign back out.
        return v + 0.0;  // -0 is 0
    }
    void done() {
        if (more()) throw Failure{"unexpected '" + toks_[pos_].text + "'"};
    }

    // Reads what nameOf(WindowName) writes: desktop, folder "F", window "T", or a kind with its id
    // such as dialog 100. The first three carry no id and are told apart by shell, as all are of
    // kind Frame.
    WindowName windowRef() {
        std::string k = word();
        WindowName r;
        if (k == "desktop" || k == "folder") {
            r.kind = observe::Top::Frame;
            r.shell = k == "desktop" ? win::drive::Shell::Desktop : win::drive::Shell::Folder;
            if (r.shell == win::drive::Shell::Folder) r.folder = text();
            return r;
        }
        if (k == "window") {
            r.kind = observe::Top::Frame;
            r.shell = win::drive::Shell::Titled;
            r.title = text();
            return r;
        }
        if (k == "frame")
            r.kind = observe::Top::Frame;
        else if (k == "dialog")
            r.kind = observe::Top::Dialog;
        else if (k == "msgbox")
            r.kind = observe::Top::MsgBox;
        else
            throw Failure{"unknown window kind '" + k + "'"};
        r.id = id("a window id");
        return r;
    }

    // A window followed by an optional class word and an id, as in dialog 100 button 0x65, which
    // is id 101. The class may be left out: dialog 100 101 names the same id and leaves cls at its
    // default.
    ControlName controlRef() {
        ControlName c;
        c.window = windowRef();
        // a window named by its title may be another program's: a script
        // names none of its controls, and clicks it at its centre
        if (c.window.shell == win::drive::Shell::Titled) {
            if (!titledClick_) throw Failure{"a window named by its title has no controls to name"};
            return c;
        }
        std::string w = word();
        if (w == "static" || w == "button" || w == "list" || w == "menu") {
            c.cls = w == "static"   ? ControlClass::Static
                    : w == "button" ? ControlClass::Button
                    : w == "list"   ? ControlClass::List
                                    : ControlClass::Menu;
            // The class word has been used up, so the next word must be the id; without one the
            // command is incomplete.
            w = word();
        }
        long v;
        if (!parseNumber(w, v)) throw Failure{"expected a control id, found '" + w + "'"};
        c.id = idOf(w, v, "a control id");
        return c;
    }

    // A menu item named by its label (a quoted text) or its id.
    MenuItemName menuItemRef() {
        MenuItemName m;
        // The quotes alone decide: menu "3" looks for the label 3, menu 3 for the id.
        m.byLabel = peek().quoted;
        if (m.byLabel)
            m.label = text();
        else
            m.id = id("a menu item id");
        return m;
    }

    void waitCommand(Command& c) {
        // t refers into toks_, which doesn't change while parsing, so it may still be read after
        // pos_ has moved on, as the checked branch does.
        const Token& t = peek();
        if (!t.quoted && t.text == "gone") {
            ++pos_;
            c.op = Op::WaitGone;
            c.window = windowRef();
        } else if (!t.quoted && t.text == "text") {
            ++pos_;
            c.op = Op::WaitText;
            c.control = controlRef();
            c.text = text();
        } else if (!t.quoted && (t.text == "checked" || t.text == "unchecked")) {
            ++pos_;
            c.op = Op::WaitChecked;
            c.state = t.text == "checked";
            c.control = controlRef();
        } else {
            // No keyword consumed, so the current word is the window kind. A quoted "gone" also
            // lands here and is refused by windowRef().
            c.op = Op::Wait;
            c.window = windowRef();
        }
        // Shared by all four forms of wait. It must follow their operands, since seconds() takes
        // any word still left.
        c.seconds = seconds();
    }

    // Unlike wait, these take no seconds; a number at the end is refused by done().
    void expectCommand(Command& c) {
        std::string what = word();
        if (what == "text") {
            c.op = Op::ExpectText;
            c.control = controlRef();
            c.text = text();
        } else if (what == "checked" || what == "unchecked") {
            c.op = Op::ExpectChecked;
            c.state = what == "checked";
            c.control = controlRef();
        } else if (what == "enabled" || what == "disabled") {
            c.state = what == "enabled";
            // menu can't be mistaken for a window kind, as windowRef() knows none of that name. So
            // enabled menu 5 is a menu item, while enabled frame 1 menu 5 is a control of class
            // menu.
            if (!peek().quoted && peek().text == "menu") {
                ++pos_;
                c.op = Op::ExpectMenu;
                c.item = menuItemRef();
            } else {
                c.op = Op::ExpectEnabled;
                c.control = controlRef();
            }
        } else {
            throw Failure{"unknown expectation '" + what + "'"};
        }
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    bool titledClick_ = false;  // click, dblclick: `window "TITLE"` alone is a control
};

// A word as parse() reads it back: bare when it is one plain word.
std::string wordOut(const std::string& w) {
    // An empty word must be quoted or it would vanish from the line. A leading '"' or '#' would be
    // read as a text or a comment; further into the word both are harmless and stay bare.
    bool bare = !w.empty() && w[0] != '"' && w[0] != '#';
    for (char ch : w)
        if (blank(ch) || ch == '\n' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ||
            static_cast<unsigned char>(ch) >= 0x80)
            bare = false;
    return bare ? w : zel::transcript::quote(w);
}

// to_chars gives the shortest digits that read back as the same double, so 0.1 stays 0.1 and a
// reparsed command compares equal. It writes no terminating zero, hence the length from r.ptr.
std::string secondsOut(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool sameWindow(const WindowName& a, const WindowName& b) { return a == b; }
bool sameControl(const ControlName& a, const ControlName& b) {
    return a.window == b.window && a.cls == b.cls && a.id == b.id;
}
// Compares only the field that byLabel selects; the other has no meaning for the item.
bool sameItem(const MenuItemName& a, const MenuItemName& b) {
    return a.byLabel == b.byLabel && (a.byLabel ? a.label == b.label : a.id == b.id);
}

}  // namespace

// Strips the modifier prefixes, then tries the rest as a named key, a lone Alt, F1 to F12 and a
// single character, in that order. On failure k may already hold some flags, so it is of use only
// when the result is true.
bool parseKey(const std::string& keyName, KeyStroke& k) {
    k = KeyStroke{};
    std::string s = keyName;
    for (;;) {
        auto take = [&](const char* p, USHORT f) {
            size_t n = std::strlen(p);
            // Something must remain after the prefix. Ctrl++ is therefore Ctrl with the character
            // +, while Alt+ on its own is left whole and refused.
            if (s.size() > n && s.compare(0, n, p) == 0) {
                k.flags |= f;
                s = s.substr(n);
                return true;
            }
            return false;
        };
        // One prefix comes off per pass, so modifiers may be given in any order: Shift+Alt+F4 and
        // Alt+Shift+F4 give the same stroke.
        if (take("Alt+", KC_ALT) || take("Ctrl+", KC_CTRL) || take("Shift+", KC_SHIFT)) continue;
        break;
    }
    for (const Named& n : KEYS) {
        if (s == n.name) {
            k.vk = n.vk;
            // With Alt or Ctrl a named key loses its character, and with it KC_CHAR: Enter carries
            // '\r', Ctrl+Enter only the virtual key. Shift alone leaves the character in place.
            k.ch = (k.flags & (KC_ALT | KC_CTRL)) ? 0 : n.ch;
            k.flags |= KC_VIRTUALKEY | (k.ch ? KC_CHAR : 0);
            if (k.vk == VK_BACKTAB) k.flags |= KC_SHIFT;
            return true;
        }
    }
    // Only without modifiers: Ctrl+Alt is refused.
    if (s == "Alt" && k.flags == 0) {
        k.vk = VK_ALT;
        k.flags = KC_VIRTUALKEY | KC_ALT;
        k.loneAlt = true;
        return true;
    }
    // The length test leaves a plain F or f to the single-character case below. F13 fails the
    // range and, being longer than one character, is refused.
    if (s.size() >= 2 && (s[0] == 'F' || s[0] == 'f')) {
        long n;
        if (parseNumber(s.substr(1), n) && n >= 1 && n <= 12) {
            // Counts on the function key codes being consecutive: F12 is VK_F1 + 11.
            k.vk = static_cast<USHORT>(VK_F1 + n - 1);
            k.flags |= KC_VIRTUALKEY;
            return true;
        }
    }
    // One byte, not one character: a letter that takes two bytes in UTF-8 is refused. Unlike a
    // named key, it keeps KC_CHAR under Alt and Ctrl.
    if (s.size() == 1) {
        k.ch = static_cast<unsigned char>(s[0]);
        k.flags |= KC_CHAR;
        return true;
    }
    return false;
}

// The way back from a key message to a name that parseKey reads. Returns false, with name
// untouched, for key releases and for keys that scripts have no name for.
bool keyName(USHORT flags, USHORT ch, USHORT vk, std::string& name) {
    if (flags & KC_KEYUP) return false;
    // Handled first because Alt isn't in KEYS, and its own KC_ALT flag would otherwise be taken
    // for a modifier.
    if (vk == VK_ALT && (flags & KC_VIRTUALKEY)) {
        name = "Alt";
        return true;
    }
    std::string mods;
    if (flags & KC_ALT) mods += "Alt+";
    if (flags & KC_CTRL) mods += "Ctrl+";
    std::string base;
    bool shiftIsTheKeys = false;
    // The virtual key wins over the character: if it has no name the result is false, even when
    // KC_CHAR is set too.
    if (flags & KC_VIRTUALKEY) {
        for (const Named& n : KEYS)
            if (n.vk == vk) base = n.name;
        // parseKey adds KC_SHIFT to BackTab by itself, so writing Shift+BackTab would only repeat
        // it.
        if (vk == VK_BACKTAB) shiftIsTheKeys = true;
        if (base.empty() && vk >= VK_F1 && vk < VK_F1 + 12) base = "F" + std::to_string(vk - VK_F1 + 1);
    } else if (flags & KC_CHAR) {
        if (ch == 0 || ch > 0xFF) return false;
        base = std::string(1, static_cast<char>(ch));
    }
    if (base.empty()) return false;
    if ((flags & KC_SHIFT) && !shiftIsTheKeys) mods += "Shift+";
    name = mods + base;
    return true;
}

// Compares just the fields the op uses, and never the line number, so the same command on
// different lines is equal. A new op needs a case here, or it will not even equal itself.
bool operator==(const Command& a, const Command& b) {
    if (a.op != b.op) return false;
    switch (a.op) {
        case Op::Wait:
        case Op::WaitGone: return sameWindow(a.window, b.window) && a.seconds == b.seconds;
        case Op::WaitText: return sameControl(a.control, b.control) && a.text == b.text && a.seconds == b.seconds;
        case Op::WaitChecked:
            return sameControl(a.control, b.control) && a.state == b.state && a.seconds == b.seconds;
        case Op::ExpectText:
        case Op::Select: return sameControl(a.control, b.control) && a.text == b.text;
        case Op::ExpectChecked:
        case Op::ExpectEnabled: return sameControl(a.control, b.control) && a.state == b.state;
        case Op::ExpectMenu: return sameItem(a.item, b.item) && a.state == b.state;
        case Op::Click:
        case Op::DblClick: return sameControl(a.control, b.control);
        case Op::Menu: return sameItem(a.item, b.item);
        case Op::Key:
        case Op::Screenshot: return a.text == b.text;
        case Op::Answer: return a.button == b.button;
        case Op::Insert: return a.drive == b.drive && a.text == b.text;
        case Op::Eject: return a.drive == b.drive;
    }
    return false;
}

// True with an empty command means a blank or comment line, so callers must test both. err is set
// only on failure, where command stays empty because the throw comes before the assignment.
bool parseLine(const std::string& line, std::optional<Command>& command, std::string& err) {
    command.reset();
    try {
        std::vector<Token> toks = tokenize(line);
        if (toks.empty()) return true;
        command = LineParser(std::move(toks)).command();
        return true;
    } catch (const Failure& f) {
        err = f.message;
        return false;
    }
}

// All or nothing: the first bad line empties out and reports its number, counted from 1 with blank
// and comment lines included.
bool parse(const std::string& script, std::vector<Command>& out, ParseError& err) {
    out.clear();
    size_t line = 0;
    // The <= lets the last line go without a '\n'. If the script does end in one, a final empty
    // line is parsed, which yields no command; end + 1 then passes the size and ends the loop.
    for (size_t start = 0; start <= script.size();) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        ++line;
        std::optional<Command> c;
        std::string msg;
        if (!parseLine(script.substr(start, end - start), c, msg)) {
            err = {line, msg};
            out.clear();
            return false;
        }
        if (c) {
            // Set here because parseLine sees one line alone and can't know its number.
            c->line = line;
            out.push_back(std::move(*c));
        }
        start = end + 1;
    }
    return true;
}

std::string nameOf(const WindowName& w) {
    // shell is tested before kind: the desktop, folders and titled windows are all of kind Frame
    // and would otherwise come out as frame with an id.
    if (w.shell == win::drive::Shell::Desktop) return "desktop";
    if (w.shell == win::drive::Shell::Folder) return "folder " + zel::transcript::quote(w.folder);
    if (w.shell == win::drive::Shell::Titled) return "window " + zel::transcript::quote(w.title);
    const char* k = w.kind == observe::Top::Frame ? "frame" : w.kind == observe::Top::Dialog ? "dialog" : "msgbox";
    return std::string(k) + " " + std::to_string(w.id);
}

std::string nameOf(const ControlName& c) {
    // Such a window stands for itself as the click target; class and id were not read and must not
    // be written.
    if (c.window.shell == win::drive::Shell::Titled) return nameOf(c.window);
    const char* cls = c.cls == ControlClass::Static   ? " static"
                      : c.cls == ControlClass::Button ? " button"
                      : c.cls == ControlClass::List   ? " list"
                      : c.cls == ControlClass::Menu   ? " menu"
                                                      : "";
    return nameOf(c.window) + cls + " " + std::to_string(c.id);
}

std::string nameOf(const MenuItemName& m) {
    return m.byLabel ? zel::transcript::quote(m.label) : std::to_string(m.id);
}

// Gives "?" for a value not in BUTTONS, so the result is never null.
const char* buttonName(USHORT mbid) {
    for (auto& [n, v] : BUTTONS)
        if (v == mbid) return n;
    return "?";
}

// Writes a command in the word order LineParser expects. Names come out in one form whatever the
// script used: ids in decimal, so 0x65 becomes 101, and drives in upper case.
std::string format(const Command& c) {
    // Leaves the time out when none was given, rather than writing a default, so that reading the
    // line back again gives no value.
    auto withSeconds = [&](std::string s) { return c.seconds ? s + " " + secondsOut(*c.seconds) : s; };
    // For operands that text() reads, which must be quoted. Keys, folders and file names go
    // through wordOut instead, as anyWord() takes them bare too.
    std::string q = zel::transcript::quote(c.text);
    switch (c.op) {
        case Op::Wait: return withSeconds("wait " + nameOf(c.window));
        case Op::WaitGone: return withSeconds("wait gone " + nameOf(c.window));
        case Op::WaitText: return withSeconds("wait text " + nameOf(c.control) + " " + q);
        case Op::WaitChecked:
            return withSeconds(std::string("wait ") + (c.state ? "checked " : "unchecked ") + nameOf(c.control));
        case Op::ExpectText: return "expect text " + nameOf(c.control) + " " + q;
        case Op::ExpectChecked:
            return std::string("expect ") + (c.state ? "checked " : "unchecked ") + nameOf(c.control);
        case Op::ExpectEnabled:
            return std::string("expect ") + (c.state ? "enabled " : "disabled ") + nameOf(c.control);
        case Op::ExpectMenu:
            return std::string("expect ") + (c.state ? "enabled" : "disabled") + " menu " + nameOf(c.item);
        case Op::Click: return "click " + nameOf(c.control);
        case Op::DblClick: return "dblclick " + nameOf(c.control);
        case Op::Key: return "key " + wordOut(c.text);
        case Op::Menu: return "menu " + nameOf(c.item);
        case Op::Select: return "select " + nameOf(c.control) + " " + q;
        case Op::Answer: return std::string("answer ") + buttonName(c.button);
        case Op::Insert: return std::string("insert ") + c.drive + ": " + wordOut(c.text);
        case Op::Eject: return std::string("eject ") + c.drive + ":";
        case Op::Screenshot: return "screenshot " + wordOut(c.text);
    }
    return "";
}

}  // namespace zel::robot
