// Menus: menu bars with pull-downs, the system menu button, item
// attributes, mnemonics, keyboard and mouse selection, and the commands a
// chosen item gives its owner.
#include "control/threads.h"
#include "graphics/font.h"
#include "internal.h"

#include <algorithm>
#include <cstring>

namespace zel::win {

const RESMENU* systemMenuRes(ULONG id);

namespace {

constexpr HMODULE SYSTEM_MODULE = 0xFFFFFFFF;

bool isBar(const Window* m) { return m->kind == Kind::Menu && !m->menuParent; }

Window* topMenu(Window* m) {
    while (m && m->menuParent) m = find(m->menuParent);
    return m;
}

bool selectable(const MenuItem& it) { return !(it.style & (MIS_SEPARATOR | MIS_STATIC)); }

USHORT upperCh(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

int mnemonicOf(const MenuItem& it) {
    size_t p = it.text.find('~');
    if (p == std::string::npos || p + 1 >= it.text.size()) return 0;
    return upperCh(static_cast<unsigned char>(it.text[p + 1]));
}

LONG itemAt(Window* m, LONG x, LONG y) {
    for (size_t i = 0; i < m->mitems.size(); ++i) {
        const RECTL& r = m->mitems[i].rc;
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return static_cast<LONG>(i);
    }
    return -1;
}

LONG nextSelectable(Window* m, LONG from, int dir) {
    LONG n = static_cast<LONG>(m->mitems.size());
    if (n == 0) return -1;
    LONG i = from;
    for (LONG k = 0; k < n; ++k) {
        i = ((i + dir) % n + n) % n;
        if (selectable(m->mitems[i])) return i;
    }
    return -1;
}


const RESMENU* menuRes(HMODULE hmod, ULONG id) {
    return hmod == SYSTEM_MODULE ? systemMenuRes(id) : findMenuRes(hmod, id);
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
    const auto& fm = zel::gfx::systemFont().metrics;
    LONG lineH = fm.lMaxBaselineExt;
    if (m->style & MS_TITLEBUTTON) {
        for (auto& it : m->mitems) it.rc = {0, 0, m->cx, m->cy};
        return;
    }
    if (isBar(m)) {
        LONG x = 0;
        for (auto& it : m->mitems) {
            LONG w = (it.style & MIS_SEPARATOR) ? 8 : zel::gfx::textWidth(menuLabel(it.text)) + 16;
            it.rc = {x, 0, x + w, m->cy};
            x += w;
        }
        return;
    }
    // A pull-down: one row per item, sized to its widest label and accelerator.
    LONG labelW = 0, accelW = 0, h = 4;
    for (auto& it : m->mitems) {
        size_t tab = it.text.find('\t');
        labelW = std::max<LONG>(labelW, zel::gfx::textWidth(menuLabel(it.text)));
        if (tab != std::string::npos)
            accelW = std::max<LONG>(accelW, zel::gfx::textWidth(it.text.substr(tab + 1)));
        h += (it.style & MIS_SEPARATOR) ? 6 : lineH + 4;
    }
    m->cx = labelW + (accelW ? accelW + 24 : 0) + 24;
    m->cy = h;
    LONG y = m->cy - 2;
    for (auto& it : m->mitems) {
        LONG rh = (it.style & MIS_SEPARATOR) ? 6 : lineH + 4;
        it.rc = {2, y - rh, m->cx - 2, y};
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
                    Lock lk(S().m);
                    if (Window* w = find(sw)) w->menuParent = menu;
                }
                buildItems(sw, hmod, sub);
            }
            it.sub = sw;
        }
        items.push_back(it);
    }
    Lock lk(S().m);
    if (Window* w = find(menu)) {
        w->mitems = std::move(items);
        layoutMenu(w);
    }
}

void openSub(Window* m, LONG index, bool selectFirst) {
    // lock held
    if (index < 0 || index >= static_cast<LONG>(m->mitems.size())) return;
    Window* sub = find(m->mitems[index].sub);
    if (!sub) return;
    LONG sx, sy;
    screenOrigin(m, sx, sy);
    const RECTL& r = m->mitems[index].rc;
    LONG x = sx + r.xLeft;
    LONG y = sy + r.yBottom - sub->cy;
    if (x + sub->cx > screenWidth()) x = screenWidth() - sub->cx;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    sub->x = x;
    sub->y = y;
    sub->menuMode = true;
    sub->mselect = selectFirst ? nextSelectable(sub, -1, 1) : -1;
    auto& ch = desktop()->children;
    ch.erase(std::remove(ch.begin(), ch.end(), sub->h), ch.end());
    ch.insert(ch.begin(), sub->h);
    sub->style |= WS_VISIBLE;
    markInvalid(sub);
    noteChange();
}

void closeSubs(Window* m) {
    // lock held
    for (auto& it : m->mitems) {
        Window* sub = find(it.sub);
        if (!sub) continue;
        closeSubs(sub);
        if (sub->style & WS_VISIBLE) {
            sub->style &= ~WS_VISIBLE;
            sub->menuMode = false;
            sub->mselect = -1;
            noteChange();
        }
    }
}

HWND openSubOf(Window* m) {
    for (auto& it : m->mitems)
        if (Window* sub = find(it.sub); sub && (sub->style & WS_VISIBLE)) return sub->h;
    return 0;
}

// Starts menu mode on the top menu m (lock held); returns the window that
// should get the focus.
HWND beginMode(Window* m) {
    State& s = S();
    if (s.openMenu && s.openMenu != m->h) {
        if (Window* other = find(s.openMenu)) {
            closeSubs(other);
            other->menuMode = false;
            other->mselect = -1;
        }
    }
    if (!m->menuMode) {
        Window* f = find(s.focus);
        m->focusBefore = (f && f->kind == Kind::Menu) ? m->focusBefore : s.focus;
    }
    m->menuMode = true;
    s.openMenu = m->h;
    markInvalid(m);
    return m->h;
}

void choose(HWND menuH, LONG index, bool mouse) {
    ULONG msg = WM_COMMAND;
    USHORT id = 0;
    HWND owner = 0;
    {
        Lock lk(S().m);
        Window* m = find(menuH);
        if (!m || index < 0 || index >= static_cast<LONG>(m->mitems.size())) return;
        const MenuItem& it = m->mitems[index];
        if (!selectable(it) || (it.attr & MIA_DISABLED) || (it.style & MIS_SUBMENU)) return;
        id = static_cast<USHORT>(it.id);
        if (it.style & MIS_SYSCOMMAND) msg = WM_SYSCOMMAND;
        else if (it.style & MIS_HELP) msg = WM_HELP;
        Window* top = topMenu(m);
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
    for (auto& it : menu->mitems) {
        if (static_cast<USHORT>(it.id) == id) {
            if (holder) *holder = menu;
            return &it;
        }
    }
    if (!submenus) return nullptr;
    for (auto& it : menu->mitems) {
        if (Window* sub = find(it.sub))
            if (MenuItem* r = findMenuItem(sub, id, true, holder)) return r;
    }
    return nullptr;
}

void endMenuMode(HWND anyMenu) {
    HWND restore = 0;
    {
        Lock lk(S().m);
        Window* m = topMenu(find(anyMenu));
        if (!m) return;
        closeSubs(m);
        bool was = m->menuMode;
        m->menuMode = false;
        m->mselect = -1;
        markInvalid(m);
        if (S().openMenu == m->h) S().openMenu = 0;
        Window* f = find(S().focus);
        if (was && f && f->kind == Kind::Menu) restore = m->focusBefore ? m->focusBefore : m->owner;
        m->focusBefore = 0;
        if (restore && !find(restore)) restore = 0;
    }
    if (restore) setFocus(restore);
}

namespace {

void keyInMenu(HWND hwnd, USHORT kc, USHORT ch, USHORT vk) {
    HWND focusTo = 0;
    LONG chooseIndex = -1;
    HWND chooseMenu = 0;
    bool end = false;
    SHORT helpId = -1;
    HWND helpWin = 0;
    {
        Lock lk(S().m);
        Window* m = find(hwnd);
        if (!m) return;
        Window* top = topMenu(m);
        bool bar = isBar(m);
        LONG n = static_cast<LONG>(m->mitems.size());
        if (kc & KC_VIRTUALKEY) {
            switch (vk) {
                case VK_LEFT:
                case VK_RIGHT: {
                    int dir = vk == VK_LEFT ? -1 : 1;
                    Window* b = bar ? m : find(m->menuParent);
                    if (!b) break;
                    bool wasOpen = !bar;
                    if (b->style & MS_TITLEBUTTON && !bar) break;
                    closeSubs(b);
                    b->mselect = nextSelectable(b, b->mselect < 0 ? (dir > 0 ? -1 : 0) : b->mselect, dir);
                    if (wasOpen && b->mselect >= 0 && b->mitems[b->mselect].sub) {
                        openSub(b, b->mselect, true);
                        focusTo = b->mitems[b->mselect].sub;
                    } else {
                        focusTo = b->h;
                    }
                    break;
                }
                case VK_UP:
                case VK_DOWN:
                    if (bar) {
                        if (vk == VK_DOWN && m->mselect >= 0 && m->mitems[m->mselect].sub) {
                            openSub(m, m->mselect, true);
                            focusTo = m->mitems[m->mselect].sub;
                        }
                    } else {
                        m->mselect = nextSelectable(m, m->mselect < 0 ? (vk == VK_DOWN ? -1 : 0) : m->mselect,
                                                    vk == VK_DOWN ? 1 : -1);
                        markInvalid(m);
                    }
                    break;
                case VK_ENTER:
                case VK_NEWLINE:
                    if (m->mselect >= 0 && m->mselect < n) {
                        if (m->mitems[m->mselect].sub) {
                            openSub(m, m->mselect, true);
                            focusTo = m->mitems[m->mselect].sub;
                        } else {
                            chooseMenu = hwnd;
                            chooseIndex = m->mselect;
                        }
                    }
                    break;
                case VK_ESC:
                    if (bar || !m->menuParent) {
                        end = true;
                    } else {
                        Window* p = find(m->menuParent);
                        closeSubs(p);
                        focusTo = p->h;
                        if (p->style & MS_TITLEBUTTON) end = true;
                    }
                    break;
                case VK_F1:
                    if (m->mselect >= 0 && m->mselect < n) {
                        helpId = m->mitems[m->mselect].id;
                        helpWin = top ? top->owner : 0;
                    }
                    break;
                case VK_F10:
                    end = true;
                    break;
                default: break;
            }
        } else if ((kc & KC_CHAR) && ch) {
            for (LONG i = 0; i < n; ++i) {
                if (mnemonicOf(m->mitems[i]) != upperCh(ch) || !selectable(m->mitems[i])) continue;
                m->mselect = i;
                if (m->mitems[i].sub) {
                    closeSubs(m);
                    openSub(m, i, true);
                    focusTo = m->mitems[i].sub;
                } else {
                    chooseMenu = hwnd;
                    chooseIndex = i;
                }
                break;
            }
        }
        (void)top;
    }
    if (helpId >= 0) {
        USHORT frameId = 0;
        {
            Lock lk(S().m);
            if (Window* f = find(helpWin)) frameId = f->id;
        }
        askHelp(hwnd, HLPM_MENU, helpId, static_cast<SHORT>(frameId));
        return;
    }
    if (end) {
        endMenuMode(hwnd);
        return;
    }
    if (chooseMenu) {
        choose(chooseMenu, chooseIndex, false);
        return;
    }
    if (focusTo) setFocus(focusTo);
}

}  // namespace

MRESULT EXPENTRY menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_BUTTON1DOWN: {
            LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
            HWND focusTo = 0;
            bool end = false;
            {
                Lock lk(S().m);
                Window* m = find(hwnd);
                if (!m) return nullptr;
                LONG i = itemAt(m, x, y);
                if (i < 0) return MRFROMSHORT(TRUE);
                if (isBar(m)) {
                    MenuItem& it = m->mitems[i];
                    if (it.sub && m->menuMode && m->mselect == i && openSubOf(m)) {
                        end = true;
                    } else {
                        focusTo = beginMode(m);
                        closeSubs(m);
                        m->mselect = i;
                        if (it.sub && !(it.attr & MIA_DISABLED)) {
                            openSub(m, i, false);
                            focusTo = it.sub;
                        }
                    }
                } else {
                    m->mselect = i;
                    markInvalid(m);
                }
            }
            if (end) endMenuMode(hwnd);
            else if (focusTo) setFocus(focusTo);
            return MRFROMSHORT(TRUE);
        }
        case WM_BUTTON1UP: {
            LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
            LONG i;
            {
                Lock lk(S().m);
                Window* m = find(hwnd);
                if (!m) return nullptr;
                i = itemAt(m, x, y);
                if (i < 0 || m->mitems[i].sub) return MRFROMSHORT(TRUE);
            }
            choose(hwnd, i, true);
            return MRFROMSHORT(TRUE);
        }
        case WM_CHAR: {
            USHORT kc = SHORT1FROMMP(mp1);
            if (kc & KC_KEYUP) return MRFROMSHORT(TRUE);
            bool mode;
            {
                Lock lk(S().m);
                Window* m = find(hwnd);
                if (!m) return nullptr;
                mode = m->menuMode;
                if (!mode && (kc & KC_ALT) && (kc & KC_CHAR) && isBar(m)) {
                    // Alt + mnemonic: open that menu of the bar
                    USHORT ch = upperCh(SHORT1FROMMP(mp2));
                    for (LONG i = 0; i < static_cast<LONG>(m->mitems.size()); ++i) {
                        if (mnemonicOf(m->mitems[i]) != ch) continue;
                        HWND f = beginMode(m);
                        m->mselect = i;
                        HWND focusTo = f;
                        if (m->mitems[i].sub) {
                            openSub(m, i, true);
                            focusTo = m->mitems[i].sub;
                            lk.unlock();
                            setFocus(focusTo);
                        } else {
                            lk.unlock();
                            choose(hwnd, i, false);
                        }
                        return MRFROMSHORT(TRUE);
                    }
                    return nullptr;
                }
            }
            if (!mode) return WinDefWindowProc(hwnd, msg, mp1, mp2);
            keyInMenu(hwnd, kc, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
            return MRFROMSHORT(TRUE);
        }
        case MM_STARTMENUMODE: {
            HWND focusTo;
            {
                Lock lk(S().m);
                Window* m = find(hwnd);
                if (!m) return nullptr;
                focusTo = beginMode(m);
                closeSubs(m);
                m->mselect = nextSelectable(m, -1, 1);
                if (SHORT1FROMMP(mp1) && m->mselect >= 0 && m->mitems[m->mselect].sub) {
                    openSub(m, m->mselect, true);
                    focusTo = m->mitems[m->mselect].sub;
                }
            }
            setFocus(focusTo);
            return MRFROMSHORT(TRUE);
        }
        case MM_ENDMENUMODE: endMenuMode(hwnd); return MRFROMSHORT(TRUE);
        case MM_SETITEMATTR:
        case MM_QUERYITEMATTR:
        case MM_SETITEMHANDLE:
        case MM_SETITEMTEXT:
        case MM_QUERYITEMTEXT:
        case MM_QUERYITEM:
        case MM_ISITEMVALID:
        case MM_DELETEITEM:
        case MM_REMOVEITEM: {
            Lock lk(S().m);
            Window* m = find(hwnd);
            if (!m) return nullptr;
            USHORT id = SHORT1FROMMP(mp1);
            bool sub = SHORT2FROMMP(mp1) != 0;
            Window* holder = nullptr;
            switch (msg) {
                case MM_SETITEMATTR: {
                    MenuItem* it = findMenuItem(m, id, sub, &holder);
                    if (!it) return MRFROMSHORT(FALSE);
                    USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
                    it->attr = static_cast<USHORT>((it->attr & ~mask) | (data & mask));
                    markInvalid(holder);
                    noteChange();
                    return MRFROMSHORT(TRUE);
                }
                case MM_QUERYITEMATTR: {
                    MenuItem* it = findMenuItem(m, id, sub);
                    return it ? MRFROMSHORT(it->attr & SHORT1FROMMP(mp2)) : nullptr;
                }
                case MM_ISITEMVALID: {
                    MenuItem* it = findMenuItem(m, id, sub);
                    return MRFROMSHORT(it && !(it->attr & MIA_DISABLED) ? TRUE : FALSE);
                }
                case MM_SETITEMHANDLE: {
                    MenuItem* it = findMenuItem(m, id, false, &holder);
                    if (!it) return MRFROMSHORT(FALSE);
                    it->handle = LONGFROMMP(mp2);
                    markInvalid(holder);
                    return MRFROMSHORT(TRUE);
                }
                case MM_SETITEMTEXT: {
                    MenuItem* it = findMenuItem(m, id, false, &holder);
                    if (!it) return MRFROMSHORT(FALSE);
                    it->text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
                    layoutMenu(holder);
                    markInvalid(holder);
                    return MRFROMSHORT(TRUE);
                }
                case MM_QUERYITEMTEXT: {
                    // mp1: id and the buffer size; mp2: the buffer
                    MenuItem* it = findMenuItem(m, id, false);
                    char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
                    USHORT max = SHORT2FROMMP(mp1);
                    if (!it || !buf || max == 0) return nullptr;
                    size_t n = std::min<size_t>(it->text.size(), max - 1);
                    it->text.copy(buf, n);
                    buf[n] = 0;
                    return MRFROMSHORT(n);
                }
                case MM_QUERYITEM: {
                    MenuItem* it = findMenuItem(m, id, sub, &holder);
                    auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
                    if (!it || !out) return MRFROMSHORT(FALSE);
                    out->iPosition = static_cast<SHORT>(it - holder->mitems.data());
                    out->afStyle = it->style;
                    out->afAttribute = it->attr;
                    out->id = static_cast<USHORT>(it->id);
                    out->hwndSubMenu = it->sub;
                    out->hItem = it->handle;
                    return MRFROMSHORT(TRUE);
                }
                case MM_DELETEITEM:
                case MM_REMOVEITEM: {
                    MenuItem* it = findMenuItem(m, id, sub, &holder);
                    if (!it) return MRFROMSHORT(static_cast<USHORT>(holder ? holder->mitems.size() : m->mitems.size()));
                    holder->mitems.erase(holder->mitems.begin() + (it - holder->mitems.data()));
                    layoutMenu(holder);
                    markInvalid(holder);
                    return MRFROMSHORT(static_cast<USHORT>(holder->mitems.size()));
                }
            }
            return nullptr;
        }
        case MM_QUERYITEMCOUNT: {
            Lock lk(S().m);
            Window* m = find(hwnd);
            return m ? MRFROMSHORT(m->mitems.size()) : nullptr;
        }
        case MM_ITEMIDFROMPOSITION: {
            Lock lk(S().m);
            Window* m = find(hwnd);
            SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
            if (!m || pos < 0 || pos >= static_cast<SHORT>(m->mitems.size())) return MRFROMSHORT(MIT_ERROR);
            return MRFROMSHORT(m->mitems[pos].id);
        }
        case MM_INSERTITEM: {
            auto* mi = static_cast<const MENUITEM*>(PVOIDFROMMP(mp1));
            if (!mi) return MRFROMSHORT(MIT_ERROR);
            Lock lk(S().m);
            Window* m = find(hwnd);
            if (!m) return MRFROMSHORT(MIT_ERROR);
            MenuItem it;
            it.id = static_cast<SHORT>(mi->id);
            it.style = mi->afStyle;
            it.attr = mi->afAttribute;
            it.sub = mi->hwndSubMenu;
            it.handle = mi->hItem;
            it.text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
            if (Window* sw = find(it.sub)) {
                sw->menuParent = hwnd;
                sw->owner = hwnd;
            }
            size_t pos = (mi->iPosition < 0 || mi->iPosition > static_cast<SHORT>(m->mitems.size()))
                             ? m->mitems.size()
                             : static_cast<size_t>(mi->iPosition);
            m->mitems.insert(m->mitems.begin() + pos, it);
            layoutMenu(m);
            markInvalid(m);
            return MRFROMSHORT(pos);
        }
        case WM_SIZE: {
            Lock lk(S().m);
            if (Window* m = find(hwnd)) layoutMenu(m);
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
    {
        Lock lk(S().m);
        if (!find(hwndFrame)) return 0;
    }
    HWND m = createMenu(hwndFrame, hwndFrame, hmod, res, FID_MENU, WS_VISIBLE | MS_ACTIONBAR);
    if (m) {
        Lock lk(S().m);
        Window* w = find(m);
        if (w) {
            w->cy = menuBarHeight();
            layoutMenu(w);
        }
    }
    return m;
}
