// The screen's view of the window system (observe.h): snapshots of the tree,
// change notification, input from a display, and the screen's hooks.
#include "observe.h"

#include "internal.h"

#include <atomic>
#include <chrono>

namespace zel::win {

void noteChange() {
    State& s = S();
    ++s.generation;
    s.changed.notify_all();
    if (s.listener) s.listener(s.listenerContext);
}

void markInvalid(Window* w) {
    if (!w) return;
    w->invalid = true;
    noteChange();
}

namespace {

std::atomic<observe::ScreenshotFn> screenshotFn{nullptr};
std::atomic<observe::AlarmFn> alarmFn{nullptr};

observe::Class classOf(Kind k) {
    switch (k) {
        case Kind::Desktop: return observe::Class::Desktop;
        case Kind::Generic: return observe::Class::Generic;
        case Kind::Frame: return observe::Class::Frame;
        case Kind::Static: return observe::Class::Static;
        case Kind::Button: return observe::Class::Button;
        case Kind::Combo: return observe::Class::Combo;
        case Kind::Menu: return observe::Class::Menu;
        case Kind::TitleBar: return observe::Class::TitleBar;
        case Kind::MinMax: return observe::Class::MinMax;
        case Kind::List: return observe::Class::List;
    }
    return observe::Class::Generic;
}

observe::Top topOf(TopKind t) {
    switch (t) {
        case TopKind::Frame: return observe::Top::Frame;
        case TopKind::Dialog: return observe::Top::Dialog;
        case TopKind::MsgBox: return observe::Top::MsgBox;
        case TopKind::None: break;
    }
    return observe::Top::None;
}

bool isPushButton(const Window* w) {
    return w->kind == Kind::Button && (w->style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

// The push button Enter would push in w's top-level window: a focused push
// button, otherwise the BS_DEFAULT one (lock held).
bool isDefaultNow(Window* w, Window* focus) {
    if (!isPushButton(w)) return false;
    Window* t = topLevelOf(w);
    if (focus && isPushButton(focus) && topLevelOf(focus) == t) return focus == w;
    return (w->style & BS_DEFAULT) != 0;
}

void add(Window* w, int depth, Window* focus, std::vector<observe::WindowView>& out) {
    State& s = S();
    observe::WindowView v;
    v.hwnd = w->h;
    v.parent = w->kind == Kind::Desktop ? 0 : w->parent;
    v.owner = w->owner;
    v.depth = depth;
    v.cls = classOf(w->kind);
    v.className = w->cls;
    v.top = topOf(w->top);
    v.style = w->style;
    v.classStyle = w->classStyle;
    v.id = w->id;
    v.text = w->text;
    if (w->kind == Kind::Desktop) {
        v.rc = {0, 0, screenWidth(), screenHeight()};
    } else {
        LONG x, y;
        screenOrigin(w, x, y);
        v.rc = {x, y, x + w->cx, y + w->cy};
    }
    v.visible = visibleChain(w);
    v.enabled = enabledChain(w);
    v.focus = s.focus == w->h;
    v.active = s.active == w->h;
    v.invalid = w->invalid;
    v.frameFlags = w->fcf;
    v.iconId = w->iconId;
    v.hmod = w->hmod;
    v.msgBoxStyle = w->mbStyle;
    v.fill = w->fill;
    v.checked = w->check;
    v.isDefault = isDefaultNow(w, focus);
    v.pressed = w->pressed;
    v.hilite = w->hilite;
    v.items = w->items;
    v.selection = w->sel;
    v.dropped = w->dropped;
    v.menuMode = w->menuMode;
    for (size_t i = 0; i < w->mitems.size(); ++i) {
        const MenuItem& it = w->mitems[i];
        observe::MenuItemView mv;
        mv.id = it.id;
        mv.style = it.style;
        mv.attr = it.attr;
        mv.text = it.text;
        mv.handle = it.handle;
        mv.hasSubmenu = it.sub != 0;
        mv.selected = static_cast<LONG>(i) == w->mselect;
        mv.rc = it.rc;
        v.menuItems.push_back(std::move(mv));
    }
    out.push_back(std::move(v));
    // children: front of the list is the top, so paint from the back
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* c = find(*it)) add(c, w->kind == Kind::Desktop ? 0 : depth + 1, focus, out);
}

}  // namespace

}  // namespace zel::win

namespace zel::win::observe {

std::vector<WindowView> snapshot() {
    std::vector<WindowView> out;
    Lock lk(S().m);
    add(desktop(), 0, find(S().focus), out);
    return out;
}

uint64_t generation() {
    Lock lk(S().m);
    return S().generation;
}

void setChangeListener(ChangeListener fn, void* context) {
    Lock lk(S().m);
    S().listener = fn;
    S().listenerContext = context;
}

uint64_t waitForChange(uint64_t seen, int timeoutMs) {
    State& s = S();
    Lock lk(s.m);
    s.changed.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return s.generation != seen; });
    return s.generation;
}

void validateAll() {
    Lock lk(S().m);
    for (auto& [h, w] : S().windows) w->invalid = false;
}

bool postMouse(ULONG msg, LONG x, LONG y) {
    State& s = S();
    Lock lk(s.m);
    // The window a button went down on gets the pointer until the button
    // comes up again, wherever that is (a push button released outside
    // itself is not pushed).
    HWND hit = s.capture && find(s.capture) ? s.capture : windowFromPoint(x, y);
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) s.capture = hit;
    if (msg == WM_BUTTON1UP) s.capture = 0;
    Window* w = find(hit);
    if (!w || w->kind == Kind::Desktop) return false;
    LONG ox, oy;
    screenOrigin(w, ox, oy);
    return postLocked(hit, msg, MPFROM2SHORT(x - ox, y - oy), MPFROM2SHORT(0, 0), true);
}

bool postKey(USHORT flags, USHORT ch, USHORT vk) {
    Lock lk(S().m);
    HWND target = S().focus ? S().focus : S().active;
    if (!find(target)) return false;
    return postLocked(target, WM_CHAR, MPFROMSH2CH(flags, 1, 0), MPFROM2SHORT(ch, vk), true);
}

bool requestClose() {
    State& s = S();
    Lock lk(s.m);
    Window* main = nullptr;
    for (auto& [h, w] : s.windows)
        if (!w->destroyed && w->top == TopKind::Frame && w->parent == HWND_DESKTOP && visibleChain(w.get()) &&
            (!main || w->serial < main->serial))
            main = w.get();
    if (main)
        return postLocked(main->h, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE), true);
    if (s.queues.empty()) return false;
    Queue* q = s.queues.begin()->second;
    QMSG m{};
    m.msg = WM_QUIT;
    q->posted.push_back(m);
    q->cv.notify_all();
    return true;
}

const RESICON* findIcon(HMODULE hmod, ULONG id) {
    const RESOURCES* r = resourcesOf(hmod);
    for (ULONG i = 0; r && i < r->cIcons; ++i)
        if (r->icons[i].id == id) return &r->icons[i];
    return nullptr;
}

void setScreenshotHook(ScreenshotFn fn) { screenshotFn.store(fn); }
ScreenshotFn screenshotHook() { return screenshotFn.load(); }

void setAlarmHook(AlarmFn fn) { alarmFn.store(fn); }

}  // namespace zel::win::observe

namespace zel::win {
// WinAlarm's sound (windows.cpp).
void soundAlarm(ULONG type) {
    if (auto fn = alarmFn.load()) fn(type);
}
}  // namespace zel::win
