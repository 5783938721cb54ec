// The script robot: a thread of the program that reads the script named by
// ZEL_SCRIPT and drives the program as a person would, through the window
// system's own input path: mouse clicks at a control's centre and keys to
// the focus window, so that hooks, accelerators and focus rules apply.
//
// Every input command returns once the thread that owns the target window
// waits for input again with an empty queue. A command that cannot be
// carried out, or a wait that times out, writes "script: LINE: ..." to the
// transcript and to standard error and ends the program with exit code 3.
// So does a script that ends while the program still runs ten seconds later:
// a headless run must not hang. The robot goes on while the process ends,
// since exit routines may still show message boxes for the script to answer.
//
// The robot knows the window system only through window/drive.h (windows
// and controls by the names a script uses, input, idle waits) and
// window/observe.h: `screenshot FILE.png` asks the screen (its hook there)
// for a picture once the main thread waits for input.
#include <zel/dos.h>

#include "control/machine.h"
#include "control/threads.h"
#include "control/transcript.h"
#include "window/drive.h"
#include "window/observe.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace zel::win {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double DEFAULT_WAIT = 10.0;
constexpr double IDLE_WAIT = 30.0;
// The longest wait a script may ask for: a day is more than any run takes,
// and a deadline that far off still fits the clock's range.
constexpr double MAX_WAIT = 86400.0;
constexpr double END_WAIT = 10.0;

struct Failure {
    std::string message;
};

struct Token {
    std::string text;
    bool quoted = false;
};

std::vector<Token> tokenize(const std::string& line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            Token t;
            size_t used = 0;
            if (!zel::transcript::unquote(std::string_view(line).substr(i), t.text, used))
                throw Failure{"malformed text"};
            t.quoted = true;
            out.push_back(t);
            i += used;
            continue;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        out.push_back({line.substr(i, j - i), false});
        i = j;
    }
    return out;
}

bool parseNumber(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 0);
    return end && *end == 0;
}

// How a script names a window and a control: the window system's names
// (drive.h), and the name as the script wrote it, for messages.
struct WinRef {
    drive::WindowName win;
    std::string name;  // "dialog 100"
};

struct CtlRef {
    drive::ControlName ctl;
    std::string name;
};

class Robot {
public:
    explicit Robot(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    void run() {
        for (line_ = 0; line_ < lines_.size(); ++line_) {
            try {
                toks_ = tokenize(lines_[line_]);
                pos_ = 0;
                if (toks_.empty()) continue;
                execute();
            } catch (const Failure& f) {
                fail(line_ + 1, f.message);
            }
        }
        // The script is done: the program should end by itself now (also
        // when it is already ending: its exit routines may still show a box
        // that nobody will answer).
        auto until = Clock::now() + std::chrono::duration<double>(END_WAIT);
        while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fail(lines_.size(), "the script ended but the program still runs");
    }

private:
    [[noreturn]] static void park() {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    [[noreturn]] void fail(size_t line, const std::string& msg) {
        std::string text = "script: " + std::to_string(line) + ": " + msg;
        zel::transcript::line(text);
        std::fprintf(stderr, "%s: %s\n", zel::transcript::program().c_str(), text.c_str());
        if (zel::threads::processExiting()) {
            // The exit list runs on another thread and waits for something
            // (a box of an exit routine): end the process here; DosExit would
            // only stop this thread behind the one already ending it.
            zel::transcript::line("exit 3");
            std::fflush(nullptr);
            ::_exit(3);
        }
        DosExit(EXIT_PROCESS, 3);
        park();
    }

    // --- tokens -----------------------------------------------------------
    bool more() const { return pos_ < toks_.size(); }
    const Token& peek() const {
        if (!more()) throw Failure{"incomplete command"};
        return toks_[pos_];
    }
    std::string word() {
        const Token& t = peek();
        if (t.quoted) throw Failure{"unexpected text " + zel::transcript::quote(t.text)};
        ++pos_;
        return t.text;
    }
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
        if (v < 0 || v > 0xFFFF) throw Failure{std::string(what) + " must be 0 to 65535, not " + w};
        return static_cast<USHORT>(v);
    }
    USHORT id(const char* what) {
        std::string w = peek().text;
        return idOf(w, number(what), what);
    }
    double seconds() {
        if (!more()) return DEFAULT_WAIT;
        std::string w = word();
        char* end = nullptr;
        double v = std::strtod(w.c_str(), &end);
        if (!end || *end || !std::isfinite(v) || v < 0 || v > MAX_WAIT)
            throw Failure{"expected seconds (0 to " + std::to_string(int(MAX_WAIT)) + "), found '" + w + "'"};
        return v;
    }
    void done() {
        if (more()) throw Failure{"unexpected '" + toks_[pos_].text + "'"};
    }

    WinRef windowRef() {
        std::string k = word();
        WinRef r;
        if (k == "frame") r.win.kind = observe::Top::Frame;
        else if (k == "dialog") r.win.kind = observe::Top::Dialog;
        else if (k == "msgbox") r.win.kind = observe::Top::MsgBox;
        else throw Failure{"unknown window kind '" + k + "'"};
        r.win.id = id("a window id");
        r.name = k + " " + std::to_string(r.win.id);
        return r;
    }

    CtlRef controlRef() {
        CtlRef c;
        WinRef win = windowRef();
        c.ctl.window = win.win;
        std::string w = word();
        std::string cls;
        if (w == "static" || w == "button" || w == "list" || w == "menu") {
            cls = w;
            c.ctl.cls = w == "static"   ? drive::ControlClass::Static
                        : w == "button" ? drive::ControlClass::Button
                        : w == "list"   ? drive::ControlClass::List
                                        : drive::ControlClass::Menu;
            w = word();
        }
        long v;
        if (!parseNumber(w, v)) throw Failure{"expected a control id, found '" + w + "'"};
        c.ctl.id = idOf(w, v, "a control id");
        c.name = win.name + (cls.empty() ? "" : " " + cls) + " " + std::to_string(c.ctl.id);
        return c;
    }

    // A menu item named by its label (a quoted text) or its id.
    drive::MenuItemName menuItemRef() {
        drive::MenuItemName m;
        m.byLabel = peek().quoted;
        if (m.byLabel)
            m.label = text();
        else
            m.id = id("a menu item id");
        return m;
    }
    static std::string nameOf(const drive::MenuItemName& m) {
        return m.byLabel ? zel::transcript::quote(m.label) : std::to_string(m.id);
    }

    // The control, as it is now; fails when there is none.
    static observe::WindowView existing(const CtlRef& c) {
        observe::WindowView v;
        if (!drive::findControl(c.ctl, v)) throw Failure{"no " + c.name};
        return v;
    }

    // --- waiting --------------------------------------------------------------
    // Waits go on while the process ends: exit routines may show message
    // boxes that the script answers.

    // Until the queue has taken input `serial` and waits again, empty.
    void waitIdle(const drive::Posted& p) {
        if (!drive::waitIdle(p.queue, p.serial, IDLE_WAIT))
            throw Failure{"the program did not wait for input again within " + std::to_string(int(IDLE_WAIT)) + " s"};
    }

    // Posts a mouse click (or double click) at screen point x, y, which must
    // fall on `expect` or a window inside it.
    void clickAt(LONG x, LONG y, HWND expect, const std::string& name, bool dbl) {
        drive::Posted posted;
        switch (drive::click(x, y, expect, dbl, posted)) {
            case drive::Click::Covered: throw Failure{name + " is covered by another window"};
            case drive::Click::Disabled: throw Failure{name + " is disabled"};
            case drive::Click::Posted: break;
        }
        waitIdle(posted);
    }

    void clickWindow(HWND h, const std::string& name, bool dbl) {
        observe::WindowView v;
        if (!drive::describe(h, v) || !v.visible) throw Failure{name + " is not visible"};
        LONG x = v.rc.xLeft + (v.rc.xRight - v.rc.xLeft) / 2;
        LONG y = v.rc.yBottom + (v.rc.yTop - v.rc.yBottom) / 2;
        clickAt(x, y, h, name, dbl);
    }

    // --- commands ---------------------------------------------------------------
    void execute() {
        std::string cmd = word();
        if (cmd == "wait") return cmdWait();
        if (cmd == "expect") return cmdExpect();
        if (cmd == "click" || cmd == "dblclick") return cmdClick(cmd == "dblclick");
        if (cmd == "key") return cmdKey();
        if (cmd == "menu") return cmdMenu();
        if (cmd == "select") return cmdSelect();
        if (cmd == "answer") return cmdAnswer();
        if (cmd == "insert" || cmd == "eject") return cmdDiskette(cmd == "insert");
        if (cmd == "screenshot") return cmdScreenshot();
        throw Failure{"unknown command '" + cmd + "'"};
    }

    void cmdWait() {
        const Token& t = peek();
        if (!t.quoted && t.text == "gone") {
            ++pos_;
            WinRef r = windowRef();
            double secs = seconds();
            done();
            if (!drive::waitGone(r.win, secs)) throw Failure{"timed out waiting for " + r.name + " to go"};
            return;
        }
        if (!t.quoted && t.text == "text") {
            ++pos_;
            CtlRef c = controlRef();
            std::string want = text();
            double secs = seconds();
            done();
            std::string last;
            if (!drive::waitText(c.ctl, want, secs, last))
                throw Failure{"timed out waiting for the text of " + c.name + " to be " +
                              zel::transcript::quote(want) + " (it is " + zel::transcript::quote(last) + ")"};
            return;
        }
        WinRef r = windowRef();
        double secs = seconds();
        done();
        HMQ q = 0;
        if (!drive::waitShown(r.win, secs, q)) throw Failure{"timed out waiting for " + r.name};
        // ... and until its thread has done what showing it set off (the
        // controls a window creates for itself, say) and waits for input.
        settle(q);
    }

    void settle(HMQ q) {
        if (!drive::waitIdle(q, 0, IDLE_WAIT))
            throw Failure{"the program did not wait for input within " + std::to_string(int(IDLE_WAIT)) + " s"};
    }

    void cmdExpect() {
        std::string what = word();
        if (what == "text") {
            CtlRef c = controlRef();
            std::string want = text();
            done();
            observe::WindowView v = existing(c);
            if (v.text != want)
                throw Failure{"the text of " + c.name + " is " + zel::transcript::quote(v.text) + ", not " +
                              zel::transcript::quote(want)};
            return;
        }
        if (what == "checked" || what == "unchecked") {
            CtlRef c = controlRef();
            done();
            bool on = existing(c).checked != 0;
            if (on != (what == "checked")) throw Failure{c.name + " is " + (on ? "checked" : "unchecked")};
            return;
        }
        if (what == "enabled" || what == "disabled") {
            if (peek().quoted || peek().text != "menu") {
                // a control: its own state (WinIsWindowEnabled), not its parents'
                CtlRef c = controlRef();
                done();
                bool off = (existing(c).style & WS_DISABLED) != 0;
                if (off != (what == "disabled")) throw Failure{c.name + " is " + (off ? "disabled" : "enabled")};
                return;
            }
            word();
            drive::MenuItemName item = menuItemRef();
            done();
            drive::FoundMenuItem it = drive::findMenuItem(item);
            std::string name = nameOf(item);
            if (!it.found) throw Failure{"no menu item " + name};
            if (it.disabled != (what == "disabled"))
                throw Failure{"menu item " + name + " is " + (it.disabled ? "disabled" : "enabled")};
            return;
        }
        throw Failure{"unknown expectation '" + what + "'"};
    }

    void cmdClick(bool dbl) {
        CtlRef c = controlRef();
        done();
        clickWindow(existing(c).hwnd, c.name, dbl);
    }

    struct KeyStroke {
        USHORT flags = 0;
        USHORT ch = 0;
        USHORT vk = 0;
        bool loneAlt = false;
    };

    static KeyStroke parseKey(const std::string& keyName) {
        KeyStroke k;
        std::string s = keyName;
        for (;;) {
            auto take = [&](const char* p, USHORT f) {
                size_t n = std::strlen(p);
                if (s.size() > n && s.compare(0, n, p) == 0) {
                    k.flags |= f;
                    s = s.substr(n);
                    return true;
                }
                return false;
            };
            if (take("Alt+", KC_ALT) || take("Ctrl+", KC_CTRL) || take("Shift+", KC_SHIFT)) continue;
            break;
        }
        struct Named {
            const char* name;
            USHORT vk;
            USHORT ch;
        };
        static const Named names[] = {
            {"Enter", VK_ENTER, '\r'},  {"Esc", VK_ESC, 0x1B},   {"Tab", VK_TAB, '\t'},   {"BackTab", VK_BACKTAB, 0},
            {"Up", VK_UP, 0},           {"Down", VK_DOWN, 0},    {"Left", VK_LEFT, 0},    {"Right", VK_RIGHT, 0},
            {"Space", VK_SPACE, ' '},   {"Home", VK_HOME, 0},    {"End", VK_END, 0},      {"PageUp", VK_PAGEUP, 0},
            {"PageDown", VK_PAGEDOWN, 0}, {"Delete", VK_DELETE, 0}, {"Insert", VK_INSERT, 0},
            {"Backspace", VK_BACKSPACE, 8},
        };
        for (const Named& n : names) {
            if (s == n.name) {
                k.vk = n.vk;
                k.ch = (k.flags & (KC_ALT | KC_CTRL)) ? 0 : n.ch;
                k.flags |= KC_VIRTUALKEY | (k.ch ? KC_CHAR : 0);
                if (k.vk == VK_BACKTAB) k.flags |= KC_SHIFT;
                return k;
            }
        }
        if (s == "Alt" && k.flags == 0) {
            k.vk = VK_ALT;
            k.flags = KC_VIRTUALKEY | KC_ALT;
            k.loneAlt = true;
            return k;
        }
        if (s.size() >= 2 && (s[0] == 'F' || s[0] == 'f')) {
            long n;
            if (parseNumber(s.substr(1), n) && n >= 1 && n <= 12) {
                k.vk = static_cast<USHORT>(VK_F1 + n - 1);
                k.flags |= KC_VIRTUALKEY;
                return k;
            }
        }
        if (s.size() == 1) {
            k.ch = static_cast<unsigned char>(s[0]);
            k.flags |= KC_CHAR;
            return k;
        }
        throw Failure{"unknown key '" + keyName + "'"};
    }

    void cmdKey() {
        std::string keyName;
        const Token& t = peek();
        keyName = t.text;
        ++pos_;
        done();
        KeyStroke k = parseKey(keyName);
        // Released: a lone Alt says so, and is no longer held.
        USHORT up = static_cast<USHORT>(k.flags | KC_KEYUP | KC_PREVDOWN | (k.loneAlt ? KC_LONEKEY : 0));
        if (k.loneAlt) up &= static_cast<USHORT>(~KC_ALT);
        drive::Posted posted;
        if (!drive::key(k.flags, up, k.ch, k.vk, posted)) throw Failure{"no window has the focus"};
        waitIdle(posted);
    }

    void cmdMenu() {
        drive::MenuItemName item = menuItemRef();
        done();
        std::string name = "menu item " + nameOf(item);
        drive::FoundMenuItem it = drive::findMenuItem(item);
        if (!it.found) throw Failure{"no " + name + " in the active frame's menus"};
        if (it.disabled) throw Failure{name + " is disabled"};
        // Each menu from the bar down to the item's own pull-down, clicked
        // in order.
        for (auto& [menu, itemId] : it.path) {
            LONG x = 0, y = 0;
            switch (drive::menuItemCentre(menu, itemId, x, y)) {
                case drive::MenuItemPlace::MenuNotShown: throw Failure{name + ": its menu did not open"};
                case drive::MenuItemPlace::NoSuchItem: throw Failure{name + ": its menu changed"};
                case drive::MenuItemPlace::Disabled: throw Failure{name + " is disabled"};
                case drive::MenuItemPlace::Shown: break;
            }
            clickAt(x, y, menu, name, false);
        }
    }

    void cmdSelect() {
        CtlRef c = controlRef();
        std::string want = text();
        done();
        observe::WindowView v = existing(c);
        if (v.cls != observe::Class::Combo) throw Failure{c.name + " is not a drop-down list"};
        LONG index = -1;
        for (size_t i = 0; i < v.items.size(); ++i)
            if (v.items[i] == want) index = static_cast<LONG>(i);
        if (index < 0) throw Failure{c.name + " has no entry " + zel::transcript::quote(want)};
        observe::WindowView now;
        bool dropped = drive::describe(v.hwnd, now) && now.dropped;
        if (!dropped) clickWindow(v.hwnd, c.name, false);
        LONG x, y;
        HWND list;
        if (!drive::listEntryCentre(v.hwnd, index, x, y, list)) throw Failure{c.name + ": its list did not drop down"};
        clickAt(x, y, list, c.name + " entry " + zel::transcript::quote(want), false);
    }

    void cmdAnswer() {
        std::string b = word();
        done();
        static const std::pair<const char*, USHORT> names[] = {
            {"OK", MBID_OK},         {"Yes", MBID_YES},     {"No", MBID_NO},     {"Enter", MBID_ENTER},
            {"Cancel", MBID_CANCEL}, {"Help", MBID_HELP},   {"Retry", MBID_RETRY}, {"Abort", MBID_ABORT},
            {"Ignore", MBID_IGNORE},
        };
        USHORT id = 0;
        for (auto& [n, v] : names)
            if (strcasecmp(n, b.c_str()) == 0) id = v;
        if (!id) throw Failure{"unknown button '" + b + "'"};
        HWND button = 0;
        USHORT boxId = 0;
        drive::BoxButton found = drive::messageBoxButton(id, button, boxId);
        if (found == drive::BoxButton::NoBox) throw Failure{"no message box is shown"};
        std::string boxName = "msgbox " + std::to_string(boxId);
        if (found == drive::BoxButton::NoButton) throw Failure{boxName + " has no " + b + " button"};
        clickWindow(button, boxName + " " + b, false);
    }

    // The screen writes the picture, once the program has settled.
    void cmdScreenshot() {
        const Token& t = peek();
        std::string file = t.text;
        ++pos_;
        done();
        observe::ScreenshotFn fn = observe::screenshotHook();
        if (!fn) throw Failure{"screenshot: there is no screen to take it from"};
        settleMain();
        std::string err;
        if (!fn(file, err)) throw Failure{"screenshot " + file + ": " + err};
    }

    // The thread of the active window (or the first queue: the main
    // thread's) waits for input with nothing to do.
    void settleMain() {
        if (HMQ q = drive::mainQueue()) settle(q);
    }

    void cmdDiskette(bool insert) {
        std::string drive = word();
        if (drive.size() != 2 || drive[1] != ':' || !std::isalpha(static_cast<unsigned char>(drive[0])))
            throw Failure{"expected a drive such as A:, found '" + drive + "'"};
        std::string folder;
        if (insert) {
            const Token& t = peek();
            folder = t.text;
            ++pos_;
        }
        done();
        if (!zel::machineAttached()) throw Failure{"no machine is attached"};
        MachineConfig m = zel::currentMachine();
        int d = std::toupper(static_cast<unsigned char>(drive[0])) - 'A';
        if (m.drives[d].kind != DriveKind::Diskette) throw Failure{drive + " is not a diskette drive"};
        if (insert) {
            if (folder.empty() || folder[0] != '/') folder = m.folder + "/" + folder;
            struct stat st;
            if (::stat(folder.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
                throw Failure{"no diskette folder or image " + folder};
        }
        m.drives[d].diskette = folder;
        std::string err;
        if (!zel::saveMachine(m, err)) throw Failure{err};
    }

    std::vector<std::string> lines_;
    size_t line_ = 0;
    std::vector<Token> toks_;
    size_t pos_ = 0;
};

}  // namespace

void drive::startRobotIfScripted() {
    static std::atomic<bool> checked{false};
    if (checked.exchange(true)) return;
    const char* env = std::getenv("ZEL_SCRIPT");
    if (!env || !*env) return;
    std::string path = env;
    ::unsetenv("ZEL_SCRIPT");  // child programs do not run it again
    std::vector<std::string> lines;
    std::ifstream in(path);
    bool ok = static_cast<bool>(in);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (!ok) lines = {"# the script could not be read"};
    std::thread([lines, ok, path]() mutable {
        if (!ok) {
            std::string text = "script: 0: cannot read " + path;
            zel::transcript::line(text);
            std::fprintf(stderr, "%s: %s\n", zel::transcript::program().c_str(), text.c_str());
            DosExit(EXIT_PROCESS, 3);
            return;
        }
        Robot(std::move(lines)).run();
    }).detach();
}

}  // namespace zel::win
