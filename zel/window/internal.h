// The window system's own state: windows, queues, classes, accelerator
// tables, resources. One lock guards all of it; window procedures are always
// called with the lock released, so they may call back into the system.
//
// The state is created on first use and never destroyed, so threads that are
// still blocked when the host process ends touch nothing that is gone.
#ifndef ZEL_WINDOW_INTERNAL_H
#define ZEL_WINDOW_INTERNAL_H

#include <zel/gpi.h>
#include <zel/win.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zel::win {

enum class Kind { Desktop, Generic, Frame, Static, Button, Combo, Menu, TitleBar, MinMax, List };

// What the transcript and the script robot call a top-level window.
enum class TopKind { None, Frame, Dialog, MsgBox };

// The ids of a message box's text and icon: clear of every MBID_* button.
inline constexpr USHORT MSGBOX_TEXT_ID = 0x7FF0;
inline constexpr USHORT MSGBOX_ICON_ID = 0x7FF1;

struct MenuItem {
    SHORT id = 0;
    USHORT style = MIS_TEXT;
    USHORT attr = 0;
    std::string text;
    HWND sub = 0;
    ULONG handle = 0;
    RECTL rc{};  // in menu window coordinates, set by the layout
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

    // frames and dialogs
    ULONG fcf = 0;
    HMODULE hmod = 0;
    bool dismissed = false;
    ULONG result = 0;
    bool inModalLoop = false;
    HWND focusSave = 0;
    ULONG mbStyle = 0;
    HWND initialFocus = 0;   // WM_INITDLG's candidate, when the procedure chose none
    bool focusChosen = false;

    // buttons
    USHORT check = 0;
    bool pressed = false;
    bool hilite = false;

    // drop-down lists
    std::vector<std::string> items;
    LONG sel = -1;
    bool dropped = false;
    HWND popup = 0;  // the dropped list

    // menus
    std::vector<MenuItem> mitems;
    LONG mselect = -1;     // selected item index
    bool menuMode = false; // keyboard or mouse selection in progress
    HWND menuParent = 0;   // a pull-down: the menu it drops from
    HWND focusBefore = 0;  // focus when menu mode began (on the top menu)

    // statics
    ULONG iconId = 0;

    // painting: the colour of the last WinFillRect of the window's paint
    LONG fill = SYSCLR_WINDOW;

    // title bars: a drag by the pointer (screen coordinates where it began,
    // and where the frame was then)
    bool dragging = false;
    LONG dragX = 0, dragY = 0, dragFrameX = 0, dragFrameY = 0;

    // frames: the place to go back to from minimized or maximized
    bool hasRestore = false;
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;
};
using WindowPtr = std::shared_ptr<Window>;

struct SendRequest {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr;
    MPARAM mp2 = nullptr;
    MRESULT result = nullptr;
    bool done = false;
    std::condition_variable* wake = nullptr;
};

struct Queue {
    HMQ h = 0;
    HAB hab = 0;
    TID tid = 0;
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

struct State {
    std::mutex m;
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
    HWND capture = 0;
    std::map<HACCEL, std::vector<ACCEL>> accels;
    HACCEL nextAccel = 0x1000;
    std::map<HMODULE, const RESOURCES*> resources;
    std::map<HPS, HWND> ps;
    HPS nextPs = 0x100;
    HSWITCH nextSwitch = 1;
    std::map<HSWITCH, SWCNTRL> switchList;
    HWND openMenu = 0;  // the top menu in menu mode, if any
    uint64_t startMs = 0;
    bool scriptChecked = false;
    // What the screen watches (observe.h).
    uint64_t generation = 0;
    void (*listener)(void*) = nullptr;
    void* listenerContext = nullptr;
};

State& S();
using Lock = std::unique_lock<std::mutex>;

// Something a painter shows changed (lock held): wakes the robot's waits and
// the screen's listener.
void noteChange();
// The window needs painting (lock held); counts as a change.
void markInvalid(Window* w);

// The calling thread's queue (null when it has none).
Queue* currentQueue();
void setCurrentQueue(Queue* q);

// Lookups, with the lock held. find() skips destroyed windows.
Window* find(HWND h);
WindowPtr findPtr(HWND h);
Window* desktop();

// Calls the window's procedure on this thread (lock not held).
MRESULT callProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2);
// Posts a message to hwnd's queue (lock held). input: counts as robot input.
bool postLocked(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool input = false);

// Geometry (lock held).
void screenOrigin(const Window* w, LONG& x, LONG& y);
bool visibleChain(const Window* w);
bool enabledChain(const Window* w);
Window* topLevelOf(Window* w);
HWND windowFromPoint(LONG x, LONG y);
bool isDescendant(const Window* w, HWND ancestor);
LONG screenWidth();
LONG screenHeight();

// Window tree changes used by the controls (lock not held).
HWND createWindow(HWND parent, const std::string& cls, const std::string& text, ULONG style,
                  LONG x, LONG y, LONG cx, LONG cy, HWND owner, HWND behind, ULONG id,
                  PVOID ctlData, TopKind top = TopKind::None, HMODULE hmod = 0);
void setVisible(HWND h, bool show);
void storeText(HWND h, const std::string& text);
std::string textOf(HWND h);
void setFocus(HWND h);
void setActive(HWND h);

// Frames.
void layoutFrame(HWND frame);
LONG titleBarHeight();
LONG menuBarHeight();
void registerSystemClasses();
MRESULT EXPENTRY frameProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY staticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY buttonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY comboProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY listProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY menuProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY titleProc(HWND, ULONG, MPARAM, MPARAM);

// Menus.
HWND createMenu(HWND parent, HWND owner, HMODULE hmod, const RESMENU* res, USHORT id, ULONG style);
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

// Transcript lines for windows.
std::string describeTop(const Window* w);  // "dialog 101" ...
void transcriptTextChange(Window* w);

// Internal dialog loop shared by dialogs and message boxes.
ULONG runModal(HWND dlg);

// The screen's alarm sound, when a screen set one (observe.h).
void soundAlarm(ULONG type);

// The robot, started by the first WinInitialize while ZEL_SCRIPT is set.
void startRobotIfScripted();

}  // namespace zel::win

#endif
