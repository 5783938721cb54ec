// The script robot: a thread of the program that reads the script named by
// ZEL_SCRIPT and drives the program as a person would, through the window
// system's own input path: mouse clicks at a control's centre and keys to
// the focus window, so that hooks, accelerators and focus rules apply.
//
// The whole script is parsed first (script.h): a malformed line fails the run
// before any command has run. Every input command returns once the thread
// that owns the target window waits for input again with an empty queue;
// every wait, once its condition holds, returns once each thread that shows
// a window waits so (drive::waitSettled). A command that cannot be
// carried out, or a wait that times out, writes "script: LINE: ..." to the
// transcript and to standard error and ends the program with exit code 3.
// So does a script that ends while the program still runs ten seconds later:
// a headless run must not hang. The robot goes on while the process ends,
// since exit routines may still show message boxes for the script to answer.
//
// The robot knows the window system only through window/drive.h (windows
// and controls by the names a script uses, input, idle waits) and
// window/observe.h: `screenshot FILE.png` asks the screen (its hook there)
// for a picture once the main thread waits for input, and the windows of
// other programs on this program's screen (`window "TITLE"`, keys while one
// of them has the keyboard) are reached through the screen's SharedScreen.
#include <zel/dos.h>

#include "control/machine.h"
#include "control/threads.h"
#include "control/transcript.h"
#include "window/drive.h"
#include "window/observe.h"
#include "runtime/robot/script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace zel::win {

namespace {

using Clock = std::chrono::steady_clock;
using robot::Command;
using robot::Op;
constexpr double IDLE_WAIT = 30.0;
constexpr double END_WAIT = 10.0;

struct Failure {
    std::string message;
};

class Robot {
public:
    explicit Robot(std::vector<Command> commands, size_t lines) : commands_(std::move(commands)), lines_(lines) {}

    void run() {
        for (const Command& c : commands_) {
            try {
                execute(c);
            } catch (const Failure& f) {
                fail(c.line, f.message);
            }
        }
        // The script is done: the program should end by itself now (also
        // when it is already ending: its exit routines may still show a box
        // that nobody will answer).
        auto until = Clock::now() + std::chrono::duration<double>(END_WAIT);
        while (Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fail(lines_, "the script ended but the program still runs");
    }

    [[noreturn]] static void fail(size_t line, const std::string& msg) {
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

private:
    [[noreturn]] static void park() {
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    // The control, as it is now; fails when there is none.
    static observe::WindowView existing(const drive::ControlName& c) {
        observe::WindowView v;
        if (!drive::findControl(c, v)) throw Failure{"no " + robot::nameOf(c)};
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

    // Until every thread that shows a window waits for input with nothing to
    // do: what the condition of a wait set off (a window's own controls, the
    // next of several lines of text) is done before the next command looks.
    void settle() {
        if (!drive::waitSettled(IDLE_WAIT))
            throw Failure{"the program did not wait for input within " + std::to_string(int(IDLE_WAIT)) + " s"};
    }

    // Posts a mouse click (or double click) at screen point x, y, which must
    // fall on `expect` or a window inside it, and not under another
    // program's window on the same screen.
    void clickAt(LONG x, LONG y, HWND expect, const std::string& name, bool dbl) {
        const observe::SharedScreen* shared = observe::sharedScreen();
        if (shared && shared->pointTaken(x, y)) throw Failure{name + " is covered by another window"};
        drive::Posted posted;
        switch (drive::click(x, y, expect, dbl, posted)) {
            case drive::Click::Covered: throw Failure{name + " is covered by another window"};
            case drive::Click::Disabled: throw Failure{name + " is disabled"};
            case drive::Click::Posted: break;
        }
        if (shared) shared->ownClicked();
        waitIdle(posted);
    }

    // --- windows named by their titles ---------------------------------------------
    // This program's visible top-level window with the title, if any.
    static bool ownTitled(const std::string& title, observe::WindowView& out) {
        std::vector<observe::WindowView> views = observe::snapshot();
        for (auto v = views.rbegin(); v != views.rend(); ++v)
            if (v->depth == 0 && v->visible && v->top != observe::Top::None && v->text == title) {
                out = *v;
                return true;
            }
        return false;
    }

    // Another program's window with the title on this program's screen, topmost first.
    static bool sharedTitled(const std::string& title, observe::SharedWindow& out) {
        const observe::SharedScreen* shared = observe::sharedScreen();
        if (!shared) return false;
        for (const observe::SharedWindow& w : shared->windows())
            if (w.top != observe::Top::None && w.title == title) {
                out = w;
                return true;
            }
        return false;
    }

    // The other program's answer to the robot's request.
    static void sharedOutcome(int r, const std::string& name, const char* idle) {
        switch (r) {
            case observe::SHARED_NO_TARGET: throw Failure{name};
            case observe::SHARED_DISABLED: throw Failure{name + " is disabled"};
            case observe::SHARED_TIMED_OUT:
                throw Failure{std::string("the program did not wait for input") + idle + " within " +
                              std::to_string(int(IDLE_WAIT)) + " s"};
        }
    }

    void waitTitled(const Command& c, double secs, bool gone) {
        const std::string& title = c.window.title;
        auto until = Clock::now() + std::chrono::duration<double>(secs);
        for (;;) {
            observe::WindowView own;
            observe::SharedWindow other;
            bool isOwn = ownTitled(title, own);
            bool isOther = !isOwn && sharedTitled(title, other);
            if (gone && !isOwn && !isOther) return settle();
            if (!gone && isOther) sharedOutcome(observe::sharedScreen()->settle(other.program, IDLE_WAIT), "", "");
            if (!gone && (isOwn || isOther)) return settle();
            if (Clock::now() >= until)
                throw Failure{"timed out waiting for " + robot::nameOf(c.window) + (gone ? " to go" : "")};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void clickTitled(const Command& c) {
        std::string name = robot::nameOf(c.control);
        bool dbl = c.op == Op::DblClick;
        observe::WindowView own;
        if (ownTitled(c.control.window.title, own)) return clickWindow(own.hwnd, name, dbl);
        observe::SharedWindow other;
        if (!sharedTitled(c.control.window.title, other)) throw Failure{"no " + name};
        POINTL at = middleOf(other.rc);
        sharedOutcome(observe::sharedScreen()->click(other.program, at.x, at.y, dbl, IDLE_WAIT),
                      name + " is covered by another window", " again");
    }

    // The window is looked up again by its handle: it may have gone since
    // it was found.
    void clickWindow(HWND h, const std::string& name, bool dbl) {
        observe::WindowView v;
        if (!drive::describe(h, v) || !v.visible) throw Failure{name + " is not visible"};
        POINTL at = middleOf(v.rc);
        clickAt(at.x, at.y, h, name, dbl);
    }

    // Where a person clicks a window: its middle.
    static POINTL middleOf(const RECTL& rc) {
        return {rc.xLeft + (rc.xRight - rc.xLeft) / 2, rc.yBottom + (rc.yTop - rc.yBottom) / 2};
    }

    // --- commands ---------------------------------------------------------------
    void execute(const Command& c) {
        double secs = c.seconds.value_or(robot::DEFAULT_WAIT);
        switch (c.op) {
            case Op::Wait: {
                if (c.window.shell == drive::Shell::Titled) return waitTitled(c, secs, false);
                HMQ q = 0;
                if (!drive::waitShown(c.window, secs, q))
                    throw Failure{"timed out waiting for " + robot::nameOf(c.window)};
                return settle();
            }
            case Op::WaitGone:
                if (c.window.shell == drive::Shell::Titled) return waitTitled(c, secs, true);
                if (!drive::waitGone(c.window, secs))
                    throw Failure{"timed out waiting for " + robot::nameOf(c.window) + " to go"};
                return settle();
            case Op::WaitText: {
                std::string last;
                if (!drive::waitText(c.control, c.text, secs, last))
                    throw Failure{"timed out waiting for the text of " + robot::nameOf(c.control) + " to be " +
                                  zel::transcript::quote(c.text) + " (it is " + zel::transcript::quote(last) + ")"};
                return settle();
            }
            case Op::WaitChecked:
                if (!drive::waitChecked(c.control, c.state, secs))
                    throw Failure{"timed out waiting for " + robot::nameOf(c.control) + " to be " +
                                  (c.state ? "checked" : "unchecked")};
                return settle();
            case Op::ExpectText: {
                observe::WindowView v = existing(c.control);
                if (v.text != c.text)
                    throw Failure{"the text of " + robot::nameOf(c.control) + " is " + zel::transcript::quote(v.text) +
                                  ", not " + zel::transcript::quote(c.text)};
                return;
            }
            case Op::ExpectChecked: {
                bool on = existing(c.control).checked != 0;
                if (on != c.state) throw Failure{robot::nameOf(c.control) + " is " + (on ? "checked" : "unchecked")};
                return;
            }
            case Op::ExpectEnabled: {
                // a control: its own state (WinIsWindowEnabled), not its parents'
                bool off = (existing(c.control).style & WS_DISABLED) != 0;
                if (off == c.state) throw Failure{robot::nameOf(c.control) + " is " + (off ? "disabled" : "enabled")};
                return;
            }
            case Op::ExpectMenu: {
                drive::FoundMenuItem it = drive::findMenuItem(c.item);
                std::string name = robot::nameOf(c.item);
                if (!it.found) throw Failure{"no menu item " + name};
                if (it.disabled == c.state)
                    throw Failure{"menu item " + name + " is " + (it.disabled ? "disabled" : "enabled")};
                return;
            }
            case Op::Click:
            case Op::DblClick:
                if (c.control.window.shell == drive::Shell::Titled) return clickTitled(c);
                return clickWindow(existing(c.control).hwnd, robot::nameOf(c.control), c.op == Op::DblClick);
            case Op::Key: return key(c);
            case Op::Menu: return menu(c);
            case Op::Select: return select(c);
            case Op::Answer: return answer(c);
            case Op::Insert:
            case Op::Eject: return diskette(c);
            case Op::Screenshot: return screenshot(c);
        }
    }

    void key(const Command& c) {
        robot::KeyStroke k;
        robot::parseKey(c.text, k);  // checked when the script was read
        // Released: a lone Alt says so, and is no longer held.
        USHORT up = static_cast<USHORT>(k.flags | KC_KEYUP | KC_PREVDOWN | (k.loneAlt ? KC_LONEKEY : 0));
        if (k.loneAlt) up &= static_cast<USHORT>(~KC_ALT);
        // the keyboard may be with another program on this program's screen
        const observe::SharedScreen* shared = observe::sharedScreen();
        if (shared && shared->keysElsewhere())
            return sharedOutcome(shared->key(k.flags, up, k.ch, k.vk, IDLE_WAIT), "no window has the focus",
                                 " again");
        drive::Posted posted;
        if (!drive::key(k.flags, up, k.ch, k.vk, posted)) throw Failure{"no window has the focus"};
        waitIdle(posted);
    }

    void menu(const Command& c) {
        std::string name = "menu item " + robot::nameOf(c.item);
        drive::FoundMenuItem it = drive::findMenuItem(c.item);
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

    void select(const Command& c) {
        std::string name = robot::nameOf(c.control);
        observe::WindowView v = existing(c.control);
        if (v.cls != observe::Class::Combo) throw Failure{name + " is not a drop-down list"};
        LONG index = -1;
        for (size_t i = 0; i < v.items.size(); ++i)
            if (v.items[i] == c.text) index = static_cast<LONG>(i);
        if (index < 0) throw Failure{name + " has no entry " + zel::transcript::quote(c.text)};
        observe::WindowView now;
        bool dropped = drive::describe(v.hwnd, now) && now.dropped;
        if (!dropped) clickWindow(v.hwnd, name, false);
        LONG x, y;
        HWND list;
        if (!drive::listEntryCentre(v.hwnd, index, x, y, list)) throw Failure{name + ": its list did not drop down"};
        clickAt(x, y, list, name + " entry " + zel::transcript::quote(c.text), false);
    }

    void answer(const Command& c) {
        HWND button = 0;
        USHORT boxId = 0;
        drive::BoxButton found = drive::messageBoxButton(c.button, button, boxId);
        if (found == drive::BoxButton::NoBox) throw Failure{"no message box is shown"};
        std::string boxName = "msgbox " + std::to_string(boxId);
        std::string b = robot::buttonName(c.button);
        if (found == drive::BoxButton::NoButton) throw Failure{boxName + " has no " + b + " button"};
        clickWindow(button, boxName + " " + b, false);
    }

    // The screen writes the picture, once the program has settled.
    void screenshot(const Command& c) {
        observe::ScreenshotFn fn = observe::screenshotHook();
        if (!fn) throw Failure{"screenshot: there is no screen to take it from"};
        settleMain();
        std::string err;
        if (!fn(c.text, err)) throw Failure{"screenshot " + c.text + ": " + err};
    }

    // The thread of the active window (or the first queue: the main
    // thread's) waits for input with nothing to do.
    void settleMain() {
        if (HMQ q = drive::mainQueue())
            if (!drive::waitIdle(q, 0, IDLE_WAIT))
                throw Failure{"the program did not wait for input within " + std::to_string(int(IDLE_WAIT)) + " s"};
    }

    void diskette(const Command& c) {
        std::string drive = std::string(1, c.drive) + ":";
        if (!zel::machineAttached()) throw Failure{"no machine is attached"};
        MachineConfig m = zel::currentMachine();
        int d = c.drive - 'A';
        if (m.drives[d].kind != DriveKind::Diskette) throw Failure{drive + " is not a diskette drive"};
        std::string folder;
        if (c.op == Op::Insert) {
            folder = c.text;
            if (folder.empty() || folder[0] != '/') folder = m.folder + "/" + folder;
            struct stat st;
            if (::stat(folder.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
                throw Failure{"no diskette folder or image " + folder};
        }
        m.drives[d].diskette = folder;
        std::string err;
        if (!zel::saveMachine(m, err)) throw Failure{err};
    }

    std::vector<Command> commands_;
    size_t lines_;
};

// The script's text; false when it cannot be read.
bool readScript(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

}  // namespace

void drive::startRobotIfScripted() {
    // A person's session may be recorded (record.cpp); the robot and the
    // recorder start at the same moment, the first WinInitialize.
    drive::startRecorderIfAsked();
    static std::atomic<bool> checked{false};
    if (checked.exchange(true)) return;
    const char* env = std::getenv("ZEL_SCRIPT");
    if (!env || !*env) return;
    std::string path = env;
    ::unsetenv("ZEL_SCRIPT");  // child programs do not run it again
    std::string text;
    bool ok = readScript(path, text);
    // The whole script is read before anything runs: a malformed line ends
    // the program before the script has done anything to it.
    std::vector<Command> commands;
    robot::ParseError err;
    if (ok && !robot::parse(text, commands, err)) ok = false;
    else if (!ok) err = {0, "cannot read " + path};
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++lines;
    // A script that cannot be run ends the program here, in the thread
    // that starts the window system, before the program goes on: ended from
    // the robot's thread instead, the exit raced the program's own start
    // and could wait for it for good.
    if (!ok) Robot::fail(err.line, err.message);
    std::thread([commands = std::move(commands), lines]() mutable { Robot(std::move(commands), lines).run(); })
        .detach();
}

}  // namespace zel::win
