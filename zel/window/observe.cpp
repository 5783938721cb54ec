// The screen's view of the window system (observe.h): snapshots of the tree,
// change notification, input from a display, and the screen's hooks.
#include "observe.h"

#include "drive.h"
#include "internal.h"

#include <atomic>
#include <chrono>

namespace zel::win {

// Shows the window tree to a painter and feeds a display's mouse, key and close input into the
// message queues. A change raises the generation, wakes waitForChange and calls the listener here,
// so the caller must already hold the window system's mutex. The painter then calls snapshot,
// which copies the tree into records it can draw after the lock is released. Input goes the other
// way, into a queue, for the program's own thread to take. The screen's hooks are atomics outside
// that mutex.
void noteChange() {
    WindowSystem& s = windowSystem();
    ++s.generation;
    s.changed.notify_all();
    if (s.listener) s.listener(s.listenerContext);
}

// The flag is the whole paint request: take() in queue.cpp makes a WM_PAINT from it once no posted
// message matches, so several calls before then end in one paint.
void markInvalid(Window* w) {
    if (!w) return;
    w->invalid = true;
    noteChange();
}

namespace {

std::atomic<observe::StartFn> startFn{nullptr};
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
        // a scroll bar draws itself into its drawing list (scroll_bar.cpp)
        case Kind::ScrollBar: return observe::Class::Generic;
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
    // With OK as BS_DEFAULT and Cancel focused, Cancel gives true and OK false. Focus on a button
    // of another top-level window, or on something that is no push button, leaves OK the default.
    if (focus && isPushButton(focus) && topLevelOf(focus) == t) return focus == w;
    return (w->style & BS_DEFAULT) != 0;
}

// Lock held. The desktop and its direct children both get depth 0, so a control in a frame has
// depth 1. Handles that find does not resolve are skipped.
void add(Window* w, int depth, Window* focus, std::vector<observe::WindowView>& out) {
    out.push_back(viewOf(w, depth, focus));
    // children: front of the list is the top, so paint from the back
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* c = find(*it)) add(c, w->kind == Kind::Desktop ? 0 : depth + 1, focus, out);
}

}  // namespace

// Lock held, since it reads live state. Each state accessor gives null for a window without that
// state, and the view's fields then keep their defaults.
observe::WindowView viewOf(Window* w, int depth, Window* focus) {
    WindowSystem& s = windowSystem();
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
        // Right and top are exclusive: x = 10 with cx = 100 gives xRight 110, one past the last
        // column.
        v.rc = {x, y, x + w->cx, y + w->cy};
    }
    v.visible = visibleChain(w);
    v.enabled = enabledChain(w);
    v.focus = s.focus == w->h;
    v.active = s.active == w->h;
    v.invalid = w->invalid;
    v.hmod = w->hmod;
    v.fill = w->fill;
    v.drawing = w->drawing;
    v.isDefault = isDefaultNow(w, focus);
    if (const FrameState* f = w->frame()) {
        v.frameFlags = f->fcf;
        v.iconId = f->iconId;
        v.msgBoxStyle = f->mbStyle;
    }
    if (const StaticState* st = w->staticText()) v.iconId = st->iconId;
    if (const ButtonState* b = w->button()) {
        v.checked = b->check;
        v.pressed = b->pressed;
        v.hilite = b->hilite;
    }
    if (const DropDownState* d = w->dropDown()) {
        v.items = d->items;
        v.selection = d->sel;
        v.dropped = d->dropped;
    }
    if (const MenuState* m = w->menu()) {
        v.menuMode = m->menuMode;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const MenuItem& it = m->items[i];
            observe::MenuItemView mv;
            mv.id = it.id;
            mv.style = it.style;
            mv.attr = it.attr;
            mv.text = it.text;
            mv.handle = it.handle;
            mv.hasSubmenu = it.sub != 0;
            mv.selected = static_cast<LONG>(i) == m->selected;
            mv.rc = it.rc;
            v.menuItems.push_back(std::move(mv));
        }
    }
    return v;
}

}  // namespace zel::win

namespace zel::win::observe {

std::vector<WindowView> snapshot() {
    WindowSystem& s = windowSystem();
    std::vector<WindowView> out;
    Lock lk(s.mutex);
    add(desktop(), 0, find(s.focus), out);
    return out;
}

uint64_t generation() {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.generation;
}

void setChangeListener(ChangeListener fn, void* context) {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    // Function and context change under one lock, so noteChange cannot pair a new function with
    // the old context.
    s.listener = fn;
    s.listenerContext = context;
}

uint64_t waitForChange(uint64_t seen, int timeoutMs) {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    // The count is tested before sleeping, so a change between the caller's last look and this
    // call is not lost: seen 7 with the count at 8 returns 8 at once. The test also sleeps on when
    // take() notifies without a new generation.
    s.changed.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return s.generation != seen; });
    return s.generation;
}

bool postMouse(ULONG msg, LONG x, LONG y) {
    // An event that the recorder takes counts as delivered, though nothing is posted here.
    if (drive::recordMouse(msg, x, y)) return true;
    Lock lk(windowSystem().mutex);
    HWND hit = mouseTarget(msg, x, y);
    Window* w = find(hit);
    if (!w || w->kind == Kind::Desktop) return false;
    LONG ox, oy;
    screenOrigin(w, ox, oy);
    // Positions travel relative to the window: a click at 130, 70 on a window with origin 100, 50
    // is sent as 30, 20, and postLocked adds the origin back for the message's screen point. The
    // final true numbers it as input.
    return postLocked(hit, msg, MPFROM2SHORT(x - ox, y - oy), MPFROM2SHORT(0, 0), true);
}

bool postKey(USHORT flags, USHORT ch, USHORT vk) {
    if (drive::recordKey(flags, ch, vk)) return true;
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    HWND target = s.focus ? s.focus : s.active;
    // A focus handle that no longer resolves fails here; the active window is tried only when the
    // focus is 0.
    if (!find(target)) return false;
    return postLocked(target, WM_CHAR, MPFROMSH2CH(flags, 1, 0), MPFROM2SHORT(ch, vk), true);
}

bool requestClose() {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    Window* main = nullptr;
    for (auto& [h, w] : s.windows)
        if (!w->destroyed && w->top == TopKind::Frame && w->parent == HWND_DESKTOP && visibleChain(w.get()) &&
            (!main || w->serial < main->serial))
            main = w.get();
    // The close request passes through the frame's own procedure, so the program can answer it. If
    // posting fails, there is no fallback to WM_QUIT.
    if (main)
        return postLocked(main->h, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE), true);
    if (s.queues.empty()) return false;
    Queue* q = s.queues.begin()->second;
    QMSG m{};
    m.msg = WM_QUIT;
    // Pushed directly because postLocked needs a window. take() lets WM_QUIT past every filter, so
    // a filtered WinGetMsg sees it too.
    q->posted.push_back(m);
    q->cv.notify_all();
    return true;
}

const RESICON* findIcon(HMODULE hmod, ULONG id) {
    const RESOURCES* r = resourcesOf(hmod);
    // The result points into the module's registered table, not to a copy; the first entry with
    // the id wins.
    for (ULONG i = 0; r && i < r->cIcons; ++i)
        if (r->icons[i].id == id) return &r->icons[i];
    return nullptr;
}

void setStartHook(StartFn fn) { startFn.store(fn); }

void setScreenshotHook(ScreenshotFn fn) { screenshotFn.store(fn); }
ScreenshotFn screenshotHook() { return screenshotFn.load(); }

void setAlarmHook(AlarmFn fn) { alarmFn.store(fn); }

namespace {
// Only the pointer is kept, so the structure must outlive its use by readers.
std::atomic<const SharedScreen*> shared{nullptr};
}  // namespace

void setSharedScreen(const SharedScreen* screen) { shared.store(screen); }
const SharedScreen* sharedScreen() { return shared.load(); }

}  // namespace zel::win::observe

namespace zel::win {

// WinInitialize's start of the screen (queue.cpp).
void startScreen() {
    // Loaded once, so the pointer tested is the one called even if the hook changes meanwhile.
    if (auto fn = startFn.load()) fn();
}

// WinAlarm's sound (windows.cpp).
void soundAlarm(ULONG type) {
    if (auto fn = alarmFn.load()) fn(type);
}

}  // namespace zel::win
