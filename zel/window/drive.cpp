// The script robot's view of the window system (drive.h): lookups by the
// names a script uses, input posted as a person gives it, and idle waits.
#include "drive.h"

#include "internal.h"

#include <algorithm>
#include <chrono>

namespace zel::win::drive {

namespace {

using Clock = std::chrono::steady_clock;
// A wait looks again at least this often, whatever it was told.
constexpr auto POLL = std::chrono::milliseconds(20);

TopKind topKindOf(observe::Top t) {
    switch (t) {
        case observe::Top::Frame: return TopKind::Frame;
        case observe::Top::Dialog: return TopKind::Dialog;
        case observe::Top::MsgBox: return TopKind::MsgBox;
        case observe::Top::None: break;
    }
    return TopKind::None;
}

// The top-level window a name means (lock held).
Window* topWindow(const WindowName& name) {
    TopKind kind = topKindOf(name.kind);
    Window* best = nullptr;
    for (auto& [h, w] : windowSystem().windows) {
        if (w->destroyed || w->top != kind || w->id != name.id || w->parent != HWND_DESKTOP) continue;
        bool vis = visibleChain(w.get());
        bool bestVis = best && visibleChain(best);
        if (!best || (vis && !bestVis) || (vis == bestVis && w->serial > best->serial)) best = w.get();
    }
    return best;
}

void descendants(Window* w, std::vector<Window*>& out) {
    for (HWND c : w->children) {
        Window* cw = find(c);
        if (!cw) continue;
        out.push_back(cw);
        descendants(cw, out);
    }
}

bool classMatches(Kind kind, ControlClass cls) {
    switch (cls) {
        case ControlClass::Any: return kind != Kind::Menu;
        case ControlClass::Static: return kind == Kind::Static;
        case ControlClass::Button: return kind == Kind::Button;
        case ControlClass::List: return kind == Kind::Combo || kind == Kind::List;
        case ControlClass::Menu: return kind == Kind::Menu;
    }
    return false;
}

// The control a name means (lock held).
Window* control(const ControlName& name) {
    Window* t = topWindow(name.window);
    if (!t) return nullptr;
    std::vector<Window*> all;
    descendants(t, all);
    Window* best = nullptr;
    for (Window* w : all) {
        if (w->id != name.id) continue;
        if (w->kind == Kind::TitleBar || w->kind == Kind::MinMax) continue;
        if (!classMatches(w->kind, name.cls)) continue;
        if (!best || w->serial < best->serial) best = w;
    }
    return best;
}

observe::WindowView viewNow(Window* w) { return viewOf(w, 0, find(windowSystem().focus)); }

// Until cond() holds, judged with the lock held (see drive.h).
template <class Cond>
bool waitLocked(double secs, Cond cond) {
    WindowSystem& s = windowSystem();
    auto until = Clock::now() + std::chrono::duration<double>(secs);
    Lock lk(s.mutex);
    for (;;) {
        if (cond()) return true;
        if (Clock::now() >= until) return false;
        s.changed.wait_for(lk, POLL);
    }
}

MenuItem* findByLabel(Window* m, const std::string& label, Window** holder) {
    MenuState* ms = m->menu();
    if (!ms) return nullptr;
    for (auto& it : ms->items)
        if (menuLabel(it.text) == label) {
            *holder = m;
            return &it;
        }
    for (auto& it : ms->items)
        if (Window* sub = find(it.sub))
            if (MenuItem* r = findByLabel(sub, label, holder)) return r;
    return nullptr;
}

// The item a name means in the menus of the active frame, then of the other
// visible frames, newest first (lock held).
MenuItem* menuItem(const MenuItemName& name, Window** holder) {
    WindowSystem& s = windowSystem();
    std::vector<Window*> frames;
    if (Window* a = find(s.active)) frames.push_back(a);
    std::vector<Window*> others;
    for (auto& [h, w] : s.windows)
        if (!w->destroyed && w->parent == HWND_DESKTOP && w->kind == Kind::Frame && visibleChain(w.get()))
            others.push_back(w.get());
    std::sort(others.begin(), others.end(), [](Window* a, Window* b) { return a->serial > b->serial; });
    frames.insert(frames.end(), others.begin(), others.end());
    for (Window* f : frames) {
        for (USHORT fid : {static_cast<USHORT>(FID_MENU), static_cast<USHORT>(FID_SYSMENU)}) {
            for (HWND c : f->children) {
                Window* m = find(c);
                if (!m || !m->menu() || m->id != fid) continue;
                MenuItem* it = name.byLabel ? findByLabel(m, name.label, holder)
                                            : zel::win::findMenuItem(m, name.id, true, holder);
                if (it) return it;
            }
        }
    }
    return nullptr;
}

}  // namespace

bool findControl(const ControlName& name, observe::WindowView& out) {
    Lock lk(windowSystem().mutex);
    Window* w = control(name);
    if (!w) return false;
    out = viewNow(w);
    return true;
}

bool describe(HWND hwnd, observe::WindowView& out) {
    Locked<> w(hwnd);
    if (!w) return false;
    out = viewNow(w.get());
    return true;
}

BoxButton messageBoxButton(USHORT id, HWND& button, USHORT& boxId) {
    Lock lk(windowSystem().mutex);
    Window* box = nullptr;
    for (HWND h : desktop()->children) {
        Window* w = find(h);
        if (w && w->top == TopKind::MsgBox && visibleChain(w)) {
            box = w;
            break;
        }
    }
    if (!box) return BoxButton::NoBox;
    boxId = box->id;
    button = 0;
    for (HWND c : box->children) {
        Window* cw = find(c);
        if (cw && cw->kind == Kind::Button && cw->id == id) button = cw->h;
    }
    return button ? BoxButton::Found : BoxButton::NoButton;
}

FoundMenuItem findMenuItem(const MenuItemName& name) {
    Lock lk(windowSystem().mutex);
    FoundMenuItem f;
    Window* holder = nullptr;
    MenuItem* it = menuItem(name, &holder);
    if (!it) return f;
    f.found = true;
    f.id = static_cast<USHORT>(it->id);
    f.disabled = (it->attr & MIA_DISABLED) != 0;
    f.path.push_back({holder->h, f.id});
    for (Window* m = holder; dropsFrom(m);) {
        Window* p = find(dropsFrom(m));
        if (!p || !p->menu()) break;
        for (auto& pi : p->menu()->items)
            if (pi.sub == m->h) f.path.insert(f.path.begin(), {p->h, static_cast<USHORT>(pi.id)});
        m = p;
    }
    return f;
}

MenuItemPlace menuItemCentre(HWND menu, USHORT id, LONG& x, LONG& y) {
    Locked<MenuState> m(menu);
    if (!m || !visibleChain(&m.window())) return MenuItemPlace::MenuNotShown;
    MenuItem* it = zel::win::findMenuItem(&m.window(), id, false);
    if (!it) return MenuItemPlace::NoSuchItem;
    if (it->attr & MIA_DISABLED) return MenuItemPlace::Disabled;
    screenOrigin(&m.window(), x, y);
    x += (it->rc.xLeft + it->rc.xRight) / 2;
    y += (it->rc.yBottom + it->rc.yTop) / 2;
    return MenuItemPlace::Shown;
}

bool listEntryCentre(HWND dropDown, LONG i, LONG& x, LONG& y, HWND& list) {
    Locked<DropDownState> d(dropDown);
    if (!d || !zel::win::listEntryCentre(dropDown, i, x, y)) return false;
    list = d->popup;
    return true;
}

Click click(LONG x, LONG y, HWND expect, bool dbl, Posted& posted) {
    Lock lk(windowSystem().mutex);
    HWND hit = windowFromPoint(x, y);
    Window* hw = find(hit);
    if (!hw || !hw->q || (expect && !isDescendant(hw, expect))) return Click::Covered;
    if (!enabledChain(hw)) return Click::Disabled;
    LONG ox, oy;
    screenOrigin(hw, ox, oy);
    MPARAM pt = MPFROM2SHORT(x - ox, y - oy);
    Queue* q = hw->q;
    auto post = [&](ULONG msg) { postLocked(hit, msg, pt, MPFROM2SHORT(0, 0), true); };
    post(WM_BUTTON1DOWN);
    post(WM_BUTTON1UP);
    if (dbl) {
        post(WM_BUTTON1DBLCLK);
        post(WM_BUTTON1UP);
    }
    posted.queue = q->h;
    posted.serial = q->inputPosted;
    return Click::Posted;
}

bool key(USHORT downFlags, USHORT upFlags, USHORT ch, USHORT vk, Posted& posted) {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    HWND target = s.focus ? s.focus : s.active;
    Window* w = find(target);
    if (!w || !w->q) return false;
    MPARAM mp2 = MPFROM2SHORT(ch, vk);
    postLocked(target, WM_CHAR, MPFROMSH2CH(downFlags, 1, 0), mp2, true);
    postLocked(target, WM_CHAR, MPFROMSH2CH(upFlags, 1, 0), mp2, true);
    posted.queue = w->q->h;
    posted.serial = w->q->inputPosted;
    return true;
}

bool waitShown(const WindowName& name, double secs, HMQ& queue) {
    return waitLocked(secs, [&] {
        Window* w = topWindow(name);
        if (!w || !visibleChain(w) || !w->q) return false;
        queue = w->q->h;
        return true;
    });
}

bool waitGone(const WindowName& name, double secs) {
    return waitLocked(secs, [&] {
        Window* w = topWindow(name);
        return !w || !visibleChain(w);
    });
}

bool waitText(const ControlName& name, const std::string& want, double secs, std::string& last) {
    return waitLocked(secs, [&] {
        Window* w = control(name);
        if (w) last = w->text;
        return w && w->text == want;
    });
}

bool waitIdle(HMQ queue, uint64_t taken, double secs) {
    WindowSystem& s = windowSystem();
    return waitLocked(secs, [&] {
        auto it = s.queues.find(queue);
        if (it == s.queues.end()) return true;  // destroyed
        const Queue* q = it->second;
        return q->destroyed || (q->inputTaken >= taken && q->waiting && q->posted.empty() && q->sends.empty());
    });
}

HMQ mainQueue() {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    Queue* q = nullptr;
    if (Window* a = find(s.active)) q = a->q;
    if (!q && !s.queues.empty()) q = s.queues.begin()->second;
    return q ? q->h : 0;
}

}  // namespace zel::win::drive
