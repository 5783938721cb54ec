// Menus: menu bars with pull-downs, the system menu button, item
// attributes, mnemonics, keyboard and mouse selection, and the commands a
// chosen item gives its owner.
//
// A menu window holds its items (MenuState); a pull-down is a window of its
// own on the desktop, owned by the menu it drops from. The top menu (a bar,
// or the system menu button) owns menu mode: which item is selected, which
// pull-down is open, and where the focus goes back to when the mode ends.
#include "control/threads.h"
#include "graphics/font.h"
#include "internal.h"

#include <algorithm>
#include <cstring>

namespace zel::win {

namespace {

// Layout, in pixels. A bar item is its label with padding, a separator on a
// bar a gap. A pull-down is as wide as its widest label (and accelerator
// column, after a gap) with margins; its rows are a line with padding, a
// separator row thinner, all inside a border.
constexpr LONG BAR_ITEM_PADDING = 16;
constexpr LONG BAR_SEPARATOR_WIDTH = 8;
constexpr LONG PULL_DOWN_MARGIN = 24;
constexpr LONG ACCEL_COLUMN_GAP = 24;
constexpr LONG PULL_DOWN_BORDER = 2;
constexpr LONG ROW_PADDING = 4;
constexpr LONG SEPARATOR_HEIGHT = 6;

bool isBar(const Window* m) { return m->menu() && !m->menu()->menuParent; }

Window* topMenu(Window* m) {
    while (m && dropsFrom(m)) m = find(dropsFrom(m));
    return m;
}

// The menu window h names, if it is one (lock held).
Window* findMenu(HWND h) {
    Window* w = find(h);
    return w && w->menu() ? w : nullptr;
}

bool selectable(const MenuItem& it) { return !(it.style & (MIS_SEPARATOR | MIS_STATIC)); }

USHORT upperCh(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

int mnemonicOf(const MenuItem& it) {
    size_t p = it.text.find('~');
    if (p == std::string::npos || p + 1 >= it.text.size()) return 0;
    return upperCh(static_cast<unsigned char>(it.text[p + 1]));
}

LONG itemAt(const MenuState& m, LONG x, LONG y) {
    for (size_t i = 0; i < m.items.size(); ++i) {
        const RECTL& r = m.items[i].rc;
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return static_cast<LONG>(i);
    }
    return -1;
}

LONG nextSelectable(const MenuState& m, LONG from, int dir) {
    LONG n = static_cast<LONG>(m.items.size());
    if (n == 0) return -1;
    LONG i = from;
    for (LONG k = 0; k < n; ++k) {
        i = ((i + dir) % n + n) % n;
        if (selectable(m.items[i])) return i;
    }
    return -1;
}

const RESMENU* menuRes(HMODULE hmod, ULONG id) {
    return hmod == SYSTEM_MODULE ? systemMenuRes(id) : findMenuRes(hmod, id);
}

// The width of the item's accelerator text (after its tab); 0 without one.
LONG accelWidth(const MenuItem& it) {
    size_t tab = it.text.find('\t');
    return tab == std::string::npos ? 0 : zel::gfx::textWidth(it.text.substr(tab + 1));
}

}  // namespace

std::string menuLabel(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') break;
        if (c != '~') out += c;
    }
    return out;
}

void layoutMenu(Window* m) {
    MenuState* ms = m->menu();
    if (!ms) return;
    const auto& fm = zel::gfx::systemFont().metrics;
    LONG lineH = fm.lMaxBaselineExt;
    if (m->style & MS_TITLEBUTTON) {
        for (auto& it : ms->items) it.rc = {0, 0, m->cx, m->cy};
        return;
    }
    if (isBar(m)) {
        LONG x = 0;
        for (auto& it : ms->items) {
            LONG w = (it.style & MIS_SEPARATOR) ? BAR_SEPARATOR_WIDTH
                                                : zel::gfx::textWidth(menuLabel(it.text)) + BAR_ITEM_PADDING;
            it.rc = {x, 0, x + w, m->cy};
            x += w;
        }
        return;
    }
    // A pull-down: one row per item, sized to its widest label and accelerator.
    auto rowHeight = [&](const MenuItem& it) {
        return (it.style & MIS_SEPARATOR) ? SEPARATOR_HEIGHT : lineH + ROW_PADDING;
    };
    LONG labelW = 0, accelW = 0, h = 2 * PULL_DOWN_BORDER;
    for (auto& it : ms->items) {
        labelW = std::max<LONG>(labelW, zel::gfx::textWidth(menuLabel(it.text)));
        accelW = std::max<LONG>(accelW, accelWidth(it));
        h += rowHeight(it);
    }
    m->cx = labelW + (accelW ? accelW + ACCEL_COLUMN_GAP : 0) + PULL_DOWN_MARGIN;
    m->cy = h;
    LONG y = m->cy - PULL_DOWN_BORDER;
    for (auto& it : ms->items) {
        LONG rh = rowHeight(it);
        it.rc = {PULL_DOWN_BORDER, y - rh, m->cx - PULL_DOWN_BORDER, y};
        y -= rh;
    }
}

namespace {

HWND newMenuWindow(HWND parent, HWND owner, USHORT id, ULONG style) {
    return createWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr);
}

void buildItems(HWND menu, HMODULE hmod, const RESMENU* res) {
    std::vector<MenuItem> items;
    for (ULONG i = 0; res && i < res->cItems; ++i) {
        const RESMENUITEM& r = res->items[i];
        MenuItem it;
        it.id = static_cast<SHORT>(r.id);
        it.style = r.afStyle ? r.afStyle : MIS_TEXT;
        it.attr = r.afAttribute;
        it.text = r.text ? r.text : "";
        if (it.style & MIS_SUBMENU) {
            const RESMENU* sub = menuRes(hmod, r.idSubMenu);
            HWND sw = newMenuWindow(HWND_DESKTOP, menu, r.idSubMenu, 0);
            if (sw) {
                {
                    Locked<MenuState> s(sw);
                    if (s) s->menuParent = menu;
                }
                buildItems(sw, hmod, sub);
            }
            it.sub = sw;
        }
        items.push_back(it);
    }
    Locked<MenuState> m(menu);
    if (m) {
        m->items = std::move(items);
        layoutMenu(&m.window());
    }
}

// Shows item index's pull-down below (or beside) it (lock held).
void openSub(Window* m, LONG index, bool selectFirst) {
    MenuState& ms = *m->menu();
    if (index < 0 || index >= static_cast<LONG>(ms.items.size())) return;
    Window* sub = findMenu(ms.items[index].sub);
    if (!sub) return;
    LONG sx, sy;
    screenOrigin(m, sx, sy);
    const RECTL& r = ms.items[index].rc;
    LONG x = sx + r.xLeft;
    LONG y = sy + r.yBottom - sub->cy;
    if (x + sub->cx > screenWidth()) x = screenWidth() - sub->cx;
    if (x < 0) x = 0;
    // no room below (the system menu of an icon at the bottom): above it
    if (y < 0) y = std::min(sy + r.yTop, screenHeight() - sub->cy);
    if (y < 0) y = 0;
    sub->x = x;
    sub->y = y;
    MenuState& ss = *sub->menu();
    ss.menuMode = true;
    ss.selected = selectFirst ? nextSelectable(ss, -1, 1) : -1;
    bringToTop(sub->h);
    sub->style |= WS_VISIBLE;
    markInvalid(sub);
    noteChange();
}

// Hides every open pull-down below m (lock held).
void closeSubs(Window* m) {
    for (auto& it : m->menu()->items) {
        Window* sub = findMenu(it.sub);
        if (!sub) continue;
        closeSubs(sub);
        if (sub->style & WS_VISIBLE) {
            sub->style &= ~WS_VISIBLE;
            sub->menu()->menuMode = false;
            sub->menu()->selected = -1;
            noteChange();
        }
    }
}

bool hasOpenSub(Window* m) {
    for (auto& it : m->menu()->items)
        if (Window* sub = find(it.sub); sub && (sub->style & WS_VISIBLE)) return true;
    return false;
}

// The item's pull-down opened, with its first item selected (lock held):
// the pull-down gets the focus.
HWND openSubForKeys(Window* m, LONG index) {
    openSub(m, index, true);
    return m->menu()->items[index].sub;
}

// Starts menu mode on the top menu m (lock held); returns the window that
// should get the focus.
HWND beginMode(Window* m) {
    WindowSystem& s = windowSystem();
    if (s.openMenu && s.openMenu != m->h) {
        if (Window* other = findMenu(s.openMenu)) {
            closeSubs(other);
            other->menu()->menuMode = false;
            other->menu()->selected = -1;
        }
    }
    MenuState& ms = *m->menu();
    if (!ms.menuMode) {
        Window* f = find(s.focus);
        ms.focusBefore = (f && f->kind == Kind::Menu) ? ms.focusBefore : s.focus;
    }
    ms.menuMode = true;
    s.openMenu = m->h;
    markInvalid(m);
    return m->h;
}

// Chooses item index of menuH: ends menu mode and gives the top menu's owner
// the item's command (WM_COMMAND, WM_SYSCOMMAND or WM_HELP).
void choose(HWND menuH, LONG index, bool mouse) {
    ULONG msg = WM_COMMAND;
    USHORT id = 0;
    HWND owner = 0;
    {
        Locked<MenuState> m(menuH);
        if (!m || index < 0 || index >= static_cast<LONG>(m->items.size())) return;
        const MenuItem& it = m->items[index];
        if (!selectable(it) || (it.attr & MIA_DISABLED) || (it.style & MIS_SUBMENU)) return;
        id = static_cast<USHORT>(it.id);
        if (it.style & MIS_SYSCOMMAND)
            msg = WM_SYSCOMMAND;
        else if (it.style & MIS_HELP)
            msg = WM_HELP;
        Window* top = topMenu(&m.window());
        owner = top ? top->owner : 0;
    }
    endMenuMode(menuH);
    if (owner) WinPostMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, mouse ? TRUE : FALSE));
}

}  // namespace

HWND createMenu(HWND parent, HWND owner, HMODULE hmod, const RESMENU* res, USHORT id, ULONG style) {
    HWND m = newMenuWindow(parent, owner, id, style);
    if (!m) return 0;
    buildItems(m, hmod, res);
    return m;
}

MenuItem* findMenuItem(Window* menu, USHORT id, bool submenus, Window** holder) {
    MenuState* ms = menu ? menu->menu() : nullptr;
    if (!ms) return nullptr;
    for (auto& it : ms->items) {
        if (static_cast<USHORT>(it.id) == id) {
            if (holder) *holder = menu;
            return &it;
        }
    }
    if (!submenus) return nullptr;
    for (auto& it : ms->items) {
        if (Window* sub = find(it.sub))
            if (MenuItem* r = findMenuItem(sub, id, true, holder)) return r;
    }
    return nullptr;
}

void endMenuMode(HWND anyMenu) {
    HWND restore = 0;
    {
        WindowSystem& s = windowSystem();
        Lock lk(s.mutex);
        Window* m = topMenu(findMenu(anyMenu));
        if (!m) return;
        closeSubs(m);
        MenuState& ms = *m->menu();
        bool was = ms.menuMode;
        ms.menuMode = false;
        ms.selected = -1;
        markInvalid(m);
        if (s.openMenu == m->h) s.openMenu = 0;
        Window* f = find(s.focus);
        if (was && f && f->kind == Kind::Menu) restore = ms.focusBefore ? ms.focusBefore : m->owner;
        ms.focusBefore = 0;
        if (restore && !find(restore)) restore = 0;
    }
    if (restore) setFocus(restore);
}

// ---------------------------------------------------------------------------
// Keys in menu mode. Each key works out, with the lock held, what follows
// from it; that is carried out once the lock is released.

namespace {

struct KeyOutcome {
    HWND focusTo = 0;       // the window that gets the focus
    HWND chooseMenu = 0;    // the menu whose item is chosen ...
    LONG chooseIndex = -1;  // ... and the item
    bool end = false;       // menu mode ends
    SHORT helpId = -1;      // F1: help for this item ...
    HWND helpWin = 0;       // ... of this frame
};

// Left and Right move along the bar, opening the new item's pull-down when
// one was open.
void keyAlongBar(Window* m, bool bar, int dir, KeyOutcome& out) {
    Window* b = bar ? m : findMenu(dropsFrom(m));
    if (!b) return;
    bool wasOpen = !bar;
    if (b->style & MS_TITLEBUTTON && !bar) return;
    closeSubs(b);
    MenuState& bs = *b->menu();
    bs.selected = nextSelectable(bs, bs.selected < 0 ? (dir > 0 ? -1 : 0) : bs.selected, dir);
    if (wasOpen && bs.selected >= 0 && bs.items[bs.selected].sub)
        out.focusTo = openSubForKeys(b, bs.selected);
    else
        out.focusTo = b->h;
}

// Up and Down move through a pull-down; Down on the bar opens the selected
// item's pull-down.
void keyUpDown(Window* m, bool bar, USHORT vk, KeyOutcome& out) {
    MenuState& ms = *m->menu();
    if (bar) {
        if (vk == VK_DOWN && ms.selected >= 0 && ms.items[ms.selected].sub)
            out.focusTo = openSubForKeys(m, ms.selected);
        return;
    }
    ms.selected =
        nextSelectable(ms, ms.selected < 0 ? (vk == VK_DOWN ? -1 : 0) : ms.selected, vk == VK_DOWN ? 1 : -1);
    markInvalid(m);
}

// Enter opens the selected item's pull-down or chooses the item.
void keyEnter(Window* m, KeyOutcome& out) {
    MenuState& ms = *m->menu();
    if (ms.selected < 0 || ms.selected >= static_cast<LONG>(ms.items.size())) return;
    if (ms.items[ms.selected].sub) {
        out.focusTo = openSubForKeys(m, ms.selected);
    } else {
        out.chooseMenu = m->h;
        out.chooseIndex = ms.selected;
    }
}

// Esc closes a pull-down (back to the menu it drops from); on the top menu,
// or in the system menu's pull-down, it ends menu mode.
void keyEscape(Window* m, bool bar, KeyOutcome& out) {
    if (bar || !dropsFrom(m)) {
        out.end = true;
        return;
    }
    Window* p = findMenu(dropsFrom(m));
    if (!p) return;
    closeSubs(p);
    out.focusTo = p->h;
    if (p->style & MS_TITLEBUTTON) out.end = true;
}

// F1 asks for help on the selected item, in the frame the menu belongs to.
void keyHelp(Window* m, KeyOutcome& out) {
    MenuState& ms = *m->menu();
    if (ms.selected < 0 || ms.selected >= static_cast<LONG>(ms.items.size())) return;
    out.helpId = ms.items[ms.selected].id;
    Window* top = topMenu(m);
    out.helpWin = top ? top->owner : 0;
}

// A character: the item with that mnemonic opens or is chosen.
void keyMnemonic(Window* m, USHORT ch, KeyOutcome& out) {
    MenuState& ms = *m->menu();
    LONG n = static_cast<LONG>(ms.items.size());
    for (LONG i = 0; i < n; ++i) {
        if (mnemonicOf(ms.items[i]) != upperCh(ch) || !selectable(ms.items[i])) continue;
        ms.selected = i;
        if (ms.items[i].sub) {
            closeSubs(m);
            out.focusTo = openSubForKeys(m, i);
        } else {
            out.chooseMenu = m->h;
            out.chooseIndex = i;
        }
        return;
    }
}

void keyInMenu(HWND hwnd, USHORT kc, USHORT ch, USHORT vk) {
    KeyOutcome out;
    {
        Locked<MenuState> ms(hwnd);
        if (!ms) return;
        Window* m = &ms.window();
        bool bar = isBar(m);
        if (kc & KC_VIRTUALKEY) {
            switch (vk) {
                case VK_LEFT:
                case VK_RIGHT: keyAlongBar(m, bar, vk == VK_LEFT ? -1 : 1, out); break;
                case VK_UP:
                case VK_DOWN: keyUpDown(m, bar, vk, out); break;
                case VK_ENTER:
                case VK_NEWLINE: keyEnter(m, out); break;
                case VK_ESC: keyEscape(m, bar, out); break;
                case VK_F1: keyHelp(m, out); break;
                case VK_F10: out.end = true; break;
                default: break;
            }
        } else if ((kc & KC_CHAR) && ch) {
            keyMnemonic(m, ch, out);
        }
    }
    if (out.helpId >= 0) {
        USHORT frameId = 0;
        {
            Locked<> f(out.helpWin);
            if (f) frameId = f->id;
        }
        askHelp(hwnd, HLPM_MENU, out.helpId, static_cast<SHORT>(frameId));
        return;
    }
    if (out.end) {
        endMenuMode(hwnd);
        return;
    }
    if (out.chooseMenu) {
        choose(out.chooseMenu, out.chooseIndex, false);
        return;
    }
    if (out.focusTo) setFocus(out.focusTo);
}

// ---------------------------------------------------------------------------
// The menu window's messages, one handler each.

LONG pointX(MPARAM mp1) { return static_cast<SHORT>(SHORT1FROMMP(mp1)); }
LONG pointY(MPARAM mp1) { return static_cast<SHORT>(SHORT2FROMMP(mp1)); }

// A button press on the bar starts menu mode and opens that item's
// pull-down (or, pressed again on the open one, ends the mode); in a
// pull-down it selects the item.
MRESULT onButtonDown(HWND hwnd, MPARAM mp1) {
    HWND focusTo = 0;
    bool end = false;
    {
        Locked<MenuState> ms(hwnd);
        if (!ms) return nullptr;
        Window* m = &ms.window();
        LONG i = itemAt(*ms, pointX(mp1), pointY(mp1));
        if (i < 0) return MRFROMSHORT(TRUE);
        if (isBar(m)) {
            MenuItem& it = ms->items[i];
            if (it.sub && ms->menuMode && ms->selected == i && hasOpenSub(m)) {
                end = true;
            } else {
                focusTo = beginMode(m);
                closeSubs(m);
                ms->selected = i;
                if (it.sub && !(it.attr & MIA_DISABLED)) {
                    openSub(m, i, false);
                    focusTo = it.sub;
                }
            }
        } else {
            ms->selected = i;
            markInvalid(m);
        }
    }
    if (end)
        endMenuMode(hwnd);
    else if (focusTo)
        setFocus(focusTo);
    return MRFROMSHORT(TRUE);
}

// The menu of the menu mode under a screen point, and the point in it: a
// pull-down of the open menu, or the open menu itself (lock held). The
// pointer belongs to the menu it went down on until it comes up, so the
// menu it is over is looked up by where it is on the screen.
Window* openMenuAt(HWND from, MPARAM mp1, LONG& x, LONG& y) {
    Window* m = findMenu(from);
    if (!m) return nullptr;
    LONG ox, oy;
    screenOrigin(m, ox, oy);
    LONG sx = ox + pointX(mp1), sy = oy + pointY(mp1);
    Window* top = topMenu(m);
    Window* at = findMenu(windowFromPoint(sx, sy));
    if (!at || !top || topMenu(at) != top || !top->menu()->menuMode) return nullptr;
    if (at != top && !(at->style & WS_VISIBLE)) return nullptr;
    screenOrigin(at, ox, oy);
    x = sx - ox;
    y = sy - oy;
    return at;
}

// The pointer moved: in menu mode the item under it is selected, and on the
// bar its pull-down opens in place of the one that was open.
MRESULT onMouseMove(HWND hwnd, MPARAM mp1) {
    HWND focusTo = 0;
    {
        Locked<MenuState> ms(hwnd);
        if (!ms) return nullptr;
        LONG x, y;
        Window* at = openMenuAt(hwnd, mp1, x, y);
        if (!at) return MRFROMSHORT(TRUE);
        MenuState& as = *at->menu();
        LONG i = itemAt(as, x, y);
        if (i < 0 || i == as.selected || !selectable(as.items[i])) return MRFROMSHORT(TRUE);
        if (isBar(at)) {
            if (!hasOpenSub(at)) return MRFROMSHORT(TRUE);  // the bar selected from the keys, nothing dropped
            closeSubs(at);
            as.selected = i;
            if (as.items[i].sub && !(as.items[i].attr & MIA_DISABLED)) {
                openSub(at, i, false);
                focusTo = as.items[i].sub;
            } else {
                focusTo = at->h;
            }
        } else {
            // a deeper pull-down that was open closes
            closeSubs(at);
            as.selected = i;
        }
        markInvalid(at);
        noteChange();
    }
    if (focusTo) setFocus(focusTo);
    return MRFROMSHORT(TRUE);
}

// Releasing the button on an item without a pull-down chooses it, in
// whichever menu of the mode the pointer is over (a press on the bar,
// dragged down onto an item, chooses that item); released off every menu
// after a drag, the mode ends. Released on the bar item it went down on,
// the pull-down stays open for the keys or a click.
MRESULT onButtonUp(HWND hwnd, MPARAM mp1) {
    LONG i;
    HWND target = 0;
    bool end = false;
    {
        Locked<MenuState> ms(hwnd);
        if (!ms) return nullptr;
        LONG x, y;
        Window* at = openMenuAt(hwnd, mp1, x, y);
        if (!at) {
            // off the menus: a press on the bar that was dragged away
            Window* top = topMenu(&ms.window());
            end = top && top->menu()->menuMode && hasOpenSub(top);
            i = -1;
        } else {
            target = at->h;
            i = itemAt(*at->menu(), x, y);
            if (i < 0 || at->menu()->items[i].sub) return MRFROMSHORT(TRUE);
            if (isBar(at) && at->h == hwnd && ms->items[i].sub) return MRFROMSHORT(TRUE);
        }
    }
    if (end) {
        endMenuMode(hwnd);
        return MRFROMSHORT(TRUE);
    }
    if (target && i >= 0) choose(target, i, true);
    return MRFROMSHORT(TRUE);
}

// Alt and a mnemonic on a bar not in menu mode: opens that item's pull-down
// (or chooses the item). The lock is held on entry and released here.
MRESULT altMnemonic(Locked<MenuState>& ms, HWND hwnd, USHORT ch) {
    Window* m = &ms.window();
    for (LONG i = 0; i < static_cast<LONG>(ms->items.size()); ++i) {
        if (mnemonicOf(ms->items[i]) != ch) continue;
        beginMode(m);
        ms->selected = i;
        if (ms->items[i].sub) {
            HWND focusTo = openSubForKeys(m, i);
            ms.unlock();
            setFocus(focusTo);
        } else {
            ms.unlock();
            choose(hwnd, i, false);
        }
        return MRFROMSHORT(TRUE);
    }
    return nullptr;
}

MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT kc = SHORT1FROMMP(mp1);
    if (kc & KC_KEYUP) return MRFROMSHORT(TRUE);
    bool mode;
    {
        Locked<MenuState> ms(hwnd);
        if (!ms) return nullptr;
        mode = ms->menuMode;
        if (!mode && (kc & KC_ALT) && (kc & KC_CHAR) && isBar(&ms.window()))
            return altMnemonic(ms, hwnd, upperCh(SHORT1FROMMP(mp2)));
    }
    if (!mode) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    keyInMenu(hwnd, kc, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    return MRFROMSHORT(TRUE);
}

// Menu mode from the keyboard (F10, Alt): the first item selected; mp1 TRUE
// also opens its pull-down.
MRESULT onStartMenuMode(HWND hwnd, MPARAM mp1) {
    HWND focusTo;
    {
        Locked<MenuState> ms(hwnd);
        if (!ms) return nullptr;
        Window* m = &ms.window();
        focusTo = beginMode(m);
        closeSubs(m);
        ms->selected = nextSelectable(*ms, -1, 1);
        if (SHORT1FROMMP(mp1) && ms->selected >= 0 && ms->items[ms->selected].sub)
            focusTo = openSubForKeys(m, ms->selected);
    }
    setFocus(focusTo);
    return MRFROMSHORT(TRUE);
}

// --- the item messages: mp1 is the item id and whether to look in the
// pull-downs too (SHORT2), unless said otherwise

USHORT itemIdOf(MPARAM mp1) { return SHORT1FROMMP(mp1); }
bool inSubmenus(MPARAM mp1) { return SHORT2FROMMP(mp1) != 0; }

// mp2: the attributes to change (mask) and their new values.
MRESULT onSetItemAttr(Window* m, MPARAM mp1, MPARAM mp2) {
    Window* holder = nullptr;
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), inSubmenus(mp1), &holder);
    if (!it) return MRFROMSHORT(FALSE);
    USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
    it->attr = static_cast<USHORT>((it->attr & ~mask) | (data & mask));
    markInvalid(holder);
    noteChange();
    return MRFROMSHORT(TRUE);
}

// mp2: the attributes asked about.
MRESULT onQueryItemAttr(Window* m, MPARAM mp1, MPARAM mp2) {
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), inSubmenus(mp1));
    return it ? MRFROMSHORT(it->attr & SHORT1FROMMP(mp2)) : nullptr;
}

MRESULT onIsItemValid(Window* m, MPARAM mp1) {
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), inSubmenus(mp1));
    return MRFROMSHORT(it && !(it->attr & MIA_DISABLED) ? TRUE : FALSE);
}

// This menu's own items only; mp2: the handle (a bitmap's).
MRESULT onSetItemHandle(Window* m, MPARAM mp1, MPARAM mp2) {
    Window* holder = nullptr;
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), false, &holder);
    if (!it) return MRFROMSHORT(FALSE);
    it->handle = LONGFROMMP(mp2);
    markInvalid(holder);
    return MRFROMSHORT(TRUE);
}

// This menu's own items only; mp2: the new text.
MRESULT onSetItemText(Window* m, MPARAM mp1, MPARAM mp2) {
    Window* holder = nullptr;
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), false, &holder);
    if (!it) return MRFROMSHORT(FALSE);
    it->text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
    layoutMenu(holder);
    markInvalid(holder);
    return MRFROMSHORT(TRUE);
}

// mp1: the id and the buffer's size; mp2: the buffer. This menu's own items.
MRESULT onQueryItemText(Window* m, MPARAM mp1, MPARAM mp2) {
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), false);
    char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
    USHORT max = SHORT2FROMMP(mp1);
    if (!it || !buf || max == 0) return nullptr;
    size_t n = std::min<size_t>(it->text.size(), max - 1);
    it->text.copy(buf, n);
    buf[n] = 0;
    return MRFROMSHORT(n);
}

// mp2: the MENUITEM to fill in.
MRESULT onQueryItem(Window* m, MPARAM mp1, MPARAM mp2) {
    Window* holder = nullptr;
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), inSubmenus(mp1), &holder);
    auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
    if (!it || !out) return MRFROMSHORT(FALSE);
    out->iPosition = static_cast<SHORT>(it - holder->menu()->items.data());
    out->afStyle = it->style;
    out->afAttribute = it->attr;
    out->id = static_cast<USHORT>(it->id);
    out->hwndSubMenu = it->sub;
    out->hItem = it->handle;
    return MRFROMSHORT(TRUE);
}

// MM_DELETEITEM and MM_REMOVEITEM: the item goes; the answer is the number
// of items left in the menu that held it.
MRESULT onDeleteItem(Window* m, MPARAM mp1) {
    Window* holder = nullptr;
    MenuItem* it = findMenuItem(m, itemIdOf(mp1), inSubmenus(mp1), &holder);
    if (!it)
        return MRFROMSHORT(static_cast<USHORT>(holder ? holder->menu()->items.size() : m->menu()->items.size()));
    auto& items = holder->menu()->items;
    items.erase(items.begin() + (it - items.data()));
    layoutMenu(holder);
    markInvalid(holder);
    return MRFROMSHORT(static_cast<USHORT>(items.size()));
}

MRESULT onItemIdFromPosition(const MenuState& ms, MPARAM mp1) {
    SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
    if (pos < 0 || pos >= static_cast<SHORT>(ms.items.size())) return MRFROMSHORT(MIT_ERROR);
    return MRFROMSHORT(ms.items[pos].id);
}

// mp1: the MENUITEM (its position, or the end); mp2: the text.
MRESULT onInsertItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto* mi = static_cast<const MENUITEM*>(PVOIDFROMMP(mp1));
    if (!mi) return MRFROMSHORT(MIT_ERROR);
    Locked<MenuState> ms(hwnd);
    if (!ms) return MRFROMSHORT(MIT_ERROR);
    MenuItem it;
    it.id = static_cast<SHORT>(mi->id);
    it.style = mi->afStyle;
    it.attr = mi->afAttribute;
    it.sub = mi->hwndSubMenu;
    it.handle = mi->hItem;
    it.text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
    if (Window* sw = find(it.sub)) {
        if (MenuState* sub = sw->menu()) sub->menuParent = hwnd;
        sw->owner = hwnd;
    }
    size_t pos = (mi->iPosition < 0 || mi->iPosition > static_cast<SHORT>(ms->items.size()))
                     ? ms->items.size()
                     : static_cast<size_t>(mi->iPosition);
    ms->items.insert(ms->items.begin() + pos, it);
    layoutMenu(&ms.window());
    markInvalid(&ms.window());
    return MRFROMSHORT(pos);
}

// The messages about items that look the item up under the lock.
MRESULT itemMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Locked<MenuState> ms(hwnd);
    if (!ms) return msg == MM_ITEMIDFROMPOSITION ? MRFROMSHORT(MIT_ERROR) : nullptr;
    Window* m = &ms.window();
    switch (msg) {
        case MM_SETITEMATTR: return onSetItemAttr(m, mp1, mp2);
        case MM_QUERYITEMATTR: return onQueryItemAttr(m, mp1, mp2);
        case MM_ISITEMVALID: return onIsItemValid(m, mp1);
        case MM_SETITEMHANDLE: return onSetItemHandle(m, mp1, mp2);
        case MM_SETITEMTEXT: return onSetItemText(m, mp1, mp2);
        case MM_QUERYITEMTEXT: return onQueryItemText(m, mp1, mp2);
        case MM_QUERYITEM: return onQueryItem(m, mp1, mp2);
        case MM_DELETEITEM:
        case MM_REMOVEITEM: return onDeleteItem(m, mp1);
        case MM_QUERYITEMCOUNT: return MRFROMSHORT(ms->items.size());
        case MM_ITEMIDFROMPOSITION: return onItemIdFromPosition(*ms, mp1);
    }
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_BUTTON1DOWN: return onButtonDown(hwnd, mp1);
        case WM_BUTTON1UP: return onButtonUp(hwnd, mp1);
        case WM_MOUSEMOVE: return onMouseMove(hwnd, mp1);
        case WM_CHAR: return onChar(hwnd, mp1, mp2);
        case MM_STARTMENUMODE: return onStartMenuMode(hwnd, mp1);
        case MM_ENDMENUMODE: endMenuMode(hwnd); return MRFROMSHORT(TRUE);
        case MM_SETITEMATTR:
        case MM_QUERYITEMATTR:
        case MM_SETITEMHANDLE:
        case MM_SETITEMTEXT:
        case MM_QUERYITEMTEXT:
        case MM_QUERYITEM:
        case MM_ISITEMVALID:
        case MM_DELETEITEM:
        case MM_REMOVEITEM:
        case MM_QUERYITEMCOUNT:
        case MM_ITEMIDFROMPOSITION: return itemMessage(hwnd, msg, mp1, mp2);
        case MM_INSERTITEM: return onInsertItem(hwnd, mp1, mp2);
        case WM_SIZE: {
            Locked<MenuState> ms(hwnd);
            if (ms) layoutMenu(&ms.window());
            return nullptr;
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace zel::win

using namespace zel::win;

extern "C" HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
    zel::threads::checkpoint();
    const RESMENU* res = findMenuRes(hmod, idMenu);
    if (!res) return 0;
    if (!exists(hwndFrame)) return 0;
    HWND m = createMenu(hwndFrame, hwndFrame, hmod, res, FID_MENU, WS_VISIBLE | MS_ACTIONBAR);
    if (m) {
        Locked<MenuState> ms(m);
        if (ms) {
            ms.window().cy = menuBarHeight();
            layoutMenu(&ms.window());
        }
    }
    return m;
}
