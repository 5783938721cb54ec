// Standard frames: the frame window and its controls (title bar, system
// menu, menu bar, minimize and maximize buttons, sizing border), their
// layout, the default window procedure, and WinCreateStdWindow.
#include "control/threads.h"
#include "graphics/font.h"
#include "internal.h"

#include <algorithm>

namespace zel::win {

LONG titleBarHeight() { return zel::gfx::systemFont().metrics.lMaxBaselineExt + 6; }
LONG menuBarHeight() { return zel::gfx::systemFont().metrics.lMaxBaselineExt + 6; }

namespace {

LONG borderOf(const Window* f) {
    if (f->style & FS_SIZEBORDER || f->fcf & FCF_SIZEBORDER) return 4;
    if (f->style & FS_DLGBORDER || f->fcf & FCF_DLGBORDER) return 3;
    if (f->style & FS_BORDER || f->fcf & FCF_BORDER) return 1;
    return 0;
}

struct Place {
    HWND h;
    LONG x, y, cx, cy;
};

}  // namespace

void layoutFrame(HWND frame) {
    std::vector<Place> places;
    {
        Lock lk(S().m);
        Window* f = find(frame);
        if (!f || f->kind != Kind::Frame) return;
        LONG b = borderOf(f);
        LONG top = f->cy - b;
        LONG left = b, right = f->cx - b;
        LONG th = titleBarHeight();
        Window* title = nullptr;
        Window* sys = nullptr;
        Window* minmax = nullptr;
        Window* menu = nullptr;
        Window* client = nullptr;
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
            if (title) places.push_back({title->h, x0, top - th, std::max<LONG>(0, x1 - x0), th});
            top -= th;
        }
        if (menu && !(menu->style & MS_TITLEBUTTON)) {
            LONG mh = menuBarHeight();
            places.push_back({menu->h, left, top - mh, right - left, mh});
            top -= mh;
        }
        if (client) places.push_back({client->h, left, b, right - left, std::max<LONG>(0, top - b)});
    }
    for (const Place& p : places) {
        bool sized;
        {
            Lock lk(S().m);
            Window* w = find(p.h);
            if (!w) continue;
            sized = w->cx != p.cx || w->cy != p.cy;
            w->x = p.x;
            w->y = p.y;
        }
        if (sized)
            WinSetWindowPos(p.h, 0, p.x, p.y, p.cx, p.cy, SWP_SIZE | SWP_MOVE);
        {
            Lock lk(S().m);
            if (Window* w = find(p.h); w && w->kind == Kind::Menu) layoutMenu(w);
        }
    }
}

namespace {

// The system menu of a standard frame.
const RESMENUITEM sysItems[] = {
    {"~Restore\tAlt+F5", SC_RESTORE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"~Size\tAlt+F8", SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"Mi~nimize\tAlt+F9", SC_MINIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {"Ma~ximize\tAlt+F10", SC_MAXIMIZE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Close\tAlt+F4", SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
};
const RESMENU sysPull = {0xF001, sizeof sysItems / sizeof sysItems[0], sysItems};
const RESMENUITEM sysButtonItems[] = {
    {"", SC_SYSMENU, MIS_BITMAP | MIS_SUBMENU, 0, 0xF001},
};
const RESMENU sysButton = {0xF000, 1, sysButtonItems};
// The system menu of a moveable message box: it can be moved and closed.
const RESMENUITEM boxItems[] = {
    {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
    {nullptr, 0, MIS_SEPARATOR, 0, 0},
    {"~Close\tAlt+F4", SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND, 0, 0},
};
const RESMENU boxPull = {0xF003, sizeof boxItems / sizeof boxItems[0], boxItems};
const RESMENUITEM boxButtonItems[] = {
    {"", SC_SYSMENU, MIS_BITMAP | MIS_SUBMENU, 0, 0xF003},
};
const RESMENU boxButton = {0xF002, 1, boxButtonItems};
const RESMENU* const sysMenus[] = {&sysButton, &sysPull, &boxButton, &boxPull};

}  // namespace

// Resolves the system menu's own tables (the program's tables otherwise).
const RESMENU* systemMenuRes(ULONG id) {
    for (const RESMENU* m : sysMenus)
        if (m->id == id) return m;
    return nullptr;
}

namespace {

void addFrameControls(HWND frame, ULONG fcf, HMODULE hmod, ULONG idRes, const std::string& title) {
    if (fcf & FCF_TITLEBAR)
        createWindow(frame, WC_TITLEBAR, title, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_TITLEBAR,
                     nullptr);
    if (fcf & FCF_SYSMENU) {
        HWND m = createMenu(frame, frame, 0xFFFFFFFF, &sysButton, FID_SYSMENU, WS_VISIBLE | MS_TITLEBUTTON);
        (void)m;
    }
    if (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON))
        createWindow(frame, "#minmax", "", WS_VISIBLE | (fcf & (FCF_MINBUTTON | FCF_MAXBUTTON)), 0, 0,
                     0, 0, frame, HWND_TOP, FID_MINMAX, nullptr);
    if (fcf & FCF_MENU) WinLoadMenu(frame, hmod, idRes);
    if (fcf & FCF_ACCELTABLE) {
        HACCEL a = WinLoadAccelTable(0, hmod, idRes);
        if (a) WinSetAccelTable(0, a, frame);
    }
    if (fcf & FCF_ICON) {
        Lock lk(S().m);
        if (Window* f = find(frame)) f->iconId = idRes;
    }
}

}  // namespace

// The system menu of a moveable message box (Move and Close).
void addMessageBoxSystemMenu(HWND box) {
    createMenu(box, box, 0xFFFFFFFF, &boxButton, FID_SYSMENU, WS_VISIBLE | MS_TITLEBUTTON);
    Lock lk(S().m);
    if (Window* f = find(box)) f->fcf |= FCF_SYSMENU;
}

// The title bar and system menu of a dialog or message box frame.
void addDialogFrameControls(HWND frame, ULONG fcf, const std::string& title) {
    addFrameControls(frame, fcf & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX), 0, 0, title);
}

namespace {

// Maximized, a frame takes the whole screen; minimized, it shrinks to its
// title bar at the bottom left; restored, it goes back to where it was.
void minimizeMaximize(HWND frame, ULONG cmd) {
    LONG x, y, cx, cy;
    {
        Lock lk(S().m);
        Window* f = find(frame);
        if (!f) return;
        bool was = (f->style & (WS_MINIMIZED | WS_MAXIMIZED)) != 0;
        if (cmd == SC_RESTORE && !was) return;
        if (!was) {
            f->hasRestore = true;
            f->restoreX = f->x;
            f->restoreY = f->y;
            f->restoreCx = f->cx;
            f->restoreCy = f->cy;
        }
        f->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
        if (cmd == SC_MAXIMIZE) {
            f->style |= WS_MAXIMIZED;
            x = 0, y = 0, cx = screenWidth(), cy = screenHeight();
        } else if (cmd == SC_MINIMIZE) {
            f->style |= WS_MINIMIZED;
            LONG b = borderOf(f);
            x = 0, y = 0, cx = std::min<LONG>(f->cx, 160), cy = titleBarHeight() + 2 * b;
        } else {
            x = f->restoreX, y = f->restoreY, cx = f->restoreCx, cy = f->restoreCy;
            f->hasRestore = false;
        }
        markInvalid(f);
    }
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
}

HWND childById(HWND parent, USHORT id) {
    Lock lk(S().m);
    Window* p = find(parent);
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
            HWND client = childById(hwnd, FID_CLIENT);
            if (client) return WinSendMsg(client, msg, mp1, mp2);
            return nullptr;
        }
        case WM_SYSCOMMAND: {
            USHORT cmd = SHORT1FROMMP(mp1);
            switch (cmd) {
                case SC_CLOSE: {
                    HWND client = childById(hwnd, FID_CLIENT);
                    WinSendMsg(client ? client : hwnd, WM_CLOSE, nullptr, nullptr);
                    return nullptr;
                }
                case SC_MINIMIZE:
                case SC_MAXIMIZE:
                case SC_RESTORE: minimizeMaximize(hwnd, cmd); return nullptr;
                case SC_APPMENU: {
                    HWND m = childById(hwnd, FID_MENU);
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
                Lock lk(S().m);
                Window* f = find(hwnd);
                if (!f) return nullptr;
                id = f->id;
                if (Window* fw = find(S().focus)) focusId = fw->id;
            }
            askHelp(hwnd, HLPM_WINDOW, static_cast<SHORT>(id), static_cast<SHORT>(focusId));
            return nullptr;
        }
        case WM_UPDATEFRAME: {
            {
                Lock lk(S().m);
                if (Window* f = find(hwnd)) f->fcf |= LONGFROMMP(mp1);
            }
            layoutFrame(hwnd);
            return MRFROMSHORT(TRUE);
        }
        case WM_SETWINDOWPARAMS: {
            auto* wp = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
            if (wp && (wp->fsStatus & WPM_TEXT)) {
                std::string t = wp->pszText ? wp->pszText : "";
                storeText(hwnd, t);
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

// The title bar: a click activates its frame; dragging it with the button
// held moves the frame (not a message box without MB_MOVEABLE, nor a
// maximized frame).
MRESULT EXPENTRY titleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_BUTTON1DOWN: {
            HWND f = 0;
            {
                Lock lk(S().m);
                Window* w = find(hwnd);
                Window* fw = w ? find(w->parent) : nullptr;
                if (fw) {
                    f = fw->h;
                    bool fixed = (fw->top == TopKind::MsgBox && !(fw->mbStyle & MB_MOVEABLE)) ||
                                 (fw->style & WS_MAXIMIZED);
                    Queue* q = currentQueue();
                    if (!fixed && q) {
                        // the pointer in screen coordinates, as it was when
                        // the message was posted: the frame moves under it
                        w->dragging = true;
                        w->dragX = q->msgPos.x;
                        w->dragY = q->msgPos.y;
                        w->dragFrameX = fw->x;
                        w->dragFrameY = fw->y;
                        S().capture = hwnd;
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
                Lock lk(S().m);
                Window* w = find(hwnd);
                Queue* q = currentQueue();
                if (!w || !w->dragging || !q) return MRFROMSHORT(TRUE);
                nx = w->dragFrameX + (q->msgPos.x - w->dragX);
                ny = w->dragFrameY + (q->msgPos.y - w->dragY);
                f = w->parent;
                if (msg == WM_BUTTON1UP) {
                    w->dragging = false;
                    if (S().capture == hwnd) S().capture = 0;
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
            Lock lk(S().m);
            Window* w = find(hwnd);
            if (!w) return nullptr;
            f = w->parent;
            Window* fw = find(f);
            SHORT x = static_cast<SHORT>(SHORT1FROMMP(mp1));
            cmd = x < w->cx / 2 ? SC_MINIMIZE : (fw && (fw->style & WS_MAXIMIZED)) ? SC_RESTORE : SC_MAXIMIZE;
        }
        WinPostMsg(f, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMSHORT(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void registerSystemClasses() {
    Lock lk(S().m);
    auto& c = S().classes;
    if (c.count(WC_FRAME)) return;
    c[WC_FRAME] = {frameProc, 0, 8, Kind::Frame};
    c[WC_STATIC] = {staticProc, 0, 0, Kind::Static};
    c[WC_BUTTON] = {buttonProc, 0, 0, Kind::Button};
    c[WC_COMBOBOX] = {comboProc, 0, 0, Kind::Combo};
    c[WC_LISTBOX] = {listProc, 0, 0, Kind::List};
    c[WC_MENU] = {menuProc, 0, 0, Kind::Menu};
    c[WC_TITLEBAR] = {titleProc, 0, 0, Kind::TitleBar};
    c["#minmax"] = {minMaxProc, 0, 0, Kind::MinMax};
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
            if (wp->fsStatus & WPM_TEXT) {
                if (wp->pszText && wp->cchText > 0) {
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
                Lock lk(S().m);
                Window* w = find(hwnd);
                owner = w ? w->owner : 0;
            }
            if (owner) return WinSendMsg(owner, msg, mp1, mp2);
            return nullptr;
        }
        case WM_BUTTON1DOWN: {
            Lock lk(S().m);
            Window* w = find(hwnd);
            Window* t = w ? topLevelOf(w) : nullptr;
            HWND th = t ? t->h : 0;
            bool focusInside = S().focus && isDescendant(find(S().focus), th);
            lk.unlock();
            if (th) {
                setActive(th);
                if (!focusInside) setFocus(th);
            }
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
    ULONG style = flStyle & ~WS_VISIBLE;
    if (fcf & FCF_SIZEBORDER) style |= FS_SIZEBORDER;
    if (fcf & FCF_DLGBORDER) style |= FS_DLGBORDER;
    if (fcf & FCF_BORDER) style |= FS_BORDER;
    std::string title = pszTitle ? pszTitle : "";
    HWND frame = createWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, title, style, x, y, cx,
                              cy, 0, HWND_TOP, idResources, nullptr, TopKind::Frame, hmod);
    if (!frame) return 0;
    {
        Lock lk(S().m);
        if (Window* f = find(frame)) f->fcf = fcf;
    }
    addFrameControls(frame, fcf, hmod, idResources, title);
    if (pszClientClass && *pszClientClass) {
        HWND client = createWindow(frame, pszClientClass, "", flClientStyle, 0, 0, 0, 0, frame, HWND_BOTTOM,
                                   FID_CLIENT, nullptr);
        if (!client) {
            WinDestroyWindow(frame);
            return 0;
        }
        if (phwndClient) *phwndClient = client;
        {
            Lock lk(S().m);
            if (Window* c = find(client)) c->style |= WS_VISIBLE;
        }
    }
    layoutFrame(frame);
    if (flStyle & WS_VISIBLE) setVisible(frame, true);
    return frame;
}

}  // extern "C"
