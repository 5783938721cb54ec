// What the window system offers the script robot (zel/runtime/robot): the
// windows and controls a script names, found and described as the screen
// would show them, input posted the way a person gives it, and whether the
// program waits for input again.
//
// The robot sees nothing else of the window system. Every lookup here takes
// the window system's lock for one moment and answers for that moment; the
// robot holds handles, never records, so a window that goes in between is
// simply not found the next time.
#ifndef ZEL_WINDOW_DRIVE_H
#define ZEL_WINDOW_DRIVE_H

#include "observe.h"

#include <zel/win.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zel::win::drive {

// Starts the robot on a thread of its own when ZEL_SCRIPT names a script;
// only the first call does anything. The first WinInitialize of the process
// calls it, once the screen is started (the robot's screenshots need it).
// Defined by the robot.
void startRobotIfScripted();

// --- names ------------------------------------------------------------------

// A top-level window as a script names it: "frame 1", "dialog 100",
// "msgbox 630"; the desktop shell's windows also as "desktop" and
// 'folder "<ID>"'.
//
// The shell's frames get their ids in the order a person opens them, which a
// script cannot know in advance, so they are named by what they show. The
// shell marks them with the class of their client window: its main window's
// client is of class DESKTOP_CLIENT_CLASS, a folder window's client of
// FOLDER_CLIENT_CLASS with the object id of the folder it shows as its window
// text. That is all the window system knows of them: it never reads the
// desktop's store. The shell registers the same names (programs/desktop).
inline constexpr const char* DESKTOP_CLIENT_CLASS = "ZelDesktopClient";
inline constexpr const char* FOLDER_CLIENT_CLASS = "ZelFolderClient";

// Titled: any top-level window by its title (`window "TITLE"`), this
// program's or one of another program that shows its windows on this
// program's screen (observe.h, SharedScreen); the robot looks for those.
enum class Shell { None, Desktop, Folder, Titled };

struct WindowName {
    WindowName() = default;
    WindowName(observe::Top k, USHORT i) : kind(k), id(i) {}

    observe::Top kind = observe::Top::None;
    USHORT id = 0;              // not for the shell's names
    Shell shell = Shell::None;  // set: a frame named by what it shows (kind is Frame)
    std::string folder;         // Shell::Folder: the folder's object id
    std::string title;          // Shell::Titled: the window's title
};
// Inline: the script parser (zel/runtime/robot/script.h) compares names
// without the window system.
inline bool operator==(const WindowName& a, const WindowName& b) {
    if (a.shell != b.shell) return false;
    switch (a.shell) {
        case Shell::None: return a.kind == b.kind && a.id == b.id;
        case Shell::Desktop: return true;
        case Shell::Folder: return a.folder == b.folder;
        case Shell::Titled: return a.title == b.title;
    }
    return false;
}
inline bool operator!=(const WindowName& a, const WindowName& b) { return !(a == b); }

// The class a script may give a control. Any matches every control except
// menus (which a script names as such), title bars and the minimize and
// maximize buttons; List means a drop-down list or the list it drops.
enum class ControlClass { Any, Static, Button, List, Menu };

struct ControlName {
    WindowName window;
    ControlClass cls = ControlClass::Any;
    USHORT id = 0;
};

// --- lookups ----------------------------------------------------------------

// A name means a top-level window with that kind and id, or the shell's
// frame with that mark; of several (a dialog shown twice), a visible one
// before a hidden one, then the newest. "frame N" also finds a shell's frame
// by its id.
// A control is found anywhere inside it; of several, the first created.

// The control with that name; false when the window or the control is not
// there.
bool findControl(const ControlName& name, observe::WindowView& out);

// The window as the screen sees it now; false when it is gone.
bool describe(HWND hwnd, observe::WindowView& out);

// A button of the topmost visible message box (its MBID_* id).
enum class BoxButton { Found, NoBox, NoButton };
BoxButton messageBoxButton(USHORT id, HWND& button, USHORT& boxId);

// A menu item of the active frame's menus, else of the other visible
// frames' (newest first): in each frame its menu bar, then its system
// menu, pull-downs included. Named by its id, or by its label (the text
// without "~" and without the accelerator text after a tab).
struct MenuItemName {
    bool byLabel = false;
    USHORT id = 0;
    std::string label;
};
struct FoundMenuItem {
    bool found = false;
    USHORT id = 0;          // the item's id (also for one named by its label)
    bool disabled = false;  // MIA_DISABLED
    // What a person clicks to choose it: each menu from the bar down to the
    // item's own pull-down, with the item to click there.
    std::vector<std::pair<HWND, USHORT>> path;
};
FoundMenuItem findMenuItem(const MenuItemName& name);

// Where item `id` of menu `menu` is on the screen, for a click at its
// centre.
enum class MenuItemPlace { Shown, MenuNotShown, NoSuchItem, Disabled };
MenuItemPlace menuItemCentre(HWND menu, USHORT id, LONG& x, LONG& y);

// Where entry i of a dropped drop-down list is on the screen, and the list
// window that shows it; false when the list is not dropped or has no such
// entry.
bool listEntryCentre(HWND dropDown, LONG i, LONG& x, LONG& y, HWND& list);

// --- input ------------------------------------------------------------------

// Input the robot posted: the queue that takes it and the serial of its
// last message (for idle()).
struct Posted {
    HMQ queue = 0;
    uint64_t serial = 0;
};

// A click (a double click with dbl) at screen point x, y, posted to the
// window under the point as the mouse would, and refused when that window is
// not `expect` or inside it, or is disabled.
enum class Click { Posted, Covered, Disabled };
Click click(LONG x, LONG y, HWND expect, bool dbl, Posted& posted);

// A key pressed and released (WM_CHAR with downFlags, then upFlags), posted
// to the focus window, or the active window when nothing has the focus.
// False when there is neither.
bool key(USHORT downFlags, USHORT upFlags, USHORT ch, USHORT vk, Posted& posted);

// --- waiting ----------------------------------------------------------------
// Each wait looks again whenever the window system notes a change (a window
// shown, a text set, a thread that now waits for input), and at least every
// 20 ms; after a few looks in vain it looks at most every 250 us, so a
// stream of changes does not wake it for each. It returns true once its
// condition holds, false when secs pass first. The condition is looked at
// with the lock held, so nothing changes while it is judged.

// Until the window is there and visible; queue: the queue of its thread.
bool waitShown(const WindowName& name, double secs, HMQ& queue);
// Until the window is gone or hidden.
bool waitGone(const WindowName& name, double secs);
// Until the control's text is `want`; last: its text when last seen.
bool waitText(const ControlName& name, const std::string& want, double secs, std::string& last);
// Until the control (a check box) is checked, or unchecked.
bool waitChecked(const ControlName& name, bool checked, double secs);
// Until the queue's thread has taken all input up to `taken` and waits for
// more with nothing posted or sent to it; at once for a queue that is gone.
bool waitIdle(HMQ queue, uint64_t taken, double secs);

// Until every thread that owns a visible window waits for input with
// nothing posted or sent to it: what a change that a wait saw set off on
// those threads is done (the next line of text written right after the one
// waited for).
bool waitSettled(double secs);

// The queue of the active window's thread, else the first queue made (the
// main thread's); 0 when there is none.
HMQ mainQueue();

// --- what a person does (zel run --record) -------------------------------------
// The display's input (observe::postMouse, postKey) is shown to the recorder
// before it is posted, as what a script would say to give it.

struct PersonInput {
    enum class What {
        None,      // nothing a script says (a title bar, a menu bar item that opens its pull-down ...)
        Click,     // control: a button, check box or radio button
        DblClick,  // control
        Answer,    // id: the MBID_* of a message box's button
        Menu,      // id: a menu item that does something (not one that opens a pull-down)
        Select,    // control: a drop-down list; text: the entry
        Key,       // flags, ch, vk as the display posts them (key releases too)
    };
    What what = What::None;
    ControlName control;
    USHORT id = 0;
    std::string text;
    USHORT flags = 0, ch = 0, vk = 0;
};

// Called on the display's input thread, without the window system's lock;
// true when the input is the recorder's own (its screenshot key) and is not
// to be posted. One recorder; null removes it.
using InputRecorder = bool (*)(const PersonInput& input);
void setInputRecorder(InputRecorder fn);

// The input paths' calls: true when the input is not to be posted.
bool recordMouse(ULONG msg, LONG x, LONG y);
bool recordKey(USHORT flags, USHORT ch, USHORT vk);

// The visible top-level windows that a script can name (frames, dialogs,
// message boxes), oldest first; `name` is what a script says for each.
struct TopWindow {
    HWND hwnd = 0;
    WindowName name;
};
std::vector<TopWindow> visibleTops();

// The texts of the statics in those windows that a script can name, in the
// order visibleTops() gives the windows and each window's controls by age.
struct ControlText {
    HWND hwnd = 0;
    ControlName name;
    std::string text;
};
std::vector<ControlText> visibleTexts();

// Starts the recorder when ZEL_RECORD names a script file to write; only
// the first call does anything (WinInitialize, as for the robot). Defined
// by the recorder.
void startRecorderIfAsked();

}  // namespace zel::win::drive

#endif
