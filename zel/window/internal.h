// The window system's own state: windows, queues, classes, accelerator
// tables, resources. One lock guards all of it; window procedures are always
// called with the lock released, so they may call back into the system.
//
// The state is created on first use and never destroyed, so threads that are
// still blocked when the host process ends touch nothing that is gone.
//
// Everything declared here is shared by the files of the window system
// only. The libraries beside it see it through narrow headers of their own:
// observe.h (the screen), drive.h (the script robot), query.h (the help
// manager).
#ifndef ZEL_WINDOW_INTERNAL_H
#define ZEL_WINDOW_INTERNAL_H

#include <zel/gpi.h>
#include <zel/win.h>

#include "observe.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zel::win {

enum class Kind { Desktop, Generic, Frame, Static, Button, Combo, Menu, TitleBar, MinMax, List, ScrollBar };

// What the transcript and the script robot call a top-level window.
enum class TopKind { None, Frame, Dialog, MsgBox };

// The ids of a message box's text and icon: clear of every MBID_* button.
inline constexpr USHORT MSGBOX_TEXT_ID = 0x7FF0;
inline constexpr USHORT MSGBOX_ICON_ID = 0x7FF1;
// Ids from here up belong to a frame's own controls (FID_SYSMENU,
// FID_CLIENT ...); a dialog's template controls lie below.
inline constexpr USHORT FIRST_FRAME_CONTROL_ID = 0x8000;
// The module of the system's own menu tables (the system menus, frame.cpp):
// a handle no program registers resources for.
inline constexpr HMODULE SYSTEM_MODULE = 0xFFFFFFFF;
// Every window has at least this many bytes of window words, whatever its
// class reserved: room at QWL_USER for a pointer (of the host's size), which
// programs keep there without always reserving it. Frames have just this.
inline constexpr ULONG MIN_WINDOW_WORD_BYTES = 8;
// The class of a frame's minimize and maximize buttons; the system's only
// class without a WC_* name of the programming interface.
inline constexpr const char* MINMAX_CLASS = "#minmax";

struct MenuItem {
    SHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attr = 0;
    std::string text;
    HWND sub = 0;
    ULONG handle = 0;
    RECTL rc{};  // in menu window coordinates, set by the layout
};

// --- what each kind of window keeps beyond the core -------------------------
// A window holds the state of its class's kind (createWindow gives it), or
// none: desktops, program classes, dropped lists and the minimize and
// maximize buttons keep nothing of their own.

// Standard frames, dialogs and message boxes.
struct FrameState {
    ULONG fcf = 0;      // FCF_* it was made with, and what WM_UPDATEFRAME added
    ULONG iconId = 0;   // FCF_ICON: the program's icon
    ULONG mbStyle = 0;  // a message box's MB_* style
    // a dialog's modal loop: dismissed, with what; and whether the dialog
    // procedure chose the focus itself at WM_INITDLG
    bool dismissed = false;
    ULONG result = 0;
    bool focusChosen = false;
    bool inModalLoop = false;  // runModal gives the activation back when it ends
    // The window inside the frame that last had the focus: the focus goes
    // back there when the frame is activated again or given the focus
    // itself (after a dialog, a message box or help ends).
    HWND lastFocus = 0;
    // the place to go back to from minimized or maximized
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;
};

// Static texts and icons.
struct StaticState {
    ULONG iconId = 0;  // SS_ICON: a program's icon, or observe::SYSTEM_ICON | MB_ICON*
};

// Push buttons and check boxes.
struct ButtonState {
    USHORT check = 0;
    bool pressed = false;  // held down by the mouse
    bool hilite = false;
};

// Drop-down lists (the entry field part; the list it drops is a window of
// its own, `popup`, that shows these entries).
struct DropDownState {
    std::vector<std::string> items;
    LONG sel = -1;
    bool dropped = false;
    HWND popup = 0;
};

// Menu bars, pull-downs and the system menu button.
struct MenuState {
    std::vector<MenuItem> items;
    LONG selected = -1;     // selected item index
    bool menuMode = false;  // keyboard or mouse selection in progress
    HWND menuParent = 0;    // a pull-down: the menu it drops from
    HWND focusBefore = 0;   // focus when menu mode began (on the top menu)
};

// Title bars: a drag by the pointer (screen coordinates where it began, and
// where the frame was then).
struct TitleBarState {
    bool dragging = false;
    LONG dragX = 0, dragY = 0, dragFrameX = 0, dragFrameY = 0;
};

// Scroll bars (scroll_bar.cpp): the range and position, the thumb's size,
// and what a held mouse button is doing to the bar.
struct ScrollBarState {
    SHORT first = 0, last = 0, pos = 0;
    USHORT visible = 0, total = 0;  // the thumb's share (SBM_SETTHUMBSIZE); 0: a square thumb
    enum class Part { None, LineDec, LineInc, PageDec, PageInc, Thumb };
    Part pressed = Part::None;  // where the button went down, while it is held
    bool onPressed = false;     // the pointer is still on that part: it repeats and shows pressed
    LONG pointer = 0;           // where the pointer is along the bar (from the top or left end)
    LONG grab = 0;              // a thumb drag: the pointer's distance from the thumb's start
    LONG dragStart = 0;         // ... where the thumb is drawn while dragged
    SHORT trackPos = 0;         // ... and the position it stands for
    bool repeating = false;     // the repeat timer runs at its fast rate
};

struct Queue;

struct Window {
    HWND h = 0;
    std::string cls;
    Kind kind = Kind::Generic;
    TopKind top = TopKind::None;
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    ULONG cbWords = 0;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;  // z-order: front is the top
    ULONG style = 0;
    USHORT id = 0;
    std::string text;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    Queue* q = nullptr;
    std::map<LONG, uint64_t> words;
    bool invalid = false;
    bool destroyed = false;
    uint64_t serial = 0;  // creation order
    HACCEL accel = 0;
    HMODULE hmod = 0;  // frames and dialogs: the module of their resources and icon
    // painting: the colour of the last WinFillRect of the window's paint
    LONG fill = SYSCLR_WINDOW;
    // and what it drew over it (zel/paint.h), cleared by WinBeginPaint
    std::vector<observe::DrawOp> drawing;

    std::variant<std::monostate, FrameState, StaticState, ButtonState, DropDownState, MenuState, TitleBarState,
                 ScrollBarState>
        kindState;

    // The kind's state; null for a window of another kind.
    template <class K>
    K* as() {
        return std::get_if<K>(&kindState);
    }
    template <class K>
    const K* as() const {
        return std::get_if<K>(&kindState);
    }
    FrameState* frame() { return as<FrameState>(); }
    const FrameState* frame() const { return as<FrameState>(); }
    StaticState* staticText() { return as<StaticState>(); }
    const StaticState* staticText() const { return as<StaticState>(); }
    ButtonState* button() { return as<ButtonState>(); }
    const ButtonState* button() const { return as<ButtonState>(); }
    DropDownState* dropDown() { return as<DropDownState>(); }
    const DropDownState* dropDown() const { return as<DropDownState>(); }
    MenuState* menu() { return as<MenuState>(); }
    const MenuState* menu() const { return as<MenuState>(); }
    TitleBarState* titleBar() { return as<TitleBarState>(); }
};
using WindowPtr = std::shared_ptr<Window>;

struct SendRequest {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr;
    MPARAM mp2 = nullptr;
    MRESULT result = nullptr;
    // Set under the lock; atomic because the sender also looks at it
    // without the lock for a moment before it sleeps (WinSendMsg).
    std::atomic<bool> done{false};
    std::condition_variable* wake = nullptr;
};

struct Queue {
    HMQ h = 0;
    HAB hab = 0;
    TID tid = 0;  // the thread it belongs to
    std::deque<QMSG> posted;
    std::deque<SendRequest*> sends;
    std::condition_variable cv;
    std::vector<PFNINPUTHOOK> inputHooks;
    std::vector<PFNHELPHOOK> helpHooks;
    HACCEL accel = 0;
    bool destroyed = false;
    POINTL msgPos{};  // the screen point of the last message taken
    // The robot's view: input posted and taken, and whether the thread now
    // waits for input with nothing to do.
    uint64_t inputPosted = 0;
    uint64_t inputTaken = 0;
    bool waiting = false;
};

struct ClassInfo {
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWords = 0;
    Kind kind = Kind::Generic;
};

struct WindowSystem {
    std::mutex mutex;
    std::condition_variable changed;  // visibility, text and idle changes
    std::unordered_map<HWND, WindowPtr> windows;
    HWND nextHandle = 0x10000;
    uint64_t serial = 0;
    std::map<std::string, ClassInfo> classes;
    std::map<HMQ, Queue*> queues;
    std::vector<std::unique_ptr<Queue>> retiredQueues;  // destroyed, see WinDestroyMsgQueue
    HMQ nextQueue = 0x100;
    HAB nextHab = 0x10;
    std::map<HAB, int> habs;
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;      // the window a button went down on, until it comes up
    HWND heldCapture = 0;  // WinSetCapture's, until released (capture.cpp)
    std::map<HACCEL, std::vector<ACCEL>> accels;
    HACCEL nextAccel = 0x1000;
    std::map<HMODULE, const RESOURCES*> resources;
    std::map<HPS, HWND> ps;
    HPS nextPs = 0x100;
    HSWITCH nextSwitch = 1;
    std::map<HSWITCH, SWCNTRL> switchList;
    HWND openMenu = 0;  // the top menu in menu mode, if any
    uint64_t startMs = 0;
    // What the screen watches (observe.h).
    uint64_t generation = 0;
    void (*listener)(void*) = nullptr;
    void* listenerContext = nullptr;
};

// The one window system of the process.
WindowSystem& windowSystem();
using Lock = std::unique_lock<std::mutex>;

// Lookups, with the lock held. find() skips destroyed windows.
Window* find(HWND h);
Window* desktop();

// The opening of most calls: takes the window system's lock and finds the
// window h names. False when there is none; with a kind's state (Locked<
// ButtonState>), also when the window is of another kind. The lock is held
// for as long as the object lives, or until unlock().
//
//     Locked<> w(hwnd);               if (!w) return FALSE;   w->style ...
//     Locked<ButtonState> b(hwnd);    if (!b) return nullptr; b->check, b.window().style
template <class K = void>
class Locked {
    using Target = std::conditional_t<std::is_void_v<K>, Window, K>;

public:
    explicit Locked(HWND h) : lk_(windowSystem().mutex), w_(find(h)) {
        if constexpr (std::is_void_v<K>) {
            t_ = w_;
        } else {
            t_ = w_ ? w_->template as<K>() : nullptr;
            if (!t_) w_ = nullptr;
        }
    }
    explicit operator bool() const { return t_ != nullptr; }
    Target* operator->() const { return t_; }
    Target& operator*() const { return *t_; }
    Window& window() const { return *w_; }
    Window* get() const { return w_; }
    // Ends the lock early; the window is no longer to be touched.
    void unlock() {
        lk_.unlock();
        w_ = nullptr;
        t_ = nullptr;
    }

private:
    Lock lk_;
    Window* w_;
    Target* t_ = nullptr;
};

// Something a painter shows changed (lock held): wakes the robot's waits and
// the screen's listener.
void noteChange();
// The window needs painting (lock held); counts as a change.
void markInvalid(Window* w);

// The calling thread's queue (null when it has none).
Queue* currentQueue();

// Calls the window's procedure on this thread (lock not held).
MRESULT callProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2);
// Posts a message to hwnd's queue (lock held). input: counts as robot input.
bool postLocked(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool input = false);
// Takes a message for a modal loop of this thread (runModal); false when
// the thread has no queue.
bool takeForModal(QMSG* m);

// Geometry (lock held).
void screenOrigin(const Window* w, LONG& x, LONG& y);
bool visibleChain(const Window* w);
bool enabledChain(const Window* w);
Window* topLevelOf(Window* w);
// How a script and the transcript name the desktop shell's top-level window
// w ("desktop", 'folder "<ID>"', drive.h); empty for any other window (lock
// held).
std::string shellWindowName(const Window* w);
HWND windowFromPoint(LONG x, LONG y);
// The window a mouse message at screen point x, y goes to: the capture
// holder, else the window the button went down on, else the window under
// the point; a button going down or up takes or ends the latter (lock
// held, capture.cpp).
HWND mouseTarget(ULONG msg, LONG x, LONG y);
bool isDescendant(const Window* w, HWND ancestor);
LONG screenWidth();
LONG screenHeight();
// h names a live window now (lock not held): calls that pass on to a
// message check their target first.
bool exists(HWND h);
// The window and all its parents are enabled (lock not held).
bool isEnabled(HWND h);
// Brings the desktop's child to the top of the z-order (lock held).
void bringToTop(HWND topLevel);
// A pull-down: the menu it drops from; 0 for any other window (lock held).
HWND dropsFrom(const Window* w);

// Window tree changes used by the controls (lock not held).
HWND createWindow(HWND parent, const std::string& cls, const std::string& text, ULONG style, LONG x, LONG y,
                  LONG cx, LONG cy, HWND owner, HWND behind, ULONG id, PVOID ctlData, TopKind top = TopKind::None,
                  HMODULE hmod = 0);
// Hiding the active top-level window passes the activation on (to its
// owner, else the topmost shown frame), unless passActivation is false: the
// caller then calls passActivationOn(h) when it is ready for it.
void setVisible(HWND h, bool show, bool passActivation = true);
void passActivationOn(HWND hidden);
void storeText(HWND h, const std::string& text);
std::string textOf(HWND h);
void setFocus(HWND h);
void setActive(HWND h);

// Frames (frame.cpp).
// The widths of a frame's borders (WinQuerySysValue tells them too).
inline constexpr LONG SIZE_BORDER = 4;    // FS_SIZEBORDER
inline constexpr LONG DIALOG_BORDER = 3;  // FS_DLGBORDER
inline constexpr LONG THIN_BORDER = 1;    // FS_BORDER
void layoutFrame(HWND frame);
LONG titleBarHeight();
LONG menuBarHeight();
void registerSystemClasses();
// The system menu's own tables, by id (menus of SYSTEM_MODULE).
const RESMENU* systemMenuRes(ULONG id);
// The title bar and system menu of a dialog or message box frame.
void addDialogFrameControls(HWND frame, ULONG fcf, const std::string& title);
// The system menu of a moveable message box (Move and Close).
void addMessageBoxSystemMenu(HWND box);

// The window procedures of the system's classes.
MRESULT EXPENTRY frameProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY staticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY buttonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY comboProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY listProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY menuProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY scrollBarProc(HWND, ULONG, MPARAM, MPARAM);
// The breadth of a scroll bar (SV_CXVSCROLL, SV_CYHSCROLL).
inline constexpr LONG SCROLL_BAR_BREADTH = 16;
MRESULT EXPENTRY entryFieldProc(HWND, ULONG, MPARAM, MPARAM);

// Drop-down lists: where entry i of a dropped list lies, in screen
// coordinates (lock held); false when the list is not dropped or has no
// such entry.
bool listEntryCentre(HWND combo, LONG i, LONG& x, LONG& y);

// Menus.
HWND createMenu(HWND parent, HWND owner, HMODULE hmod, const RESMENU* res, USHORT id, ULONG style);
// The item with that id in menu (and its pull-downs, with submenus); holder
// is the menu that holds it. Null when menu is no menu or has no such item.
MenuItem* findMenuItem(Window* menu, USHORT id, bool submenus, Window** holder = nullptr);
void endMenuMode(HWND anyMenu);
std::string menuLabel(const std::string& text);  // without "~" and accelerator text
void layoutMenu(Window* m);

// Resources.
const RESOURCES* resourcesOf(HMODULE hmod);
const RESMENU* findMenuRes(HMODULE hmod, ULONG id);
const DLGTEMPLATE* findDialogRes(HMODULE hmod, ULONG id);

// Dialog units to pixels.
LONG dluX(LONG v);
LONG dluY(LONG v);

// Help hooks of the window's queue: TRUE when one gave help.
bool askHelp(HWND h, SHORT mode, SHORT topic, SHORT subTopic);

// The screen's view of one window (lock held): what observe::snapshot()
// lists for it, without its children. focus: the focus window.
observe::WindowView viewOf(Window* w, int depth, Window* focus);

// The screen's start and alarm sound, when a screen set them (observe.h).
void startScreen();
void soundAlarm(ULONG type);

}  // namespace zel::win

#endif
