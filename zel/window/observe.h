// What the window system shows to the screen: a snapshot of the window tree
// in painting order with everything a painter needs, a change notification,
// the input path of a display (mouse and keys, the same one the script robot
// uses), and the hooks that the screen fills in (its start, screenshots, the
// alarm's sound).
//
// This header is the window system's side of the contract with the graphics
// and display libraries; they never look inside the window system's state.
// The window system in turn knows the display only through the hooks below,
// so it links without it: a program that shows windows links the display,
// which sets them.
#ifndef ZEL_WINDOW_OBSERVE_H
#define ZEL_WINDOW_OBSERVE_H

#include <zel/win.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::win::observe {

// A static's style: its low bits say what it shows (SS_TEXT, SS_ICON ...);
// the rest are DT_* and WS_* bits.
inline constexpr ULONG STATIC_KIND_BITS = 0x000F;

// The icon of a message box is the system's, not a program's: its iconId is
// SYSTEM_ICON with the box's MB_ICON* bits (MESSAGE_BOX_ICON_BITS of its
// style), above every (16-bit) icon id of a program's resources.
inline constexpr ULONG SYSTEM_ICON = 0x10000;
inline constexpr ULONG MESSAGE_BOX_ICON_BITS = 0x00F0;

// What a window is, for drawing it.
enum class Class {
    Desktop,
    Generic,   // a program's own class (clients, object windows); also scroll bars, which draw themselves
    Frame,     // standard frames, dialogs and message boxes
    Static,
    Button,
    Combo,     // a drop-down list (its entry field part)
    List,      // the list a drop-down list drops
    Menu,      // menu bars, pull-downs and the system menu button
    TitleBar,
    MinMax,    // the minimize and maximize buttons of a frame
};

// What the script robot and the transcript call a top-level window.
enum class Top { None, Frame, Dialog, MsgBox };

struct MenuItemView {
    SHORT id = 0;
    USHORT style = 0;      // MIS_*
    USHORT attr = 0;       // MIA_* (MIA_DISABLED: drawn grey)
    std::string text;      // as given: "~" before the mnemonic, "\t" before the accelerator text
    ULONG handle = 0;      // MIS_BITMAP: the bitmap (WinGetSysBitmap numbers for system bitmaps)
    bool hasSubmenu = false;
    bool selected = false;  // the highlighted item while the menu is in menu mode
    RECTL rc{};            // in the menu window's own coordinates
};

// One thing a program's paint drew into its window (zel/paint.h), in the
// window's own coordinates (origin bottom left).
struct DrawOp {
    enum Kind { Text, Line, Fill, Pixels } kind = Text;
    RECTL rc{};         // Text: the box the text is placed in; Fill, Pixels: the rectangle
    POINTL from{}, to{};  // Line
    LONG color = 0;     // foreground (text, line) or the fill's colour
    ULONG flags = 0;    // Text: DT_*
    std::string text;
    std::vector<uint32_t> pixels;  // Pixels: 0xAARRGGBB, rows from the top
    LONG cx = 0, cy = 0;           // Pixels: the picture's size (rc is where it is drawn)
};

struct WindowView {
    HWND hwnd = 0;
    HWND parent = 0;
    HWND owner = 0;
    int depth = 0;            // 0 for the desktop's children
    Class cls = Class::Generic;
    std::string className;    // as registered ("#1" ... for the system's classes)
    Top top = Top::None;      // for the desktop's children
    ULONG style = 0;          // WS_* | the class's own style bits
    ULONG classStyle = 0;     // CS_*
    USHORT id = 0;
    std::string text;
    RECTL rc{};               // on the screen: origin bottom left, xRight and yTop exclusive
    bool visible = false;     // the window and all its parents
    bool enabled = false;     // the window and all its parents
    bool focus = false;       // has the keyboard focus
    bool active = false;      // the active top-level window
    bool invalid = false;     // waits for WM_PAINT

    LONG fill = SYSCLR_WINDOW;  // the colour of the window's last WinFillRect (its background)
    std::vector<DrawOp> drawing;  // what its last paint drew over the background

    // frames, dialogs, message boxes
    ULONG frameFlags = 0;     // FCF_*
    ULONG iconId = 0;         // FCF_ICON / SS_ICON: a program icon id, or SYSTEM_ICON | MB_ICON* of a message box
    HMODULE hmod = 0;         // resource module of the icon
    ULONG msgBoxStyle = 0;    // MB_* of a message box

    // buttons
    USHORT checked = 0;       // check boxes
    bool isDefault = false;   // the button Enter pushes now (BS_DEFAULT, or a focused push button)
    bool pressed = false;     // held down by the mouse or the space bar
    bool hilite = false;

    // drop-down lists and their list
    std::vector<std::string> items;
    LONG selection = -1;
    bool dropped = false;

    // menus
    std::vector<MenuItemView> menuItems;
    bool menuMode = false;
};

// The whole tree, desktop first, then every window in painting order: a
// parent before its children, and siblings from the bottom of the z-order
// to the top, so that drawing the list in order paints the screen. Hidden
// windows are included (visible == false); a painter skips them.
std::vector<WindowView> snapshot();

// A number that grows whenever anything a painter shows changes (a window
// shown, hidden, moved, resized, restacked, enabled, re-texted, invalidated,
// checked, a menu selection, the focus ...). Equal numbers mean an equal
// screen.
uint64_t generation();

// Called (on whatever thread made the change, with the window system's lock
// held) after every change counted by generation(). It must not call into
// the window system: it wakes the painter and returns. One listener; null
// removes it.
using ChangeListener = void (*)(void* context);
void setChangeListener(ChangeListener fn, void* context);

// Blocks until generation() differs from seen or timeoutMs passes; returns
// the generation then.
uint64_t waitForChange(uint64_t seen, int timeoutMs);

// --- input from a display --------------------------------------------------
// A mouse message (WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK,
// WM_MOUSEMOVE) at screen point x, y: goes to the window under the point,
// through its queue, like any input. False when nothing takes it.
bool postMouse(ULONG msg, LONG x, LONG y);
// A key (WM_CHAR with KC_* flags, character and VK_*): goes to the focus
// window, or the active window when nothing has the focus.
bool postKey(USHORT flags, USHORT ch, USHORT vk);

// The program asks to close, as when the user closes the host window: a
// WM_SYSCOMMAND SC_CLOSE to the program's main frame (its oldest visible
// frame) as input, or WM_QUIT to the first queue when it has no frame.
bool requestClose();

// An icon of a registered resource module (the pixels of a FCF_ICON frame's
// or a SS_ICON static's icon); null when there is none.
const RESICON* findIcon(HMODULE hmod, ULONG id);

// --- hooks the screen fills in ----------------------------------------------
// Starts the screen: the first WinInitialize of the process calls it, before
// it starts the script robot, so that the robot's first screenshot finds its
// hook. The display sets it when it is linked into the program
// (zel/display/start.cpp); without it WinInitialize starts no screen, and
// nothing is shown and no screenshot can be taken.
using StartFn = void (*)();
void setStartHook(StartFn fn);

// Writes the screen to a PNG file; false with a message in err on failure.
// The script robot's `screenshot FILE.png` calls it once the program waits
// for input; without a screen the command fails.
using ScreenshotFn = bool (*)(const std::string& path, std::string& err);
void setScreenshotHook(ScreenshotFn fn);
ScreenshotFn screenshotHook();

// Sounds an alarm (WA_WARNING, WA_NOTE, WA_ERROR); WinAlarm has already
// written its transcript line.
using AlarmFn = void (*)(ULONG type);
void setAlarmHook(AlarmFn fn);

// --- other programs' windows on this program's screen --------------------
// A program started from this one may show its windows on this program's
// screen (zel/display/screen_server.h). The screen knows their top-level
// windows and gives them input; the script robot reaches them through these
// calls, which the screen sets once the first such program starts.
struct SharedWindow {
    std::string title;
    Top top = Top::None;
    USHORT id = 0;
    RECTL rc{};       // on the screen
    int program = 0;  // which of the programs shows it
};
// What a request to another program came to.
inline constexpr int SHARED_DONE = 0;
inline constexpr int SHARED_NO_TARGET = 1;  // nothing there to take it (no focus window)
inline constexpr int SHARED_DISABLED = 2;
inline constexpr int SHARED_TIMED_OUT = 3;  // it did not wait for input again in time
struct SharedScreen {
    std::vector<SharedWindow> (*windows)();  // topmost first
    bool (*keysElsewhere)();                 // the keyboard is another program's now
    bool (*pointTaken)(LONG x, LONG y);      // another program's window is at the screen point
    void (*ownClicked)();                    // this program's window was clicked: the keys come here
    // A key pressed and released in the program the keyboard is with; a
    // click at a screen point in program `program`, which comes to the top;
    // and a wait until that program waits for input. Each returns SHARED_*
    // once the program has handled it (or ended), or after secs.
    int (*key)(USHORT down, USHORT up, USHORT ch, USHORT vk, double secs);
    int (*click)(int program, LONG x, LONG y, bool dbl, double secs);
    int (*settle)(int program, double secs);
};
void setSharedScreen(const SharedScreen* screen);
const SharedScreen* sharedScreen();  // null while no other program shares the screen

}  // namespace zel::win::observe

#endif
