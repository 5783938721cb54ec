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
// `screenshot FILE.png` asks the screen (its hook in window/observe.h) for a
// picture once the main thread waits for input.
#include <zel/dos.h>

#include "control/machine.h"
#include "control/threads.h"
#include "control/transcript.h"
#include "window/observe.h"
#include "window/internal.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace zel::win {

bool listEntryCentre(HWND combo, LONG i, LONG& x, LONG& y);

namespace {

using Clock = std::chrono::steady_clock;
constexpr double DEFAULT_WAIT = 10.0;
constexpr double IDLE_WAIT = 30.0;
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

struct WinRef {
    TopKind kind = TopKind::None;
    USHORT id = 0;
    std::string name;  // "dialog 100"
};

struct CtlRef {
    WinRef win;
    Kind cls = Kind::Generic;  // Generic: any class
    bool anyClass = true;
    USHORT id = 0;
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
    double seconds() {
        if (!more()) return DEFAULT_WAIT;
        std::string w = word();
        char* end = nullptr;
        double v = std::strtod(w.c_str(), &end);
        if (!end || *end || v < 0) throw Failure{"expected seconds, found '" + w + "'"};
        return v;
    }
    void done() {
        if (more()) throw Failure{"unexpected '" + toks_[pos_].text + "'"};
    }

    WinRef windowRef() {
        std::string k = word();
        WinRef r;
        if (k == "frame") r.kind = TopKind::Frame;
        else if (k == "dialog") r.kind = TopKind::Dialog;
        else if (k == "msgbox") r.kind = TopKind::MsgBox;
        else throw Failure{"unknown window kind '" + k + "'"};
        r.id = static_cast<USHORT>(number("a window id"));
        r.name = k + " " + std::to_string(r.id);
        return r;
    }

    CtlRef controlRef() {
        CtlRef c;
        c.win = windowRef();
        std::string w = word();
        std::string cls;
        if (w == "static" || w == "button" || w == "list" || w == "menu") {
            cls = w;
            c.anyClass = false;
            c.cls = w == "static" ? Kind::Static : w == "button" ? Kind::Button : w == "list" ? Kind::Combo : Kind::Menu;
            w = word();
        }
        long v;
        if (!parseNumber(w, v)) throw Failure{"expected a control id, found '" + w + "'"};
        c.id = static_cast<USHORT>(v);
        c.name = c.win.name + (cls.empty() ? "" : " " + cls) + " " + std::to_string(c.id);
        return c;
    }

    // --- lookups (lock held) ------------------------------------------------
    static Window* topWindow(const WinRef& r) {
        Window* best = nullptr;
        for (auto& [h, w] : S().windows) {
            if (w->destroyed || w->top != r.kind || w->id != r.id || w->parent != HWND_DESKTOP) continue;
            bool vis = visibleChain(w.get());
            bool bestVis = best && visibleChain(best);
            if (!best || (vis && !bestVis) || (vis == bestVis && w->serial > best->serial)) best = w.get();
        }
        return best;
    }

    static void descendants(Window* w, std::vector<Window*>& out) {
        for (HWND c : w->children) {
            Window* cw = find(c);
            if (!cw) continue;
            out.push_back(cw);
            descendants(cw, out);
        }
    }

    static Window* control(const CtlRef& c) {
        Window* t = topWindow(c.win);
        if (!t) return nullptr;
        std::vector<Window*> all;
        descendants(t, all);
        Window* best = nullptr;
        for (Window* w : all) {
            if (w->id != c.id) continue;
            if (w->kind == Kind::TitleBar || w->kind == Kind::MinMax) continue;
            bool menuOk = c.cls == Kind::Menu && !c.anyClass;
            if (w->kind == Kind::Menu && !menuOk) continue;
            if (!c.anyClass) {
                bool match = w->kind == c.cls || (c.cls == Kind::Combo && w->kind == Kind::List);
                if (!match) continue;
            }
            if (!best || w->serial < best->serial) best = w;
        }
        return best;
    }

    // The item of a menu of the active frame (or of any visible frame).
    static MenuItem* menuItem(USHORT id, const std::string& label, Window** holder, bool byLabel) {
        std::vector<Window*> frames;
        if (Window* a = find(S().active)) frames.push_back(a);
        std::vector<Window*> others;
        for (auto& [h, w] : S().windows)
            if (!w->destroyed && w->parent == HWND_DESKTOP && w->kind == Kind::Frame && visibleChain(w.get()))
                others.push_back(w.get());
        std::sort(others.begin(), others.end(), [](Window* a, Window* b) { return a->serial > b->serial; });
        frames.insert(frames.end(), others.begin(), others.end());
        for (Window* f : frames) {
            for (USHORT fid : {static_cast<USHORT>(FID_MENU), static_cast<USHORT>(FID_SYSMENU)}) {
                for (HWND c : f->children) {
                    Window* m = find(c);
                    if (!m || m->kind != Kind::Menu || m->id != fid) continue;
                    if (!byLabel) {
                        if (MenuItem* it = findMenuItem(m, id, true, holder)) return it;
                    } else if (MenuItem* it = findByLabel(m, label, holder)) {
                        return it;
                    }
                }
            }
        }
        return nullptr;
    }

    static MenuItem* findByLabel(Window* m, const std::string& label, Window** holder) {
        for (auto& it : m->mitems)
            if (menuLabel(it.text) == label) {
                *holder = m;
                return &it;
            }
        for (auto& it : m->mitems)
            if (Window* sub = find(it.sub))
                if (MenuItem* r = findByLabel(sub, label, holder)) return r;
        return nullptr;
    }

    // --- waiting --------------------------------------------------------------
    template <class Pred>
    bool waitFor(double secs, Pred pred) {
        State& s = S();
        auto until = Clock::now() + std::chrono::duration<double>(secs);
        // The robot goes on while the process ends: exit routines may show
        // message boxes that the script answers.
        Lock lk(s.m);
        for (;;) {
            if (pred()) return true;
            if (Clock::now() >= until) return false;
            s.changed.wait_for(lk, std::chrono::milliseconds(20));
        }
    }

    // Until the queue has taken input `serial` and waits again, empty.
    void waitIdle(Queue* q, uint64_t serial) {
        bool ok = waitFor(IDLE_WAIT, [&] {
            return q->destroyed || (q->inputTaken >= serial && q->waiting && q->posted.empty() && q->sends.empty());
        });
        if (!ok) throw Failure{"the program did not wait for input again within " + std::to_string(int(IDLE_WAIT)) + " s"};
    }

    // Posts a mouse click (or double click) at screen point x, y, which must
    // fall on `expect` or a window inside it. Lock not held.
    void clickAt(LONG x, LONG y, HWND expect, const std::string& name, bool dbl) {
        Queue* q;
        uint64_t serial = 0;
        {
            Lock lk(S().m);
            HWND hit = windowFromPoint(x, y);
            Window* hw = find(hit);
            if (!hw || (expect && !isDescendant(hw, expect)))
                throw Failure{name + " is covered by another window"};
            if (!enabledChain(hw)) throw Failure{name + " is disabled"};
            LONG ox, oy;
            screenOrigin(hw, ox, oy);
            MPARAM pt = MPFROM2SHORT(x - ox, y - oy);
            q = hw->q;
            auto post = [&](ULONG msg) {
                postLocked(hit, msg, pt, MPFROM2SHORT(0, 0), true);
                serial = q->inputPosted;
            };
            post(WM_BUTTON1DOWN);
            post(WM_BUTTON1UP);
            if (dbl) {
                post(WM_BUTTON1DBLCLK);
                post(WM_BUTTON1UP);
            }
        }
        waitIdle(q, serial);
    }

    void clickWindow(Window* w, const std::string& name, bool dbl) {
        LONG x, y;
        HWND h;
        {
            Lock lk(S().m);
            if (!visibleChain(w)) throw Failure{name + " is not visible"};
            screenOrigin(w, x, y);
            x += w->cx / 2;
            y += w->cy / 2;
            h = w->h;
        }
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
            if (!waitFor(secs, [&] {
                    Window* w = topWindow(r);
                    return !w || !visibleChain(w);
                }))
                throw Failure{"timed out waiting for " + r.name + " to go"};
            return;
        }
        if (!t.quoted && t.text == "text") {
            ++pos_;
            CtlRef c = controlRef();
            std::string want = text();
            double secs = seconds();
            done();
            std::string last;
            if (!waitFor(secs, [&] {
                    Window* w = control(c);
                    if (w) last = w->text;
                    return w && w->text == want;
                }))
                throw Failure{"timed out waiting for the text of " + c.name + " to be " +
                              zel::transcript::quote(want) + " (it is " + zel::transcript::quote(last) + ")"};
            return;
        }
        WinRef r = windowRef();
        double secs = seconds();
        done();
        Queue* q = nullptr;
        if (!waitFor(secs, [&] {
                Window* w = topWindow(r);
                if (w && visibleChain(w)) q = w->q;
                return q != nullptr;
            }))
            throw Failure{"timed out waiting for " + r.name};
        // ... and until its thread has done what showing it set off (the
        // controls a window creates for itself, say) and waits for input.
        settle(q);
    }

    void settle(Queue* q) {
        if (!waitFor(IDLE_WAIT, [&] { return q->destroyed || (q->waiting && q->posted.empty() && q->sends.empty()); }))
            throw Failure{"the program did not wait for input within " + std::to_string(int(IDLE_WAIT)) + " s"};
    }

    void cmdExpect() {
        std::string what = word();
        if (what == "text") {
            CtlRef c = controlRef();
            std::string want = text();
            done();
            Lock lk(S().m);
            Window* w = control(c);
            if (!w) throw Failure{"no " + c.name};
            if (w->text != want)
                throw Failure{"the text of " + c.name + " is " + zel::transcript::quote(w->text) + ", not " +
                              zel::transcript::quote(want)};
            return;
        }
        if (what == "checked" || what == "unchecked") {
            CtlRef c = controlRef();
            done();
            Lock lk(S().m);
            Window* w = control(c);
            if (!w) throw Failure{"no " + c.name};
            bool on = w->check != 0;
            if (on != (what == "checked")) throw Failure{c.name + " is " + (on ? "checked" : "unchecked")};
            return;
        }
        if (what == "enabled" || what == "disabled") {
            if (peek().quoted || peek().text != "menu") {
                // a control: its own state (WinIsWindowEnabled), not its parents'
                CtlRef c = controlRef();
                done();
                Lock lk(S().m);
                Window* w = control(c);
                if (!w) throw Failure{"no " + c.name};
                bool off = (w->style & WS_DISABLED) != 0;
                if (off != (what == "disabled")) throw Failure{c.name + " is " + (off ? "disabled" : "enabled")};
                return;
            }
            word();
            bool byLabel = peek().quoted;
            std::string label = byLabel ? text() : "";
            USHORT id = byLabel ? 0 : static_cast<USHORT>(number("a menu item id"));
            done();
            Lock lk(S().m);
            Window* holder = nullptr;
            MenuItem* it = menuItem(id, label, &holder, byLabel);
            std::string name = byLabel ? zel::transcript::quote(label) : std::to_string(id);
            if (!it) throw Failure{"no menu item " + name};
            bool off = (it->attr & MIA_DISABLED) != 0;
            if (off != (what == "disabled"))
                throw Failure{"menu item " + name + " is " + (off ? "disabled" : "enabled")};
            return;
        }
        throw Failure{"unknown expectation '" + what + "'"};
    }

    void cmdClick(bool dbl) {
        CtlRef c = controlRef();
        done();
        Window* w;
        {
            Lock lk(S().m);
            w = control(c);
            if (!w) throw Failure{"no " + c.name};
        }
        clickWindow(w, c.name, dbl);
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
        Queue* q;
        uint64_t serial;
        {
            Lock lk(S().m);
            HWND target = S().focus ? S().focus : S().active;
            Window* w = find(target);
            if (!w) throw Failure{"no window has the focus"};
            q = w->q;
            MPARAM mp2 = MPFROM2SHORT(k.ch, k.vk);
            postLocked(target, WM_CHAR, MPFROMSH2CH(k.flags, 1, 0), mp2, true);
            USHORT up = static_cast<USHORT>(k.flags | KC_KEYUP | KC_PREVDOWN | (k.loneAlt ? KC_LONEKEY : 0));
            if (k.loneAlt) up &= static_cast<USHORT>(~KC_ALT);
            postLocked(target, WM_CHAR, MPFROMSH2CH(up, 1, 0), mp2, true);
            serial = q->inputPosted;
        }
        waitIdle(q, serial);
    }

    void cmdMenu() {
        bool byLabel = peek().quoted;
        std::string label = byLabel ? text() : "";
        USHORT id = byLabel ? 0 : static_cast<USHORT>(number("a menu item id"));
        done();
        std::string name = "menu item " + (byLabel ? zel::transcript::quote(label) : std::to_string(id));
        // The chain of menus from the bar down to the item's own pull-down.
        std::vector<std::pair<HWND, USHORT>> path;  // (menu, item id) to click in order
        {
            Lock lk(S().m);
            Window* holder = nullptr;
            MenuItem* it = menuItem(id, label, &holder, byLabel);
            if (!it) throw Failure{"no " + name + " in the active frame's menus"};
            if (it->attr & MIA_DISABLED) throw Failure{name + " is disabled"};
            id = static_cast<USHORT>(it->id);
            path.push_back({holder->h, id});
            Window* m = holder;
            while (m->menuParent) {
                Window* p = find(m->menuParent);
                if (!p) break;
                for (auto& pi : p->mitems)
                    if (pi.sub == m->h) path.insert(path.begin(), {p->h, static_cast<USHORT>(pi.id)});
                m = p;
            }
        }
        for (auto& [menu, itemId] : path) {
            LONG x, y;
            {
                Lock lk(S().m);
                Window* m = find(menu);
                if (!m || !visibleChain(m)) throw Failure{name + ": its menu did not open"};
                Window* holder = nullptr;
                MenuItem* it = findMenuItem(m, itemId, false, &holder);
                if (!it) throw Failure{name + ": its menu changed"};
                if (it->attr & MIA_DISABLED) throw Failure{name + " is disabled"};
                screenOrigin(m, x, y);
                x += (it->rc.xLeft + it->rc.xRight) / 2;
                y += (it->rc.yBottom + it->rc.yTop) / 2;
            }
            clickAt(x, y, menu, name, false);
        }
    }

    void cmdSelect() {
        CtlRef c = controlRef();
        std::string want = text();
        done();
        Window* w;
        LONG index = -1;
        {
            Lock lk(S().m);
            w = control(c);
            if (!w) throw Failure{"no " + c.name};
            if (w->kind != Kind::Combo) throw Failure{c.name + " is not a drop-down list"};
            for (size_t i = 0; i < w->items.size(); ++i)
                if (w->items[i] == want) index = static_cast<LONG>(i);
            if (index < 0) throw Failure{c.name + " has no entry " + zel::transcript::quote(want)};
        }
        bool dropped;
        {
            Lock lk(S().m);
            dropped = w->dropped;
        }
        if (!dropped) clickWindow(w, c.name, false);
        LONG x, y;
        HWND popup;
        {
            Lock lk(S().m);
            if (!listEntryCentre(w->h, index, x, y)) throw Failure{c.name + ": its list did not drop down"};
            popup = w->popup;
        }
        clickAt(x, y, popup, c.name + " entry " + zel::transcript::quote(want), false);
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
        Window* button = nullptr;
        std::string boxName;
        {
            Lock lk(S().m);
            Window* box = nullptr;
            for (HWND h : desktop()->children) {
                Window* w = find(h);
                if (w && w->top == TopKind::MsgBox && visibleChain(w)) {
                    box = w;
                    break;
                }
            }
            if (!box) throw Failure{"no message box is shown"};
            boxName = describeTop(box);
            for (HWND c : box->children) {
                Window* cw = find(c);
                if (cw && cw->kind == Kind::Button && cw->id == id) button = cw;
            }
            if (!button) throw Failure{boxName + " has no " + b + " button"};
        }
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
        Queue* q = nullptr;
        {
            Lock lk(S().m);
            if (Window* a = find(S().active)) q = a->q;
            if (!q && !S().queues.empty()) q = S().queues.begin()->second;
        }
        if (q) settle(q);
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
            if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                throw Failure{"no diskette folder " + folder};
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

void startRobotIfScripted() {
    {
        Lock lk(S().m);
        if (S().scriptChecked) return;
        S().scriptChecked = true;
    }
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
