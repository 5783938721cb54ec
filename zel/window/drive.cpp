// The script robot's view of the window system (drive.h): lookups by the
// names a script uses, input posted as a person gives it, and idle waits.
#include "drive.h"

#include "internal.h"

#include "control/transcript.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace zel::win::drive {

namespace {

using Clock = std::chrono::steady_clock;
// A wait looks again at least this often, whatever it was told.
constexpr auto POLL = std::chrono::milliseconds(20);
// See waitLocked.
constexpr unsigned EAGER_LOOKS = 4;
// At this gap a stream of changes costs a wait at most about 4000 looks a second, however fast the
// changes come.
constexpr auto CALM_GAP = std::chrono::microseconds(250);

// The reverse of topOf. Top::None comes out as TopKind::None; a titled or shell name may carry any
// kind, as named() reads the kind only for names without a shell mark.
TopKind topKindOf(observe::Top t) {
    switch (t) {
        case observe::Top::Frame: return TopKind::Frame;
        case observe::Top::Dialog: return TopKind::Dialog;
        case observe::Top::MsgBox: return TopKind::MsgBox;
        case observe::Top::None: break;
    }
    return TopKind::None;
}

// The shell's mark on top-level window w (drive.h), and the folder it shows
// (lock held).
Shell shellOf(const Window* w, std::string& folder) {
    // Only a live frame directly on the desktop can carry a mark, so dialogs, message boxes and
    // child frames are ruled out before their children are looked at.
    if (w->destroyed || w->top != TopKind::Frame || w->parent != HWND_DESKTOP) return Shell::None;
    for (HWND c : w->children) {
        Window* cw = find(c);
        if (!cw || cw->destroyed || cw->id != FID_CLIENT) continue;
        if (cw->cls == DESKTOP_CLIENT_CLASS) return Shell::Desktop;
        if (cw->cls == FOLDER_CLIENT_CLASS) {
            // The only place that writes folder: for any other result the caller's string stays as
            // it was.
            folder = cw->text;
            return Shell::Folder;
        }
    }
    return Shell::None;
}

// Whether w answers to the name. The kind and id count only for a plain name, and a plain name
// does not ask for a mark, so "frame N" can match a shell frame too. A titled name takes any kind
// of top-level window.
bool named(const Window* w, const WindowName& name, TopKind kind) {
    if (w->destroyed || w->parent != HWND_DESKTOP) return false;
    if (name.shell == Shell::None) return w->top == kind && w->id == name.id;
    if (name.shell == Shell::Titled) return w->top != TopKind::None && w->text == name.title;
    std::string folder;
    Shell s = shellOf(w, folder);
    return s == name.shell && (s != Shell::Folder || folder == name.folder);
}

// The top-level window a name means (lock held).
Window* topWindow(const WindowName& name) {
    TopKind kind = topKindOf(name.kind);
    Window* best = nullptr;
    for (auto& [h, w] : windowSystem().windows) {
        if (!named(w.get(), name, kind)) continue;
        bool vis = visibleChain(w.get());
        bool bestVis = best && visibleChain(best);
        // Visibility outranks age, and among equals the higher serial wins. With a hidden window
        // of serial 9 and visible ones of serials 4 and 6, the result is 6, in whatever order the
        // map yields them.
        if (!best || (vis && !bestVis) || (vis == bestVis && w->serial > best->serial)) best = w.get();
    }
    return best;
}

// Appends everything below w, parents before their children, but not w itself; control() therefore
// never returns the top-level window. The pointers hold only as long as the caller keeps the lock.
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
        // Any would let these through in classMatches, so they are dropped here, before the class
        // is judged, and cannot shadow a control with the same id.
        if (w->kind == Kind::TitleBar || w->kind == Kind::MinMax) continue;
        if (!classMatches(w->kind, name.cls)) continue;
        // The oldest wins here, the opposite of topWindow, and visibility plays no part: a hidden
        // control created first hides a later visible one with the same id.
        if (!best || w->serial < best->serial) best = w;
    }
    return best;
}

observe::WindowView viewNow(Window* w) { return viewOf(w, 0, find(windowSystem().focus)); }

// Until cond() holds, judged with the lock held (see drive.h). A change
// wakes the wait at once, but a wait that has looked in vain EAGER_LOOKS
// times looks at most once every CALM_GAP from then on: while a program
// makes changes in a stream (a status line per file it copies) the robot
// would otherwise wake for every one of them and judge its condition under
// the window system's lock, holding up the very threads that make them.
// Changes made while it sleeps are not lost: it looks at once when it wakes
// if anything changed meanwhile.
template <class Cond>
bool waitLocked(double secs, Cond cond) {
    WindowSystem& s = windowSystem();
    // The end is fixed once on the steady clock, so repeated wakes do not stretch the wait and
    // setting the system time does not change it.
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(secs));
    Lock lk(s.mutex);
    for (unsigned looks = 1;; ++looks) {
        // Judged before the time is checked, so a wait of 0 seconds still looks once, and a wait
        // that sleeps up to its end looks one last time before it gives up.
        if (cond()) return true;
        auto now = Clock::now();
        if (now >= until) return false;
        // Read under the same hold of the lock as the look above. Any later change makes the
        // generation differ from seen, which is how a change made while the lock is free is
        // noticed.
        uint64_t seen = s.generation;
        // The first three looks in vain go straight to the wait below; from the fourth on the
        // thread first sleeps with the lock released, never past the end of the wait.
        if (looks >= EAGER_LOOKS) {
            lk.unlock();
            std::this_thread::sleep_until(std::min(now + CALM_GAP, until));
            lk.lock();
        }
        // If something changed during the sleep, the wait is skipped and the condition judged at
        // once. Otherwise the thread sleeps until the generation moves, and POLL bounds that sleep
        // so that a state change which does not move the generation is still seen.
        if (s.generation == seen)
            s.changed.wait_until(lk, std::min(Clock::now() + POLL, until), [&] { return s.generation != seen; });
    }
}

MenuItem* findByLabel(Window* m, const std::string& label, Window** holder) {
    MenuState* ms = m->menu();
    if (!ms) return nullptr;
    // All items of this menu are tried before any pull-down, so a label on the bar wins over the
    // same label deeper down. holder is set only on a match, to the menu that has the item.
    for (auto& it : ms->items)
        if (menuLabel(it.text) == label) {
            *holder = m;
            // Points into the menu's own item list, so it is good only while the lock is held and
            // the items are not changed.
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
    // The active window goes first whatever its kind. It may turn up again among the others, which
    // changes nothing: a match in it has already ended the search.
    if (Window* a = find(s.active)) frames.push_back(a);
    std::vector<Window*> others;
    for (auto& [h, w] : s.windows)
        if (!w->destroyed && w->parent == HWND_DESKTOP && w->kind == Kind::Frame && visibleChain(w.get()))
            others.push_back(w.get());
    std::sort(others.begin(), others.end(), [](Window* a, Window* b) { return a->serial > b->serial; });
    frames.insert(frames.end(), others.begin(), others.end());
    for (Window* f : frames) {
        // Both menus of one frame are searched before the next frame, so an item in the active
        // frame's system menu comes before one in another frame's bar.
        for (USHORT fid : {static_cast<USHORT>(FID_MENU), static_cast<USHORT>(FID_SYSMENU)}) {
            for (HWND c : f->children) {
                Window* m = find(c);
                if (!m || !m->menu() || m->id != fid) continue;
                // The qualified name is needed: inside this namespace a plain findMenuItem means
                // the robot's lookup declared in drive.h, which takes the lock itself.
                MenuItem* it = name.byLabel ? findByLabel(m, name.label, holder)
                                            : zel::win::findMenuItem(m, name.id, true, holder);
                if (it) return it;
            }
        }
    }
    return nullptr;
}

observe::Top topOf(TopKind k) {
    switch (k) {
        case TopKind::Frame: return observe::Top::Frame;
        case TopKind::Dialog: return observe::Top::Dialog;
        case TopKind::MsgBox: return observe::Top::MsgBox;
        default: return observe::Top::None;
    }
}

// The top-level window w is in, when a script names it so that the name
// finds it (lock held).
bool scriptName(Window* w, WindowName& name) {
    while (w && w->parent != HWND_DESKTOP) w = find(w->parent);
    if (!w) return false;
    // A first guess at the name, filled in even when the answer is false; callers must go by the
    // result, not by what name holds.
    name = {topOf(w->top), static_cast<USHORT>(w->id)};
    name.shell = shellOf(w, name.folder);
    if (name.shell != Shell::None) name.id = 0;
    // The name is looked up again and must lead back to w. Of two visible dialogs with id 100 and
    // serials 5 and 8, topWindow picks 8, so the one with serial 5 has no name and false is
    // returned.
    return name.kind != observe::Top::None && topWindow(name) == w;
}

// A control's name that finds it (lock held).
bool scriptName(Window* w, ControlClass cls, ControlName& name) {
    if (!scriptName(w, name.window)) return false;
    name.cls = cls;
    name.id = static_cast<USHORT>(w->id);
    // The same test for the control: it fails when an older control in the window has the same id
    // and fits cls, or when w itself is not of class cls.
    return control(name) == w;
}

// Set on one thread and read on the display's input thread, hence atomic.
std::atomic<InputRecorder> recorder{nullptr};

// What a mouse button pressed at x, y does, in a script's words (lock held).
PersonInput meaningOfMouse(ULONG msg, LONG x, LONG y) {
    PersonInput in;
    // Only the press counts. Button releases and other mouse messages keep the default,
    // What::None, so one click is not told twice.
    if (msg != WM_BUTTON1DOWN && msg != WM_BUTTON1DBLCLK) return in;
    Window* w = find(windowFromPoint(x, y));
    if (!w || !enabledChain(w)) return in;
    LONG ox, oy;
    screenOrigin(w, ox, oy);
    if (MenuState* m = w->menu()) {
        // Item rectangles are relative to the menu window and leave out their right and top edges,
        // so neighbours that share an edge never both match. With the menu's origin at x 100 and
        // an item from 10 to 30, x 110 is in it and x 130 is not.
        for (const MenuItem& it : m->items)
            if (x - ox >= it.rc.xLeft && x - ox < it.rc.xRight && y - oy >= it.rc.yBottom && y - oy < it.rc.yTop) {
                if (it.sub || (it.style & MIS_SEPARATOR) || (it.attr & MIA_DISABLED)) return in;
                in.what = PersonInput::What::Menu;
                in.id = static_cast<USHORT>(it.id);
            }
        return in;
    }
    if (w->kind == Kind::List) {
        // a dropped list: the drop-down list it belongs to, and the entry
        // whose row holds the point
        for (auto& [h, c] : windowSystem().windows) {
            DropDownState* d = c->destroyed ? nullptr : c->dropDown();
            if (!d || d->popup != w->h) continue;
            LONG best = -1, bestDist = 0;
            // The entry whose centre is nearest in height is the one pressed. With centres at 200,
            // 180 and 160 and a press at 185 the distances are 15, 5 and 25, so entry 1 is chosen.
            // The loop ends early if the list is no longer dropped.
            for (LONG i = 0; i < static_cast<LONG>(d->items.size()); ++i) {
                LONG cx, cy;
                if (!zel::win::listEntryCentre(h, i, cx, cy)) break;
                LONG dist = cy > y ? cy - y : y - cy;
                if (best < 0 || dist < bestDist) best = i, bestDist = dist;
            }
            if (best >= 0 && scriptName(c.get(), ControlClass::Any, in.control)) {
                in.what = PersonInput::What::Select;
                in.text = d->items[static_cast<size_t>(best)];
            }
            return in;
        }
        return in;
    }
    if (w->kind == Kind::Generic && w->parent != HWND_DESKTOP) {
        // An object's icon on the desktop or in a folder window (a window
        // of the shell's own below its client): what a person
        // double-clicks to open it. Other windows of a program's own
        // classes are no control a script names.
        if (scriptName(w, ControlClass::Any, in.control) && in.control.window.shell != Shell::None &&
            w->id != FID_CLIENT)
            in.what = msg == WM_BUTTON1DBLCLK ? PersonInput::What::DblClick : PersonInput::What::Click;
        return in;
    }
    if (w->kind != Kind::Button) return in;
    Window* top = w;
    while (top && top->parent != HWND_DESKTOP) top = find(top->parent);
    // A message box's button is told by its id alone, before any attempt to name it as a control,
    // because a script answers the box rather than clicking in it.
    if (top && top->top == TopKind::MsgBox) {
        in.what = PersonInput::What::Answer;
        in.id = static_cast<USHORT>(w->id);
        return in;
    }
    // When no name leads back to the button, what stays None although in.control may be partly
    // filled.
    if (scriptName(w, ControlClass::Button, in.control))
        in.what = msg == WM_BUTTON1DBLCLK ? PersonInput::What::DblClick : PersonInput::What::Click;
    return in;
}

}  // namespace

void setInputRecorder(InputRecorder fn) { recorder = fn; }

bool recordMouse(ULONG msg, LONG x, LONG y) {
    // One copy is tested and called, so a recorder removed in between cannot turn the call into
    // one through a null pointer.
    InputRecorder fn = recorder;
    if (!fn) return false;
    PersonInput in;
    {
        // The lock covers only the reading of the windows and is released before the recorder
        // runs; the recorder may then take its time or use the lookups here that lock for
        // themselves.
        Lock lk(windowSystem().mutex);
        in = meaningOfMouse(msg, x, y);
    }
    return fn(in);
}

// Reads no window, so it needs no lock; which control has the focus is not part of what is told.
bool recordKey(USHORT flags, USHORT ch, USHORT vk) {
    InputRecorder fn = recorder;
    if (!fn) return false;
    PersonInput in;
    in.what = PersonInput::What::Key;
    in.flags = flags;
    in.ch = ch;
    in.vk = vk;
    return fn(in);
}

std::vector<TopWindow> visibleTops() {
    Lock lk(windowSystem().mutex);
    // The serial is kept beside each window because the desktop's children are not in order of
    // age, and TopWindow has no field for it.
    std::vector<std::pair<uint64_t, TopWindow>> found;
    for (HWND h : desktop()->children) {
        Window* w = find(h);
        WindowName name;
        if (w && visibleChain(w) && scriptName(w, name)) found.push_back({w->serial, {h, name}});
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<TopWindow> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

std::vector<ControlText> visibleTexts() {
    // Called before the lock is taken, since visibleTops takes it itself. A window may go between
    // the two, so each handle is looked up again below.
    std::vector<TopWindow> tops = visibleTops();
    Lock lk(windowSystem().mutex);
    std::vector<ControlText> out;
    for (const TopWindow& t : tops) {
        Window* top = find(t.hwnd);
        if (!top) continue;
        std::vector<Window*> all;
        descendants(top, all);
        std::sort(all.begin(), all.end(), [](Window* a, Window* b) { return a->serial < b->serial; });
        for (Window* w : all) {
            ControlText c;
            // A static that shares its id with an older static in the same window is left out,
            // because its name would find the other one.
            if (w->kind == Kind::Static && visibleChain(w) && scriptName(w, ControlClass::Static, c.name)) {
                c.hwnd = w->h;
                c.text = w->text;
                out.push_back(c);
            }
        }
    }
    return out;
}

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
    // The children are taken front to back, so the first visible box is the topmost; boxes behind
    // it are not tried even if only they have the button.
    for (HWND h : desktop()->children) {
        Window* w = find(h);
        if (w && w->top == TopKind::MsgBox && visibleChain(w)) {
            box = w;
            break;
        }
    }
    if (!box) return BoxButton::NoBox;
    // Set as soon as a box is there, so the caller can tell which box lacks the button. With NoBox
    // neither output is touched.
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
    // Climbs from the item's menu to the bar, putting each step in front. For item 301 in
    // pull-down P, opened by item 3 of bar B, the path starts as (P, 301) and ends as (B, 3), (P,
    // 301).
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
    // x and y are written only for Shown; every other answer leaves them alone. The menu itself
    // must be on the screen, so a pull-down has to be opened before its items have a place.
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
    // The lock is held over both the entry's place and the list's handle, so the two belong to the
    // same moment.
    Locked<DropDownState> d(dropDown);
    if (!d || !zel::win::listEntryCentre(dropDown, i, x, y)) return false;
    list = d->popup;
    return true;
}

Click click(LONG x, LONG y, HWND expect, bool dbl, Posted& posted) {
    Lock lk(windowSystem().mutex);
    HWND hit = windowFromPoint(x, y);
    Window* hw = find(hit);
    // A point over a window without a queue counts as covered, since nothing could take the click.
    // An expect of 0 accepts whatever window is there.
    if (!hw || !hw->q || (expect && !isDescendant(hw, expect))) return Click::Covered;
    if (!enabledChain(hw)) return Click::Disabled;
    LONG ox, oy;
    screenOrigin(hw, ox, oy);
    // Mouse messages carry the point relative to the window that gets them: a screen x of 250 over
    // a window starting at 200 is sent as 50.
    MPARAM pt = MPFROM2SHORT(x - ox, y - oy);
    Queue* q = hw->q;
    auto post = [&](ULONG msg) { postLocked(hit, msg, pt, MPFROM2SHORT(0, 0), true); };
    post(WM_BUTTON1DOWN);
    post(WM_BUTTON1UP);
    // A double click is the full first click followed by the double-click message and its own
    // release, four messages in all.
    if (dbl) {
        post(WM_BUTTON1DBLCLK);
        post(WM_BUTTON1UP);
    }
    posted.queue = q->h;
    // Read after the last message and under the same lock, so waitIdle given this serial waits for
    // the whole click and not just its first part.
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
    // Press and release differ only in their flags; both carry the same character and virtual key
    // and go to the same window even if the press moves the focus.
    postLocked(target, WM_CHAR, MPFROMSH2CH(downFlags, 1, 0), mp2, true);
    postLocked(target, WM_CHAR, MPFROMSH2CH(upFlags, 1, 0), mp2, true);
    posted.queue = w->q->h;
    posted.serial = w->q->inputPosted;
    return true;
}

bool waitShown(const WindowName& name, double secs, HMQ& queue) {
    return waitLocked(secs, [&] {
        Window* w = topWindow(name);
        // The window needs a queue as well, because a true answer promises the caller one to wait
        // on.
        if (!w || !visibleChain(w) || !w->q) return false;
        queue = w->q->h;
        return true;
    });
}

bool waitGone(const WindowName& name, double secs) {
    return waitLocked(secs, [&] {
        // topWindow prefers a visible window, so a hidden result means that no window of this name
        // is visible. With two dialogs of the same name the wait lasts until both are gone or
        // hidden.
        Window* w = topWindow(name);
        return !w || !visibleChain(w);
    });
}

bool waitText(const ControlName& name, const std::string& want, double secs, std::string& last) {
    return waitLocked(secs, [&] {
        Window* w = control(name);
        // Updated at each look that finds the control, so after a timeout the caller can report
        // the last text, even if the control has gone since. It is untouched if the control was
        // never there.
        if (w) last = w->text;
        return w && w->text == want;
    });
}

bool waitChecked(const ControlName& name, bool checked, double secs) {
    return waitLocked(secs, [&] {
        Window* w = control(name);
        // A control that is not a button counts as neither checked nor unchecked, so the wait runs
        // out. Any check state but 0 counts as checked.
        ButtonState* b = w ? w->as<ButtonState>() : nullptr;
        return b && (b->check != 0) == checked;
    });
}

bool waitIdle(HMQ queue, uint64_t taken, double secs) {
    WindowSystem& s = windowSystem();
    return waitLocked(secs, [&] {
        // Looked up by handle at every look, since the queue can go while the wait sleeps with the
        // lock free.
        auto it = s.queues.find(queue);
        if (it == s.queues.end()) return true;  // destroyed
        const Queue* q = it->second;
        return q->destroyed || (q->inputTaken >= taken && q->waiting && q->posted.empty() && q->sends.empty());
    });
}

bool waitSettled(double secs) {
    WindowSystem& s = windowSystem();
    return waitLocked(secs, [&] {
        for (auto& [h, w] : s.windows) {
            // Threads with only hidden windows do not count, nor does the desktop window. A thread
            // with several visible windows is simply judged once for each.
            if (w->destroyed || !w->q || w->kind == Kind::Desktop || !visibleChain(w.get())) continue;
            const Queue* q = w->q;
            // All threads are judged under one hold of the lock, so one thread cannot hand work to
            // another between the checks. A destroyed queue counts as settled.
            if (!q->destroyed && !(q->waiting && q->posted.empty() && q->sends.empty())) return false;
        }
        return true;
    });
}

HMQ mainQueue() {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    Queue* q = nullptr;
    // An active window without a queue is treated like no active window, and the first queue in
    // the map is used.
    if (Window* a = find(s.active)) q = a->q;
    if (!q && !s.queues.empty()) q = s.queues.begin()->second;
    return q ? q->h : 0;
}

}  // namespace zel::win::drive

namespace zel::win {

// The lock must be held, as for shellOf. The result is empty for a window without the shell's
// mark; shellOf never answers Titled, which is listed only to complete the switch.
std::string shellWindowName(const Window* w) {
    std::string folder;
    switch (drive::shellOf(w, folder)) {
        case drive::Shell::None:
        case drive::Shell::Titled: return {};
        case drive::Shell::Desktop: return "desktop";
        case drive::Shell::Folder: return "folder " + zel::transcript::quote(folder);
    }
    return {};
}

}  // namespace zel::win
