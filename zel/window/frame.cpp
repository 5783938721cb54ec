// Standard frames: the frame window and its controls (title bar, system
// menu, menu bar, minimize and maximize buttons, sizing border), their
// layout, the default window procedure, and WinCreateStdWindow.
#include "control/threads.h"
#include "graphics/font.h"
#include "internal.h"

#include <algorithm>

namespace zel::win {

// One text line plus 6: a font line of 14 gives 20. layoutFrame also uses this as the width of the
// system menu button and, doubled, of the minimize and maximize buttons, so a change here alters
// the whole title row.
LONG titleBarHeight() { return zel::gfx::systemFont().metrics.lMaxBaselineExt + 6; }
LONG menuBarHeight() { return zel::gfx::systemFont().metrics.lMaxBaselineExt + 6; }

namespace {

// A minimized frame is the program's icon with the title under it, as
// wide as the title up to this.
constexpr LONG MINIMIZED_WIDTH = 120;
// Sets both directions of a minimized frame: its height is this plus 6 plus one text line, and its
// width is at least this plus 16.
constexpr LONG ICON_SIZE = 32;

// The width of a frame's border, from its style or its creation flags.
LONG borderOf(const Window& f, const FrameState& fs) {
    // A border can be asked for in the style or in the creation flags, and either is enough. The
    // first match wins, so a frame with both a sizing and a thin border is laid out with
    // SIZE_BORDER.
    if (f.style & FS_SIZEBORDER || fs.fcf & FCF_SIZEBORDER) return SIZE_BORDER;
    if (f.style & FS_DLGBORDER || fs.fcf & FCF_DLGBORDER) return DIALOG_BORDER;
    if (f.style & FS_BORDER || fs.fcf & FCF_BORDER) return THIN_BORDER;
    return 0;
}

// Where a control goes, in the frame's coordinates with y counted up from the bottom. It holds the
// handle, not the Window pointer, because it is used after the frame's lock is released.
struct Place {
    HWND h;
    LONG x, y, cx, cy;
};

}  // namespace

// Works in two passes: under the frame's lock it finds the controls by id and works out their
// places, then it applies them with that lock released, since WinSetWindowPos can send messages to
// window procedures. Call it again after a change to the controls or the border flags.
void layoutFrame(HWND frame) {
    std::vector<Place> places;
    {
        Locked<FrameState> fs(frame);
        if (!fs) return;
        Window* f = &fs.window();
        LONG b = borderOf(*f, *fs);
        // The upper edge of the space still free; each row taken lowers it. With a height of 200,
        // a border of 4 and rows of 20, top starts at 196, the title row sits at 176, the menu bar
        // at 156, and the client gets 152 from y 4 up.
        LONG top = f->cy - b;
        LONG left = b, right = f->cx - b;
        LONG th = titleBarHeight();
        Window* title = nullptr;
        Window* sys = nullptr;
        Window* minmax = nullptr;
        Window* menu = nullptr;
        Window* client = nullptr;
        // Controls are known by their id alone. If two children share an id, the later one in the
        // list is placed and the other stays where it was.
        for (HWND c : f->children) {
            Window* w = find(c);
            if (!w) continue;
            switch (w->id) {
                case FID_TITLEBAR: title = w; break;
                case FID_SYSMENU: sys = w; break;
                case FID_MINMAX: minmax = w; break;
                case FID_MENU: menu = w; break;
                case FID_CLIENT: client = w; break;
            }
        }
        // One of the three is enough to take up the whole row, so a frame with a system menu and
        // no title bar still loses that height.
        bool row = title || sys || minmax;
        if (row) {
            LONG x0 = left, x1 = right;
            if (sys) {
                places.push_back({sys->h, left, top - th, th, th});
                x0 += th;
            }
            if (minmax) {
                places.push_back({minmax->h, right - 2 * th, top - th, 2 * th, th});
                x1 -= 2 * th;
            }
            // The title bar takes what the buttons leave. In a very narrow frame x1 can fall below
            // x0, and the width then stops at 0 instead of going negative.
            if (title) places.push_back({title->h, x0, top - th, std::max<LONG>(0, x1 - x0), th});
            top -= th;
        }
        // A menu with MS_TITLEBUTTON is a button in the title row and takes no row of its own.
        if (menu && !(menu->style & MS_TITLEBUTTON)) {
            LONG mh = menuBarHeight();
            places.push_back({menu->h, left, top - mh, right - left, mh});
            top -= mh;
        }
        if (client) places.push_back({client->h, left, b, right - left, std::max<LONG>(0, top - b)});
    }
    // A control may have been destroyed since its place was worked out; its lock then comes back
    // empty and it is skipped.
    for (const Place& p : places) {
        bool sized;
        {
            Locked<> w(p.h);
            if (!w) continue;
            // Compared before anything is written. The position is stored directly, so a control
            // that merely moves does not go through WinSetWindowPos; a changed size does.
            sized = w->cx != p.cx || w->cy != p.cy;
            w->x = p.x;
            w->y = p.y;
        }
        if (sized)
            WinSetWindowPos(p.h, 0, p.x, p.y, p.cx, p.cy, SWP_SIZE | SWP_MOVE);
        {
            // Done after the new size is set and even when the size is unchanged, so a menu's
            // items are arranged again on every layout of the frame.
            Locked<MenuState> m(p.h);
            if (m) layoutMenu(&m.window());
        }
    }
}

namespace {

// The system menu of a standard frame.
const RESMENUITEM sysItems[] = {
    // a frame starts neither minimized nor maximized: nothing to restore
    {"~Restore\tAlt+F5", SC_RESTORE, MIS_TEXT | MIS_SYSCOMMAND, MIA_DISABLED, 0},
    {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"~Size\tAlt+F8", SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"Mi~nimize\tAlt+F9", SC_MINIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"Ma~ximize\tAlt+F10", SC_MAXIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Close\tAlt+F4", SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
};
// The system menus' table ids, in SYSTEM_MODULE: no program's tables meet
// them, since those are looked up in the program's own module.
constexpr ULONG SYSTEM_BUTTON_MENU = 0xF000, SYSTEM_PULL_DOWN = 0xF001;
// Message boxes have ids of their own because a button item names its pull-down by id: sharing the
// standard one would offer Size, Minimize and Maximize on a box.
constexpr ULONG BOX_BUTTON_MENU = 0xF002, BOX_PULL_DOWN = 0xF003;

// The count is taken from the array, so an item can be added to sysItems without touching this
// line.
const RESMENU sysPull = {SYSTEM_PULL_DOWN, sizeof sysItems / sizeof sysItems[0], sysItems};
const RESMENUITEM sysButtonItems[] = {
    {"", SC_SYSMENU, MIS_BITMAP | MIS_SUBMENU, 0, SYSTEM_PULL_DOWN},
};
// The count of 1 is written out here, unlike that of the pull-down, and must follow sysButtonItems
// if that array grows.
const RESMENU sysButton = {SYSTEM_BUTTON_MENU, 1, sysButtonItems};
// The system menu of a moveable message box: it can be moved and closed.
const RESMENUITEM boxItems[] = {
    {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Close\tAlt+F4", SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
};
const RESMENU boxPull = {BOX_PULL_DOWN, sizeof boxItems / sizeof boxItems[0], boxItems};
const RESMENUITEM boxButtonItems[] = {
    {"", SC_SYSMENU, MIS_BITMAP | MIS_SUBMENU, 0, BOX_PULL_DOWN},
};
const RESMENU boxButton = {BOX_BUTTON_MENU, 1, boxButtonItems};
// systemMenuRes searches this list and nothing else: a new system table has to be entered here or
// its id is not found.
const RESMENU* const sysMenus[] = {&sysButton, &sysPull, &boxButton, &boxPull};

}  // namespace

// Turns a table id, such as the pull-down id held in a button item, into its table. An id outside
// sysMenus gives null, which the caller must expect.
const RESMENU* systemMenuRes(ULONG id) {
    for (const RESMENU* m : sysMenus)
        if (m->id == id) return m;
    return nullptr;
}

namespace {

// The controls are created with no size, so the caller has to run layoutFrame afterwards. The
// frame is made their owner as well as their parent, which is how keys and help requests they
// leave to WinDefWindowProc reach it.
void addFrameControls(HWND frame, ULONG fcf, HMODULE hmod, ULONG idRes, const std::string& title) {
    if (fcf & FCF_TITLEBAR)
        createWindow(frame, WC_TITLEBAR, title, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_TITLEBAR,
                     nullptr);
    if (fcf & FCF_SYSMENU)
        createMenu(frame, frame, SYSTEM_MODULE, &sysButton, FID_SYSMENU, WS_VISIBLE | MS_TITLEBUTTON);
    // One window serves both buttons. The creation flags themselves are passed on as its style
    // bits, so it can tell which were asked for.
    if (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON))
        createWindow(frame, MINMAX_CLASS, "", WS_VISIBLE | (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON)), 0, 0,
                     0, 0, frame, HWND_TOP, FID_MINMAX, nullptr);
    // The menu, the accelerator table and the icon are all looked up under the same resource id.
    if (fcf & FCF_MENU) WinLoadMenu(frame, hmod, idRes);
    if (fcf & FCF_ACCELTABLE) {
        HACCEL a = WinLoadAccelTable(0, hmod, idRes);
        // A missing accelerator table is passed over: the frame is still created, without one.
        if (a) WinSetAccelTable(0, a, frame);
    }
    if (fcf & FCF_ICON) {
        Locked<FrameState> f(frame);
        if (f) f->iconId = idRes;
    }
}

}  // namespace

void addMessageBoxSystemMenu(HWND box) {
    createMenu(box, box, SYSTEM_MODULE, &boxButton, FID_SYSMENU, WS_VISIBLE | MS_TITLEBUTTON);
    Locked<FrameState> f(box);
    // The menu was created directly and not through the flags, so the flag is added here to keep
    // the frame's state in step with its controls.
    if (f) f->fcf |= FCF_SYSMENU;
}

void addDialogFrameControls(HWND frame, ULONG fcf, const std::string& title) {
    // The mask drops the menu, accelerator and icon flags, which is why module 0 and resource id 0
    // can be passed: nothing is loaded with them.
    addFrameControls(frame, fcf & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX), 0, 0, title);
}

namespace {

// Maximized, a frame takes the whole screen; minimized, it becomes its icon
// with its title under it, in a row along the bottom left of the screen;
// restored, it goes back to where it was. The system menu offers what can
// be done from the new state.
void minimizeMaximize(HWND frame, ULONG cmd) {
    // The new rectangle is worked out under the lock and applied by WinSetWindowPos after it; each
    // of the three branches below has to fill in all four values.
    LONG x, y, cx, cy;
    bool minimized = false, focusInside = false;
    {
        WindowSystem& s = windowSystem();
        Locked<FrameState> fs(frame);
        if (!fs) return;
        Window* f = &fs.window();
        // Must be read before the style bits are cleared below, as it decides whether the present
        // rectangle is the one to come back to.
        bool was = (f->style & (WS_MINIMIZED | WS_MAXIMIZED)) != 0;
        if (cmd == SC_RESTORE && !was) return;
        if ((cmd == SC_MINIMIZE && (f->style & WS_MINIMIZED)) || (cmd == SC_MAXIMIZE && (f->style & WS_MAXIMIZED)))
            return;
        // Saved when leaving the normal state and at no other time. A frame that goes from
        // maximized to minimized keeps its first rectangle, so Restore then returns it to its
        // normal size, not to the full screen.
        if (!was) {
            fs->restoreX = f->x;
            fs->restoreY = f->y;
            fs->restoreCx = f->cx;
            fs->restoreCy = f->cy;
        }
        // Both bits go before one is set, so a frame is never marked minimized and maximized at
        // once.
        f->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
        if (cmd == SC_MAXIMIZE) {
            f->style |= WS_MAXIMIZED;
            x = 0, y = 0, cx = screenWidth(), cy = screenHeight();
        } else if (cmd == SC_MINIMIZE) {
            f->style |= WS_MINIMIZED;
            minimized = true;
            LONG lh = zel::gfx::systemFont().metrics.lMaxBaselineExt;
            // A title 20 wide gives 28, raised to 48; one of 60 gives 68; one of 200 gives 208,
            // cut to 120.
            cx = std::clamp<LONG>(zel::gfx::textWidth(f->text) + 8, ICON_SIZE + 16, MINIMIZED_WIDTH);
            cy = ICON_SIZE + 6 + lh;
            // beside the icons already there
            x = 0, y = 0;
            // The new icon goes 4 to the right of the furthest one. With icons at 0 (60 wide) and
            // 64 (48 wide) it lands at 116. A gap left in the middle of the row is not filled
            // again.
            for (HWND c : desktop()->children) {
                Window* o = find(c);
                // Icons moved off the bottom edge (y other than 0) or hidden do not count as part
                // of the row.
                if (o && o != f && (o->style & WS_MINIMIZED) && (o->style & WS_VISIBLE) && o->y == 0)
                    x = std::max(x, o->x + o->cx + 4);
            }
        } else {
            x = fs->restoreX, y = fs->restoreY, cx = fs->restoreCx, cy = fs->restoreCy;
        }
        // Noted while the lock is held and before the frame is moved, for the setFocus decision at
        // the end.
        focusInside = s.focus && isDescendant(find(s.focus), frame);
        for (HWND c : f->children) {
            Window* sys = find(c);
            if (!sys || sys->id != FID_SYSMENU) continue;
            bool mn = (f->style & WS_MINIMIZED) != 0, mx = (f->style & WS_MAXIMIZED) != 0;
            // For a maximized frame this turns on Restore and Minimize and turns off the other
            // three; for a minimized one it turns on Restore, Maximize and Move and turns off
            // Minimize and Size.
            const std::pair<USHORT, bool> states[] = {
                {SC_RESTORE, mn || mx}, {SC_MINIMIZE, !mn}, {SC_MAXIMIZE, !mx}, {SC_SIZE, !mn && !mx}, {SC_MOVE, !mx}};
            for (auto [id, on] : states) {
                Window* holder = nullptr;
                // An item the menu does not have is passed over. holder receives the menu that
                // contains the item, which is the one to repaint.
                if (MenuItem* it = findMenuItem(sys, id, true, &holder)) {
                    it->attr = static_cast<USHORT>(on ? it->attr & ~MIA_DISABLED : it->attr | MIA_DISABLED);
                    markInvalid(holder);
                }
            }
        }
        markInvalid(f);
        noteChange();
    }
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
    // The icon holds the focus itself; restored, the frame gives it back to
    // the control that had it.
    if (focusInside || !minimized) setFocus(frame);
}

// Gives the first child with the id, or 0 if there is none or the parent is gone. The lock ends on
// return, so what comes back is a handle to be looked up again, not a pointer.
HWND childById(HWND parent, USHORT id) {
    Locked<> p(parent);
    if (!p) return 0;
    for (HWND c : p->children)
        if (Window* w = find(c); w && w->id == id) return c;
    return 0;
}

}  // namespace

MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_COMMAND:
        case WM_CONTROL: {
            // The program's code sits in the client, so what menus and controls report to the
            // frame is passed on, and the client's answer is returned. Without a client the
            // message ends here.
            HWND client = childById(hwnd, FID_CLIENT);
            if (client) return WinSendMsg(client, msg, mp1, mp2);
            return nullptr;
        }
        case WM_SYSCOMMAND: {
            USHORT cmd = SHORT1FROMMP(mp1);
            switch (cmd) {
                case SC_CLOSE: {
                    HWND client = childById(hwnd, FID_CLIENT);
                    // A client that leaves WM_CLOSE to WinDefWindowProc has WM_QUIT posted; one
                    // that handles it can ask first or refuse. With no client the frame gets the
                    // message itself and takes the same default.
                    WinSendMsg(client ? client : hwnd, WM_CLOSE, nullptr, nullptr);
                    return nullptr;
                }
                case SC_MINIMIZE:
                case SC_MAXIMIZE:
                case SC_RESTORE: minimizeMaximize(hwnd, cmd); return nullptr;
                case SC_APPMENU: {
                    HWND m = childById(hwnd, FID_MENU);
                    // A frame without a menu bar opens its system menu instead.
                    if (!m) m = childById(hwnd, FID_SYSMENU);
                    if (m) WinSendMsg(m, MM_STARTMENUMODE, MPFROMSHORT(FALSE), MPFROMSHORT(FALSE));
                    return nullptr;
                }
                case SC_SYSMENU: {
                    HWND m = childById(hwnd, FID_SYSMENU);
                    if (m) WinSendMsg(m, MM_STARTMENUMODE, MPFROMSHORT(TRUE), MPFROMSHORT(FALSE));
                    return nullptr;
                }
                // Moving and sizing by keyboard or mouse track the pointer on a
                // screen; without one the frame stays where it is.
                case SC_MOVE:
                case SC_SIZE: return nullptr;
            }
            return nullptr;
        }
        case WM_HELP: {
            USHORT id, focusId = 0;
            {
                Locked<> f(hwnd);
                if (!f) return nullptr;
                id = f->id;
                // focusId stays 0 when no window has the focus. Both ids are copied out so that
                // askHelp runs without the lock.
                if (Window* fw = find(windowSystem().focus)) focusId = fw->id;
            }
            askHelp(hwnd, HLPM_WINDOW, static_cast<SHORT>(id), static_cast<SHORT>(focusId));
            return nullptr;
        }
        case WM_UPDATEFRAME: {
            {
                Locked<FrameState> f(hwnd);
                // Flags are added and none is removed, so this message can give a frame a border
                // but not take one away. They must be in place before layoutFrame, which reads the
                // border from them.
                if (f) f->fcf |= LONGFROMMP(mp1);
            }
            layoutFrame(hwnd);
            return MRFROMSHORT(TRUE);
        }
        case WM_SETWINDOWPARAMS: {
            auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
            if (wp && (wp->fsStatus & WPM_TEXT)) {
                std::string t = wp->pszText ? wp->pszText : "";
                storeText(hwnd, t);
                // The title bar keeps its own copy of the text; without this line it would go on
                // showing the old title.
                if (HWND title = childById(hwnd, FID_TITLEBAR)) storeText(title, t);
                return MRFROMSHORT(TRUE);
            }
            return nullptr;
        }
        case WM_CLOSE:
            // A dialog's frame closes like Esc; a standard frame's close
            // request was sent to its client (SC_CLOSE above).
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

namespace {

// The title bar: a click activates its frame; dragging it with the button
// held moves the frame (not a message box without MB_MOVEABLE, nor a
// maximized frame).
MRESULT EXPENTRY titleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A drag runs over three messages: the press records where the pointer and the frame are and
    // takes the capture, each move places the frame from those values, and the release places it a
    // last time and ends the drag.
    switch (msg) {
        case WM_BUTTON1DOWN: {
            HWND f = 0;
            {
                Locked<TitleBarState> t(hwnd);
                Window* fw = t ? find(t.window().parent) : nullptr;
                if (fw) {
                    f = fw->h;
                    const FrameState* box = fw->top == TopKind::MsgBox ? fw->frame() : nullptr;
                    // A fixed frame starts no drag, but the press still activates it below.
                    bool fixed = (box && !(box->mbStyle & MB_MOVEABLE)) || (fw->style & WS_MAXIMIZED);
                    Queue* q = currentQueue();
                    if (!fixed && q) {
                        // the pointer in screen coordinates, as it was when
                        // the message was posted: the frame moves under it
                        t->dragging = true;
                        t->dragX = q->msgPos.x;
                        t->dragY = q->msgPos.y;
                        t->dragFrameX = fw->x;
                        t->dragFrameY = fw->y;
                        // With the capture, moves and the release still come here when the pointer
                        // runs ahead of the title bar.
                        windowSystem().capture = hwnd;
                    }
                }
            }
            if (f) WinSetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE | SWP_ZORDER);
            return MRFROMSHORT(TRUE);
        }
        case WM_MOUSEMOVE:
        case WM_BUTTON1UP: {
            HWND f = 0;
            LONG nx = 0, ny = 0;
            {
                Locked<TitleBarState> t(hwnd);
                Queue* q = currentQueue();
                // Moves of the pointer with no drag under way end here and leave the frame alone.
                if (!t || !t->dragging || !q) return MRFROMSHORT(TRUE);
                // Measured from the start of the drag, not from the last move, so a skipped
                // message causes no drift. With the frame at 100 and the pointer going from 250 to
                // 262, the frame goes to 112.
                nx = t->dragFrameX + (q->msgPos.x - t->dragX);
                ny = t->dragFrameY + (q->msgPos.y - t->dragY);
                f = t.window().parent;
                if (msg == WM_BUTTON1UP) {
                    t->dragging = false;
                    WindowSystem& s = windowSystem();
                    // Released only if this title bar still holds it, so a capture taken by
                    // another window in the meantime is kept.
                    if (s.capture == hwnd) s.capture = 0;
                }
            }
            WinSetWindowPos(f, 0, nx, ny, 0, 0, SWP_MOVE);
            return MRFROMSHORT(TRUE);
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The minimize and maximize buttons: the left half minimizes, the right half
// maximizes (or restores a maximized frame).
MRESULT EXPENTRY minMaxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON1UP) {
        HWND f;
        ULONG cmd;
        {
            Locked<> w(hwnd);
            if (!w) return nullptr;
            f = w->parent;
            Window* fw = find(f);
            SHORT x = static_cast<SHORT>(SHORT1FROMMP(mp1));
            // With a control 40 wide, x 0 to 19 minimizes and 20 upwards maximizes or restores.
            // The cast to SHORT keeps a position left of the control negative instead of turning
            // it into a large number.
            cmd = x < w->cx / 2 ? SC_MINIMIZE : (fw && (fw->style & WS_MAXIMIZED)) ? SC_RESTORE : SC_MAXIMIZE;
        }
        // Posted, not sent, so the frame changes state after this procedure has returned and its
        // lock is released.
        WinPostMsg(f, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void registerSystemClasses() {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    auto& c = s.classes;
    // The classes are entered together under one lock, so finding the first means the rest are
    // there and a repeated call changes nothing.
    if (c.count(WC_FRAME)) return;
    c[WC_FRAME] = {frameProc, 0, MIN_WINDOW_WORD_BYTES, Kind::Frame};
    c[WC_STATIC] = {staticProc, 0, 0, Kind::Static};
    c[WC_BUTTON] = {buttonProc, 0, 0, Kind::Button};
    c[WC_COMBOBOX] = {comboProc, 0, 0, Kind::Combo};
    c[WC_LISTBOX] = {listProc, 0, 0, Kind::List};
    c[WC_ENTRYFIELD] = {entryFieldProc, 0, 0, Kind::Generic};  // it paints itself
    c[WC_MENU] = {menuProc, 0, 0, Kind::Menu};
    c[WC_SCROLLBAR] = {scrollBarProc, 0, 0, Kind::ScrollBar};
    c[WC_TITLEBAR] = {titleProc, 0, 0, Kind::TitleBar};
    c[MINMAX_CLASS] = {minMaxProc, 0, 0, Kind::MinMax};
}

}  // namespace zel::win

using namespace zel::win;

extern "C" {

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    zel::threads::checkpoint();
    switch (msg) {
        case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr); return nullptr;
        case WM_PAINT: {
            RECTL r;
            // The pair is needed even though nothing is drawn: it marks the area as painted, and
            // without it WM_PAINT would keep coming back.
            HPS hps = WinBeginPaint(hwnd, 0, &r);
            WinEndPaint(hps);
            return nullptr;
        }
        case WM_SETWINDOWPARAMS: {
            auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
            if (wp && (wp->fsStatus & WPM_TEXT)) {
                storeText(hwnd, wp->pszText ? wp->pszText : "");
                return MRFROMSHORT(TRUE);
            }
            return nullptr;
        }
        case WM_QUERYWINDOWPARAMS: {
            auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
            if (!wp) return nullptr;
            std::string t = textOf(hwnd);
            // The text wins when both flags are set, and cchText is then left as it was. A caller
            // who needs the length has to ask with WPM_CCHTEXT alone.
            if (wp->fsStatus & WPM_TEXT) {
                if (wp->pszText && wp->cchText > 0) {
                    // One place is kept for the closing zero: a text of 10 with cchText 5 gives 4
                    // characters and the zero. The check above for cchText over 0 keeps the
                    // subtraction from wrapping round.
                    size_t n = std::min<size_t>(t.size(), wp->cchText - 1);
                    t.copy(wp->pszText, n);
                    wp->pszText[n] = 0;
                }
            } else if (wp->fsStatus & WPM_CCHTEXT) {
                wp->cchText = static_cast<ULONG>(t.size());
            }
            return MRFROMSHORT(TRUE);
        }
        case WM_CHAR:
        case WM_HELP: {
            // What a window does not use goes to its owner.
            HWND owner;
            {
                Locked<> w(hwnd);
                // The owner is copied out so the message is sent without the lock. If the owner
                // leaves it to this procedure too, it climbs on until a window has no owner.
                owner = w ? w->owner : 0;
            }
            if (owner) return WinSendMsg(owner, msg, mp1, mp2);
            return nullptr;
        }
        case WM_BUTTON1DBLCLK: {
            bool minimized;
            {
                Locked<FrameState> f(hwnd);
                minimized = f && (f.window().style & WS_MINIMIZED);
            }
            // A double click on an icon restores its frame.
            if (minimized) {
                WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
                return MRFROMSHORT(TRUE);
            }
            // Elsewhere the second click counts as another press, but it goes to the default
            // handling below and not to the window's own WM_BUTTON1DOWN code.
            return WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
        }
        case WM_BUTTON1DOWN: {
            WindowSystem& s = windowSystem();
            Locked<> w(hwnd);
            Window* t = w ? topLevelOf(w.get()) : nullptr;
            HWND th = t ? t->h : 0;
            // If the focus is already inside this top-level window it is left alone, so a click on
            // a bare area does not take it from the control being used.
            bool focusInside = s.focus && isDescendant(find(s.focus), th);
            bool icon = w && w->kind == Kind::Frame && (w->style & WS_MINIMIZED);
            // setActive, setFocus and the menu message run without the lock. From here on use th
            // and icon, not the pointers w and t.
            w.unlock();
            if (th) {
                setActive(th);
                if (!focusInside) setFocus(th);
            }
            // A press on an icon opens its system menu; the second click of
            // a double click closes it again (outside the menu) and restores
            // the frame.
            if (icon)
                if (HWND m = childById(hwnd, FID_SYSMENU)) WinSendMsg(m, MM_STARTMENUMODE, MPFROMSHORT(TRUE), nullptr);
            return MRFROMSHORT(TRUE);
        }
    }
    return nullptr;
}

HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient) {
    zel::threads::checkpoint();
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    // Cleared before anything can fail, so the caller never finds an old handle there after a
    // return of 0.
    if (phwndClient) *phwndClient = 0;
    LONG cx = 0, cy = 0, x = 0, y = 0;
    if (fcf & FCF_SHELLPOSITION) {
        // The shell places new frames: three quarters of the screen, a little
        // in from the bottom left.
        cx = screenWidth() * 3 / 4;
        cy = screenHeight() * 3 / 4;
        x = screenWidth() / 20;
        y = screenHeight() / 10;
    }
    // The frame is created hidden and shown at the end, so it does not appear before its controls
    // have their places.
    ULONG style = flStyle & ~WS_VISIBLE;
    if (fcf & FCF_SIZEBORDER) style |= FS_SIZEBORDER;
    if (fcf & FCF_DLGBORDER) style |= FS_DLGBORDER;
    if (fcf & FCF_BORDER) style |= FS_BORDER;
    std::string title = pszTitle ? pszTitle : "";
    HWND frame = createWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, title, style, x, y, cx,
                              cy, 0, HWND_TOP, idResources, nullptr, TopKind::Frame, hmod);
    if (!frame) return 0;
    {
        Locked<FrameState> f(frame);
        if (f) f->fcf = fcf;
    }
    addFrameControls(frame, fcf, hmod, idResources, title);
    if (pszClientClass && *pszClientClass) {
        HWND client = createWindow(frame, pszClientClass, "", flClientStyle, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                   FID_CLIENT, nullptr);
        // A frame without the client asked for is of no use to the caller, so it is destroyed with
        // the controls already made, and 0 is returned.
        if (!client) {
            WinDestroyWindow(frame);
            return 0;
        }
        if (phwndClient) *phwndClient = client;
        {
            Locked<> c(client);
            // The client is shown whatever flClientStyle says, but not before its creation is
            // over; it appears on the screen along with the frame.
            if (c) c->style |= WS_VISIBLE;
        }
    }
    // Until this call the controls and the client have no size, so it has to come after the last
    // of them is created and before the frame is shown.
    layoutFrame(frame);
    if (flStyle & WS_VISIBLE) {
        setVisible(frame, true);
        // A frame the shell places comes up as the active window, as a
        // program's main window does when it starts.
        if (fcf & FCF_SHELLPOSITION) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE);
    }
    return frame;
}

}  // extern "C"
