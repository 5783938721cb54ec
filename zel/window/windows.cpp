// Windows: classes, creation and destruction, the tree, position and size,
// visibility, enabling, focus and activation, texts, window words, system
// values, alarms, the switch list, and presentation spaces.
#include "control/machine.h"
#include "control/threads.h"
#include "control/transcript.h"
#include "graphics/font.h"
#include "internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace zel::win {

namespace {

// The bytes of window words a window has.
ULONG windowWordBytes(const Window& w) { return std::max<ULONG>(w.cbWords, MIN_WINDOW_WORD_BYTES); }

// A window word at index lies within the window's bytes.
bool wordInRange(const Window& w, LONG index) {
    // Indexes are byte offsets and a word takes four bytes: with 8 bytes, index 4 fits (4 + 4 <=
    // 8) and index 5 does not. The sign test comes first because the cast would turn a negative
    // index into a huge one.
    return index >= 0 && static_cast<ULONG>(index) + 4 <= windowWordBytes(w);
}

// WinGetSysBitmap's handles: this base + SBMP_*; the painter knows them by
// number and draws them itself.
constexpr HBITMAP SYSTEM_BITMAP_BASE = 0x7000;

// Puts h into its parent's z-order behind `behind` (HWND_TOP, HWND_BOTTOM
// or a sibling; a sibling that is not there puts it at the bottom).
void insertBehind(std::vector<HWND>& children, HWND h, HWND behind) {
    // The front of the list is the top of the z-order and the back is the bottom; hit testing,
    // QW_TOP and the search for a new active window all rely on this.
    if (behind == HWND_BOTTOM)
        children.push_back(h);
    else if (behind == HWND_TOP || !behind)
        children.insert(children.begin(), h);
    else {
        // The new window goes directly below the sibling: h behind A in {A, B, C} gives {A, h, B,
        // C}. When the sibling is missing, end() is the insertion point, since end() + 1 would be
        // out of range.
        auto it = std::find(children.begin(), children.end(), behind);
        children.insert(it == children.end() ? it : it + 1, h);
    }
}

void removeChild(Window* parent, HWND h) {
    // Callers pass the result of find() straight in, so a parent that is already gone is simply
    // skipped. A handle that is not in the list leaves it unchanged.
    if (!parent) return;
    auto& ch = parent->children;
    ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
}

// The state a window of this kind keeps beyond the core (internal.h).
void giveKindState(Window& w) {
    // createWindow calls this before it sends WM_CREATE, so a procedure that opens its state
    // there, as staticProc does, already finds it.
    switch (w.kind) {
        case Kind::Frame: w.kindState = FrameState{}; break;
        case Kind::Static: w.kindState = StaticState{}; break;
        case Kind::Button: w.kindState = ButtonState{}; break;
        case Kind::Combo: w.kindState = DropDownState{}; break;
        case Kind::Menu: w.kindState = MenuState{}; break;
        case Kind::TitleBar: w.kindState = TitleBarState{}; break;
        case Kind::ScrollBar: w.kindState = ScrollBarState{}; break;
        case Kind::Desktop:
        case Kind::Generic:
        case Kind::MinMax:
        case Kind::List: w.kindState = std::monostate{}; break;
    }
}

}  // namespace

WindowSystem& windowSystem() {
    // The static initialiser runs once, even when several threads make the first call together, so
    // both root windows exist before any caller sees the map.
    static WindowSystem* s = [] {
        auto* st = new WindowSystem;  // never destroyed, see internal.h
        auto d = std::make_shared<Window>();
        d->h = HWND_DESKTOP;
        d->kind = Kind::Desktop;
        d->style = WS_VISIBLE;
        st->windows[HWND_DESKTOP] = d;
        // The root of object windows: never shown, never painted, no input
        // from a display; its children only take posted and sent messages.
        auto o = std::make_shared<Window>();
        o->h = HWND_OBJECT;
        // Both roots are of kind Desktop so that every walk up the parents stops at either. Code
        // that must tell them apart compares the handle, as visibleChain does.
        o->kind = Kind::Desktop;
        st->windows[HWND_OBJECT] = o;
        st->startMs = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
        return st;
    }();
    return *s;
}

// Call it with the lock held. The raw pointer does not keep the window alive, so after releasing
// the lock or sending a message, look the handle up again instead of keeping the pointer.
Window* find(HWND h) {
    auto& ws = windowSystem().windows;
    auto it = ws.find(h);
    if (it == ws.end() || it->second->destroyed) return nullptr;
    return it->second.get();
}

// The entry is made together with the window system, and WinDestroyWindow refuses windows of kind
// Desktop, so the lookup does not create an empty one.
Window* desktop() { return windowSystem().windows[HWND_DESKTOP].get(); }

LONG screenWidth() {
    // The size is settled on the first call and kept. A machine attached after that call does not
    // change it, and without one the width is 640.
    static LONG cx = [] {
        if (zel::machineAttached()) return static_cast<LONG>(zel::currentMachine().screenWidth);
        return LONG(640);
    }();
    return cx;
}

LONG screenHeight() {
    static LONG cy = [] {
        if (zel::machineAttached()) return static_cast<LONG>(zel::currentMachine().screenHeight);
        return LONG(480);
    }();
    return cy;
}

// Positions are relative to the parent, so the sum up to the root is the place on the screen: a
// control at (10, 5) in a frame at (100, 200) gives (110, 205). A root itself, or a null window,
// gives (0, 0).
void screenOrigin(const Window* w, LONG& x, LONG& y) {
    x = 0;
    y = 0;
    while (w && w->kind != Kind::Desktop) {
        x += w->x;
        y += w->y;
        w = find(w->parent);
    }
}

// One hidden ancestor hides everything below it. A parent that can no longer be found ends the
// walk with null, which counts as not visible.
bool visibleChain(const Window* w) {
    while (w && w->kind != Kind::Desktop) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = find(w->parent);
    }
    return w != nullptr && w->h == HWND_DESKTOP;  // object windows are never seen
}

bool enabledChain(const Window* w) {
    while (w && w->kind != Kind::Desktop) {
        if (w->style & WS_DISABLED) return false;
        w = find(w->parent);
    }
    // Unlike visibleChain this accepts either root, so an object window can count as enabled. Only
    // a broken parent chain or a null window fails here.
    return w != nullptr;
}

// Returns w itself when it is a direct child of the desktop. The desktop, and anything below
// HWND_OBJECT, has no top-level window and gives null.
Window* topLevelOf(Window* w) {
    while (w && w->kind != Kind::Desktop) {
        if (w->parent == HWND_DESKTOP) return w;
        w = find(w->parent);
    }
    return nullptr;
}

bool isDescendant(const Window* w, HWND ancestor) {
    while (w) {
        // A window counts as its own descendant; callers that mean strictly inside compare the
        // handles as well. This test comes before the one for the root, so a root can be the
        // ancestor asked for.
        if (w->h == ancestor) return true;
        if (w->kind == Kind::Desktop) return false;
        w = find(w->parent);
    }
    return false;
}

namespace {

HWND hitIn(Window* w, LONG x, LONG y) {
    // x, y relative to w. A minimized frame is one icon: its controls are
    // not shown, and the frame takes the clicks itself.
    if (w->kind == Kind::Frame && (w->style & WS_MINIMIZED)) return w->h;
    // Children are tried from the top of the z-order down and the first one hit decides, so a
    // lower sibling is not considered. Disabled windows are hit too.
    for (HWND c : w->children) {
        Window* cw = find(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        // The left and bottom edges belong to the child and the right and top edges do not: a
        // child at x = 10 with cx = 20 takes 10 to 29. Neighbours that touch therefore do not
        // share a point.
        if (x >= cw->x && x < cw->x + cw->cx && y >= cw->y && y < cw->y + cw->cy)
            return hitIn(cw, x - cw->x, y - cw->y);
    }
    // No child was hit, so the point is w's own. For a point on the bare desktop the result is
    // HWND_DESKTOP, not 0.
    return w->h;
}

}  // namespace

HWND windowFromPoint(LONG x, LONG y) { return hitIn(desktop(), x, y); }

namespace {

// What the transcript calls a top-level window: "dialog 101" ...
std::string describeTop(const Window* w) {
    // A name from shellWindowName wins; the kind and id are used only when that is empty.
    std::string shell = shellWindowName(w);
    if (!shell.empty()) return shell;
    const char* kind = w->top == TopKind::Frame    ? "frame"
                       : w->top == TopKind::Dialog ? "dialog"
                       : w->top == TopKind::MsgBox ? "msgbox"
                                                   : "window";
    return std::string(kind) + " " + std::to_string(w->id);
}

const char* className(Kind k) {
    switch (k) {
        case Kind::Static: return "static";
        case Kind::Button: return "button";
        case Kind::Combo:
        case Kind::List: return "list";
        case Kind::Menu: return "menu";
        default: return "window";
    }
}

// Lists the windows below w at every depth, each before its own children; w itself is not in the
// list.
void collect(Window* w, std::vector<Window*>& out) {
    for (HWND c : w->children) {
        Window* cw = find(c);
        if (!cw) continue;
        out.push_back(cw);
        collect(cw, out);
    }
}

// Lock held. A text line for a control of a visible dialog, message box or
// the main frame's client.
void transcriptTextChange(Window* w) {
    if (!zel::transcript::enabled()) return;
    Window* t = topLevelOf(w);
    // The text of a top-level window is left out here, because setVisible writes it when the
    // window is shown. Visibility is tested from the parent up, so a hidden control in a visible
    // dialog still gets its line.
    if (!t || t == w || t->top == TopKind::None || !visibleChain(w->parent ? find(w->parent) : w))
        return;
    if (t->top == TopKind::Frame) {
        // In a frame only direct children of the client window are reported; deeper controls and
        // the frame's own parts are not.
        Window* p = find(w->parent);
        if (!p || p->id != FID_CLIENT) return;
    }
    if (w->kind == Kind::TitleBar || w->kind == Kind::Menu || w->kind == Kind::MinMax) return;
    std::vector<Window*> all;
    collect(t, all);
    // An id can be shared by controls of different kinds, and then the number alone would be
    // ambiguous. If a static and a button of dialog 101 both have id 5, the static's line starts
    // with "text dialog 101 static 5"; otherwise the kind is omitted.
    bool shared = false;
    for (Window* o : all)
        if (o != w && o->id == w->id && o->kind != w->kind) shared = true;
    std::string line = "text " + describeTop(t) + " ";
    if (shared) line += std::string(className(w->kind)) + " ";
    line += std::to_string(w->id) + " " + zel::transcript::quote(w->text);
    zel::transcript::line(line);
}

}  // namespace

// Builds the window under the lock, makes it known, then lets its procedure accept or refuse it
// with the lock released. It returns 0 when the thread has no queue, when the parent or class is
// unknown, or when WM_CREATE is refused.
HWND createWindow(HWND parent, const std::string& cls, const std::string& text, ULONG style,
                  LONG x, LONG y, LONG cx, LONG cy, HWND owner, HWND behind, ULONG id,
                  PVOID ctlData, TopKind top, HMODULE hmod) {
    WindowSystem& s = windowSystem();
    // The window belongs to the queue of the calling thread, and WinDestroyWindow later accepts
    // only that thread.
    Queue* q = currentQueue();
    WindowPtr w = std::make_shared<Window>();
    {
        Lock lk(s.mutex);
        if (!q) return 0;
        if (parent == 0) parent = HWND_DESKTOP;
        Window* p = find(parent);
        if (!p) return 0;
        auto ci = s.classes.find(cls);
        if (ci == s.classes.end()) return 0;
        w->h = s.nextHandle++;
        w->cls = cls;
        w->kind = ci->second.kind;
        giveKindState(*w);
        // Procedure, style and word count are copied from the class, so registering the class
        // again affects only windows created afterwards.
        w->proc = ci->second.proc;
        w->classStyle = ci->second.style;
        w->cbWords = ci->second.cbWords;
        w->parent = parent;
        w->owner = (owner == HWND_DESKTOP) ? 0 : owner;
        w->style = style & ~WS_VISIBLE;  // shown below, after WM_CREATE
        // Only the low 16 bits are kept in the window, so 0x10005 becomes 5, while the
        // CREATESTRUCT below still carries the full value.
        w->id = static_cast<USHORT>(id);
        w->text = text;
        w->x = x;
        w->y = y;
        w->cx = cx;
        w->cy = cy;
        w->q = q;
        // Serials grow in order of creation. WinWindowFromID uses them to choose between children
        // with the same id, independently of the z-order.
        w->serial = ++s.serial;
        w->top = top;
        w->hmod = hmod;
        // The window enters the map and its parent's list before WM_CREATE, so its procedure can
        // already use its own handle and create children.
        s.windows[w->h] = w;
        insertBehind(p->children, w->h, behind);
    }
    // The structure holds the caller's values, so flStyle still has WS_VISIBLE although the
    // window's own style does not yet. The text and class pointers refer to this call's strings
    // and are valid only during the message.
    CREATESTRUCT cs{};
    cs.pCtlData = ctlData;
    cs.id = id;
    cs.hwndInsertBehind = behind;
    cs.hwndOwner = owner;
    cs.cx = cx;
    cs.cy = cy;
    cs.x = x;
    cs.y = y;
    cs.flStyle = style;
    cs.pszText = text.c_str();
    cs.pszClass = cls.c_str();
    cs.hwndParent = parent;
    MRESULT r = callProc(w->h, WM_CREATE, MPFROMP(ctlData), MPFROMP(&cs));
    if (r) {  // the window refused to be created
        WinDestroyWindow(w->h);
        return 0;
    }
    // WS_VISIBLE was kept out of the stored style, so setVisible sees a real change and does its
    // full work: marking, transcript line and WM_SHOW.
    if (style & WS_VISIBLE) setVisible(w->h, true);
    return w->h;
}

namespace {

// Where a focus given to a frame settles (lock held): the window inside it
// that had the focus last, while that can still take it; else the frame.
HWND settledOn(HWND h) {
    Window* w = find(h);
    // Only a top-level frame that is not minimized redirects the focus; for any other window f
    // stays null and h is returned unchanged.
    const FrameState* f = w && w->parent == HWND_DESKTOP && !(w->style & WS_MINIMIZED) ? w->frame() : nullptr;
    Window* last = f ? find(f->lastFocus) : nullptr;
    // The remembered handle may be out of date: the window can have been destroyed, hidden,
    // disabled or moved to another parent since. Each of these is checked before the focus goes
    // there.
    if (last && last != w && isDescendant(last, h) && visibleChain(last) && enabledChain(last)) return last->h;
    return h;
}

// The frame around a new focus window remembers it (lock held). Menus in
// menu mode are passing through and not remembered.
void remember(HWND h) {
    Window* w = find(h);
    if (!w || w->kind == Kind::Menu) return;
    Window* t = topLevelOf(w);
    // A frame that takes the focus itself is not recorded, so it does not overwrite the control it
    // remembered before.
    if (FrameState* f = t && t != w ? t->frame() : nullptr) f->lastFocus = h;
}

// Who takes the activation when the active top-level window w hides (lock
// held): its owner's frame while that is shown, else the topmost shown
// frame, dialog or message box.
HWND successorOf(Window* w) {
    // The owner may be a control inside a frame, so the walk goes up to its top-level window. That
    // one need only be shown, while the candidates below must also be enabled.
    Window* o = find(w->owner);
    Window* ot = o ? topLevelOf(o) : nullptr;
    if (ot && ot != w && visibleChain(ot)) return ot->h;
    // The desktop's children are in z-order, so the first match is the topmost. Plain windows
    // without a TopKind are passed over.
    for (HWND c : desktop()->children) {
        Window* cw = find(c);
        if (cw && cw != w && cw->top != TopKind::None && visibleChain(cw) && enabledChain(cw)) return c;
    }
    return 0;
}

}  // namespace

// All state changes under the lock and messages go out after it is released. Asking for the state
// the window already has does nothing: no WM_SHOW and no transcript line.
void setVisible(HWND h, bool show, bool passActivation) {
    WindowSystem& s = windowSystem();
    bool changed = false;
    HWND passOn = 0;  // the window that takes over the activation of a hidden one
    {
        Locked<> w(h);
        if (!w) return;
        bool was = (w->style & WS_VISIBLE) != 0;
        if (was == show) return;
        changed = true;
        if (show) {
            w->style |= WS_VISIBLE;
            markInvalid(w.get());
        } else {
            w->style &= ~WS_VISIBLE;
            // This concerns a focus held by a window below h. It moves to h's parent, or to
            // nothing when h is top-level, by a direct assignment without WM_SETFOCUS.
            if (s.focus && isDescendant(find(s.focus), h) && s.focus != h) {
                // the focus cannot stay in a hidden window
                HWND up = w->parent == HWND_DESKTOP ? 0 : w->parent;
                s.focus = up;
            }
            // Here passOn only notes that a successor exists. It is chosen again in
            // passActivationOn, since the WM_SHOW handler may destroy, hide or activate windows in
            // between.
            if (passActivation && w->parent == HWND_DESKTOP && s.active == h) passOn = successorOf(w.get());
        }
        if (w->parent == HWND_DESKTOP && w->top != TopKind::None && zel::transcript::enabled()) {
            if (w->top == TopKind::MsgBox) {
                if (show) {
                    char style[16];
                    // The frame state is used unchecked, so a window marked TopKind::MsgBox must
                    // be of a kind that has it.
                    std::snprintf(style, sizeof style, "0x%04X", static_cast<unsigned>(w->frame()->mbStyle));
                    // The message itself is the text of a static child with the id MSGBOX_TEXT_ID;
                    // without such a child the line gets an empty body.
                    std::string body;
                    for (HWND c : w->children) {
                        Window* cw = find(c);
                        if (cw && cw->kind == Kind::Static && cw->id == MSGBOX_TEXT_ID) body = cw->text;
                    }
                    zel::transcript::line("msgbox " + std::to_string(w->id) + " " + style + " " +
                                          zel::transcript::quote(w->text) + " " +
                                          zel::transcript::quote(body));
                }
            } else {
                zel::transcript::line((show ? "show " : "hide ") + describeTop(w.get()) +
                                      (show ? " " + zel::transcript::quote(w->text) : ""));
            }
        }
        noteChange();
    }
    if (changed) callProc(h, WM_SHOW, MPFROMSHORT(show ? TRUE : FALSE), nullptr);
    // Unless the window's own procedure already activated another one.
    if (passOn) passActivationOn(h);
}

void passActivationOn(HWND hidden) {
    WindowSystem& s = windowSystem();
    HWND to = 0;
    {
        Lock lk(s.mutex);
        // Everything is tested anew: the hidden window must still be the active one and still be
        // invisible. If a handler showed it again or activated another window, nothing happens.
        Window* w = s.active == hidden ? find(hidden) : nullptr;
        if (w && !visibleChain(w)) to = successorOf(w);
    }
    // It goes through setFocus rather than setActive so that the keyboard focus moves too;
    // setFocus then activates the window around it.
    if (to) setFocus(to);
}

void storeText(HWND h, const std::string& text) {
    Locked<> w(h);
    if (!w) return;
    // An equal text ends here, which saves a repaint and keeps repeated lines out of the
    // transcript.
    if (w->text == text) return;
    w->text = text;
    markInvalid(w.get());
    // This must follow the assignment, because the line is built from the text stored in the
    // window.
    transcriptTextChange(w.get());
    noteChange();
}

std::string textOf(HWND h) {
    Locked<> w(h);
    return w ? w->text : std::string();
}

// The answer describes only this moment: the lock is gone on return, so another thread may destroy
// the window before the caller uses it.
bool exists(HWND h) { return static_cast<bool>(Locked<>(h)); }

bool isEnabled(HWND h) {
    Locked<> w(h);
    // A disabled ancestor counts here, unlike in WinIsWindowEnabled, which looks at the window's
    // own flag.
    return w && enabledChain(w.get());
}

// Call it with the lock held and with a direct child of the desktop, since the handle is put into
// the desktop's list whether or not it was there.
void bringToTop(HWND topLevel) {
    auto& ch = desktop()->children;
    ch.erase(std::remove(ch.begin(), ch.end(), topLevel), ch.end());
    ch.insert(ch.begin(), topLevel);
    // The window's open pull-downs stay above it.
    std::vector<HWND> pulls;
    // Each visible window is followed through dropsFrom, from one pull-down to the next, up to the
    // menu where the chain starts. It counts as a pull-down of this window when that menu lies
    // inside topLevel.
    for (HWND c : ch) {
        Window* w = find(c);
        Window* from = w && (w->style & WS_VISIBLE) ? w : nullptr;
        while (from && dropsFrom(from)) from = find(dropsFrom(from));
        if (from && from != w && topLevelOf(from) && topLevelOf(from)->h == topLevel) pulls.push_back(c);
    }
    // Reinserting in reverse keeps the pull-downs in their order: with {P2, P1} collected from the
    // top, P1 goes to the front first and then P2, giving P2, P1, topLevel.
    for (auto it = pulls.rbegin(); it != pulls.rend(); ++it) {
        ch.erase(std::remove(ch.begin(), ch.end(), *it), ch.end());
        ch.insert(ch.begin(), *it);
    }
}

// Makes the top-level window around h the active one; h may be any control inside it. A handle
// without a top-level window leaves no window active.
void setActive(HWND h) {
    WindowSystem& s = windowSystem();
    HWND old, endMenu = 0;
    {
        Lock lk(s.mutex);
        Window* w = find(h);
        Window* t = w ? topLevelOf(w) : nullptr;
        // a pull-down belongs to the frame of the menu it drops from
        while (t && dropsFrom(t)) t = topLevelOf(find(dropsFrom(t)));
        HWND nt = t ? t->h : 0;
        // This early return also ends the mutual calls: setFocus calls setActive, which may call
        // setFocus again for a window in the same frame, and that second activation stops here.
        if (nt == s.active) return;
        old = s.active;
        // The new state is stored before any message is sent, so a handler that asks for the
        // active window gets the new one.
        s.active = nt;
        noteChange();
        h = nt;
        // A menu in menu mode ends when its window loses the activation.
        Window* om = find(s.openMenu);
        Window* omTop = om ? topLevelOf(om) : nullptr;
        // Only a menu whose top-level window is not the new active one is ended. One that sits in
        // a pull-down of its own is left alone by the last condition.
        if (om && omTop && omTop != t && !dropsFrom(omTop)) endMenu = s.openMenu;
        // a newly active window comes to the top
        if (t) bringToTop(t->h);
    }
    if (endMenu) endMenuMode(endMenu);
    // The window that loses the activation hears of it before the one that gains it. Each message
    // names the other window in its second parameter, or 0 if there is none.
    if (old) WinSendMsg(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(h));
    if (h) WinSendMsg(h, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(old));
    // A frame activated while the focus is elsewhere takes it back to the
    // window inside it that had it last.
    HWND back = 0;
    {
        // The handlers above ran without the lock and may have moved the focus, activated another
        // window or destroyed this one, so everything is looked up again.
        Lock lk(s.mutex);
        Window* t = find(h);
        Window* f = find(s.focus);
        // A focus in a pull-down counts as inside while h is active; otherwise opening a menu
        // would send the focus straight back to the control.
        bool inside = f && (isDescendant(f, h) || (dropsFrom(topLevelOf(f)) && s.active == h));
        if (t && s.active == h && !inside) {
            HWND to = settledOn(h);
            // If nothing usable is remembered, settledOn returns the frame itself and the focus
            // stays where it is.
            if (to != h) back = to;
        }
    }
    if (back) setFocus(back);
}

// A handle of 0 takes the focus away from every window and leaves the activation as it is. An
// unknown handle is ignored.
void setFocus(HWND h) {
    WindowSystem& s = windowSystem();
    HWND old;
    {
        Lock lk(s.mutex);
        if (h && !find(h)) return;
        // The redirect comes before the comparison, so giving the focus to a frame whose
        // remembered control already has it sends no messages.
        h = settledOn(h);
        if (s.focus == h) return;
        old = s.focus;
        // The focus is recorded before setActive runs below; its check then finds the focus inside
        // the frame and does not pull it back to an older control.
        s.focus = h;
        remember(h);
        noteChange();
    }
    // The order is loss of focus, activation, gain of focus. The first parameter names the other
    // window and the second tells whether the receiver gains the focus.
    if (old) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(h), MPFROMSHORT(FALSE));
    if (h) {
        setActive(h);
        WinSendMsg(h, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
    }
}

// Gives 0 for null, for windows that are not menus and for menus without a menuParent, so callers
// can use it as a test and as a step in a chain.
HWND dropsFrom(const Window* w) {
    const MenuState* m = w ? w->menu() : nullptr;
    return m ? m->menuParent : 0;
}

// A dialog unit is a quarter of the system font's average character width
// across, an eighth of its line height up.
LONG dluX(LONG v) { return v * zel::gfx::systemFont().metrics.lAveCharWidth / 4; }
// Multiplying first keeps the precision, and the division cuts off: with a line height of 13, ten
// units are 130 / 8 = 16, while dividing first would give 10.
LONG dluY(LONG v) { return v * zel::gfx::systemFont().metrics.lMaxBaselineExt / 8; }

bool askHelp(HWND h, SHORT mode, SHORT topic, SHORT subTopic) {
    // The hooks are copied so that they run without the lock and may themselves call window
    // functions or change the queue's list.
    std::vector<PFNHELPHOOK> hooks;
    HAB hab = 0;
    {
        Locked<> w(h);
        // Without a valid window the calling thread's own queue supplies the hooks. They are asked
        // in list order, and the first that returns true ends the search.
        Queue* q = w ? w->q : currentQueue();
        if (!q) return false;
        hooks = q->helpHooks;
        hab = q->hab;
    }
    for (auto fn : hooks)
        if (fn(hab, mode, topic, subTopic, nullptr)) return true;
    return false;
}

}  // namespace zel::win

using namespace zel::win;

namespace {

// h and every window below it, parents first (lock held).
void collectTree(HWND h, std::vector<HWND>& order) {
    Window* w = find(h);
    if (!w) return;
    // A parent comes before its children, and WinDestroyWindow sends WM_DESTROY in this order.
    order.push_back(h);
    for (HWND c : w->children) collectTree(c, order);
}

// The presentation space a window's paint or WinGetPS uses (lock held).
HPS newPs(HWND hwnd) {
    WindowSystem& s = windowSystem();
    HPS h = s.nextPs++;
    // The entry only links the handle to a window and does not keep that window alive, so users of
    // the map must look the window up with find().
    s.ps[h] = hwnd;
    return h;
}

}  // namespace

extern "C" {

BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData) {
    zel::threads::checkpoint();
    if (!pszClassName || !*pszClassName) return FALSE;
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    ClassInfo ci;
    ci.proc = pfnWndProc ? pfnWndProc : WinDefWindowProc;
    ci.style = flStyle;
    ci.cbWords = cbWindowData;
    auto it = s.classes.find(pszClassName);
    // A system class is recognised by a kind other than Generic and cannot be replaced. A
    // program's own class may be registered again and takes the new values.
    if (it != s.classes.end() && it->second.kind != Kind::Generic) return FALSE;  // system class
    s.classes[pszClassName] = ci;
    return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                              LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind,
                              ULONG id, PVOID pCtlData, PVOID) {
    zel::threads::checkpoint();
    if (!pszClass) return 0;
    // A null name becomes an empty text, because a std::string cannot be built from a null
    // pointer.
    return createWindow(hwndParent, pszClass, pszName ? pszName : "", flStyle, x, y, cx, cy,
                        hwndOwner, hwndInsertBehind, id, pCtlData);
}

// Works in stages: collect the windows, hide the top-level ones, send WM_DESTROY, then unlink and
// erase. Handles stay valid until the last stage, so window procedures can still query their
// windows while handling the messages.
BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    std::vector<HWND> order;
    {
        Locked<> w(hwnd);
        if (!w || w->kind == Kind::Desktop) return FALSE;
        if (w->q != currentQueue()) return FALSE;  // only the window's own thread
        // The tree comes first and owned windows are appended to it. Only top-level windows owned
        // by hwnd itself and belonging to the same queue are added; one owned by a child of hwnd
        // is not.
        collectTree(hwnd, order);
        // windows it owns go with it (pull-downs, dialogs it opened)
        for (auto& [h, o] : s.windows)
            if (!o->destroyed && o->owner == hwnd && o->parent == HWND_DESKTOP &&
                std::find(order.begin(), order.end(), h) == order.end() && o->q == w->q)
                collectTree(h, order);
    }
    // Hiding comes while the tree is whole, so WM_SHOW, the transcript line and the move of the
    // focus work as for any other hide.
    for (HWND h : order) {
        Locked<> w(h);
        if (w && w->parent == HWND_DESKTOP && (w->style & WS_VISIBLE)) {
            // setVisible calls window procedures, so the lock is given up first.
            w.unlock();
            setVisible(h, false);
        }
    }
    for (HWND h : order) callProc(h, WM_DESTROY, nullptr, nullptr);
    Lock lk(s.mutex);
    for (HWND h : order) {
        // A WM_DESTROY handler may have destroyed some of these windows itself; those are no
        // longer found and are skipped.
        Window* w = find(h);
        if (!w) continue;
        // A parent earlier in the list is already marked destroyed, so find() gives null and only
        // windows whose parent survives are taken out of a child list.
        removeChild(find(w->parent), h);
        // The mark goes with the erasure below because a shared pointer held elsewhere can outlive
        // the map entry; the mark shows its holder that the window is gone.
        w->destroyed = true;
        if (s.focus == h) s.focus = 0;
        if (s.active == h) s.active = 0;
        if (s.openMenu == h) s.openMenu = 0;
        if (s.capture == h) s.capture = 0;
    }
    for (HWND h : order) s.windows.erase(h);
    noteChange();
    return TRUE;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
    zel::threads::checkpoint();
    return exists(hwnd) ? TRUE : FALSE;
}

HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
    zel::threads::checkpoint();
    Locked<> p(hwndParent);
    if (!p) return 0;
    Window* best = nullptr;
    for (HWND c : p->children) {
        Window* w = find(c);
        // Only direct children are searched. When two share an id the one created first wins,
        // whatever the z-order: of serials 12 and 7 it is 7.
        if (w && w->id == id && (!best || w->serial < best->serial)) best = w;
    }
    return best ? best->h : 0;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w) return 0;
    switch (cmd) {
        case QW_OWNER: return w->owner;
        case QW_PARENT: return w->parent;
        case QW_TOP:
        case QW_BOTTOM:
            if (w->children.empty()) return 0;
            return cmd == QW_TOP ? w->children.front() : w->children.back();
        case QW_NEXT:
        case QW_PREV: {
            Window* p = find(w->parent);
            if (!p) return 0;
            auto it = std::find(p->children.begin(), p->children.end(), hwnd);
            if (it == p->children.end()) return 0;
            // Next means one step down in the z-order and previous one step up; at either end the
            // result is 0.
            if (cmd == QW_NEXT) return (it + 1 == p->children.end()) ? 0 : *(it + 1);
            return it == p->children.begin() ? 0 : *(it - 1);
        }
    }
    return 0;
}

BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    // A parent of 0 means the desktop. The lock taken for w also covers this lookup.
    Window* np = find(hwndNewParent ? hwndNewParent : HWND_DESKTOP);
    // isDescendant also matches the window itself, so a window cannot go below itself or its own
    // child. Such a loop would make the walks up the parents endless.
    if (!w || !np || w->kind == Kind::Desktop || isDescendant(np, hwnd)) return FALSE;
    removeChild(find(w->parent), hwnd);
    w->parent = np->h;
    // The window lands on top of its new siblings. Its x and y are kept and now count from the new
    // parent's corner.
    np->children.insert(np->children.begin(), hwnd);
    return TRUE;
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w) return FALSE;
    w->owner = hwndNewOwner == HWND_DESKTOP ? 0 : hwndNewOwner;
    return TRUE;
}

// Changes size, place and z-order in one locked step, then sends messages and handles showing,
// hiding and activation, each according to its flag in fl.
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                              ULONG fl) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    bool sized = false, moved = false;
    LONG ocx = 0, ocy = 0;
    {
        Locked<> w(hwnd);
        if (!w || w->kind == Kind::Desktop) return FALSE;
        // A size equal to the present one does not count as a change, so it brings neither a new
        // layout nor WM_SIZE. The position below is treated the same way.
        if ((fl & SWP_SIZE) && (cx != w->cx || cy != w->cy)) {
            ocx = w->cx;
            ocy = w->cy;
            w->cx = cx;
            w->cy = cy;
            sized = true;
        }
        if ((fl & SWP_MOVE) && (x != w->x || y != w->y)) {
            w->x = x;
            w->y = y;
            moved = true;
        }
        if (fl & SWP_ZORDER) {
            if (Window* p = find(w->parent)) {
                // The window is taken out before it is put back, otherwise it would be in the list
                // twice.
                removeChild(p, hwnd);
                insertBehind(p->children, hwnd, hwndInsertBehind);
                noteChange();
            }
        }
        if (sized || moved) {
            markInvalid(w.get());
            // The parent is marked as well, because the area the window left has to be drawn
            // again.
            if (Window* p = find(w->parent)) markInvalid(p);
        }
    }
    if (sized) {
        // The frame's parts are laid out before WM_SIZE, whose parameters are the old size and
        // then the new one.
        layoutFrame(hwnd);
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(ocx, ocy), MPFROM2SHORT(cx, cy));
    }
    if (moved) WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
    // Showing comes after sizing and moving, so the window appears in its final place. With both
    // flags set it ends up hidden.
    if (fl & SWP_SHOW) setVisible(hwnd, true);
    if (fl & SWP_HIDE) setVisible(hwnd, false);
    if (fl & SWP_ACTIVATE) {
        HWND focusTo = 0;
        {
            Locked<> w(hwnd);
            // This is decided before setActive, which may move the focus itself. A focus already
            // inside the window is left where it is.
            if (w && !(s.focus && isDescendant(find(s.focus), hwnd))) focusTo = hwnd;
        }
        setActive(hwnd);
        if (focusTo) setFocus(focusTo);
    }
    return TRUE;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    zel::threads::checkpoint();
    if (!pswp) return FALSE;
    Locked<> w(hwnd);
    if (!w) return FALSE;
    std::memset(pswp, 0, sizeof *pswp);
    pswp->x = w->x;
    pswp->y = w->y;
    // The root window's own cx and cy are not filled in, so the desktop's size comes from the
    // screen functions.
    pswp->cx = w->kind == Kind::Desktop ? screenWidth() : w->cx;
    pswp->cy = w->kind == Kind::Desktop ? screenHeight() : w->cy;
    pswp->hwnd = hwnd;
    pswp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    if (w->style & WS_MINIMIZED) pswp->fl |= SWP_MINIMIZE;
    if (w->style & WS_MAXIMIZED) pswp->fl |= SWP_MAXIMIZE;
    if (Window* p = find(w->parent)) {
        auto it = std::find(p->children.begin(), p->children.end(), hwnd);
        // Reports the sibling directly above: for C in {A, B, C} it is B, and for A it is
        // HWND_TOP. This is the form WinSetWindowPos takes for placing a window.
        pswp->hwndInsertBehind = (it == p->children.begin() || it == p->children.end()) ? HWND_TOP : *(it - 1);
    }
    return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
    zel::threads::checkpoint();
    if (!prcl) return FALSE;
    Locked<> w(hwnd);
    if (!w) return FALSE;
    // The rectangle is in the window's own coordinates, so its lower left corner is (0, 0)
    // wherever the window stands.
    prcl->xLeft = 0;
    prcl->yBottom = 0;
    prcl->xRight = w->kind == Kind::Desktop ? screenWidth() : w->cx;
    prcl->yTop = w->kind == Kind::Desktop ? screenHeight() : w->cy;
    return TRUE;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
    zel::threads::checkpoint();
    if (!exists(hwnd)) return FALSE;
    setVisible(hwnd, fShow != FALSE);
    return TRUE;
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    return w && visibleChain(w.get()) ? TRUE : FALSE;
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
    zel::threads::checkpoint();
    {
        Locked<> w(hwnd);
        if (!w || w->kind == Kind::Desktop) return FALSE;
        bool was = !(w->style & WS_DISABLED);
        // A window already in the wanted state counts as success but gets no WM_ENABLE.
        if (was == (fEnable != FALSE)) return TRUE;
        if (fEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        markInvalid(w.get());
        noteChange();
    }
    WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
    return TRUE;
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    // Only the window's own flag is read, so a control in a disabled dialog can still report
    // itself enabled.
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL APIENTRY WinSetFocus(HWND, HWND hwndNewFocus) {
    zel::threads::checkpoint();
    // The desktop stands for no focus at all, and setFocus expects 0 for that.
    if (hwndNewFocus == HWND_DESKTOP) hwndNewFocus = 0;
    if (hwndNewFocus && !exists(hwndNewFocus)) return FALSE;
    setFocus(hwndNewFocus);
    return TRUE;
}

HWND APIENTRY WinQueryFocus(HWND) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.focus;
}

BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) {
    zel::threads::checkpoint();
    setActive(hwnd);
    return TRUE;
}

HWND APIENTRY WinQueryActiveWindow(HWND) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.active;
}

// Texts travel as messages, so a window of another thread gets them on its
// own thread. A static control of the system's own class (not subclassed)
// that already shows the text is left alone: its window procedure would
// change nothing, and a worker thread that sets the same status line for
// every file would otherwise wait for the dialog's thread each time.
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
    zel::threads::checkpoint();
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT | WPM_CCHTEXT;
    // The cast only satisfies the structure's type. A null text is sent as an empty one, which
    // also makes the strlen below valid.
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = static_cast<ULONG>(std::strlen(wp.pszText));
    {
        Locked<> w(hwnd);
        if (!w) return FALSE;
        if (w->proc == &staticProc && w->text == wp.pszText) return TRUE;
    }
    // The send waits for the answer, so the structure on this stack and the caller's text remain
    // valid while the other side reads them.
    return WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), nullptr) ? TRUE : FALSE;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
    zel::threads::checkpoint();
    if (!pchBuffer || cchBufferMax <= 0) return 0;
    // The buffer is ended first, so a missing window or an unanswered message yields an empty text
    // and length 0.
    pchBuffer[0] = 0;
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    // On the way in the count is the size of the buffer; the result is measured from the text that
    // arrived.
    wp.cchText = static_cast<ULONG>(cchBufferMax);
    wp.pszText = pchBuffer;
    if (!exists(hwnd)) return 0;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), nullptr);
    return static_cast<LONG>(std::strlen(pchBuffer));
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
    zel::threads::checkpoint();
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    if (!exists(hwnd)) return 0;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), nullptr);
    // The structure starts zeroed, so a procedure that does not answer gives a length of 0.
    return static_cast<LONG>(wp.cchText);
}

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w) return 0;
    // Style and id live in fields of the window, so they are answered before the range check for
    // ordinary words.
    if (index == QWL_STYLE) return w->style;
    if (index == QWS_ID) return w->id;
    if (!wordInRange(*w, index)) return 0;
    // Words are kept by their exact index, not as a block of bytes, so a value is found only under
    // the index it was stored with. One not yet stored reads as 0.
    auto it = w->words.find(index);
    return it == w->words.end() ? 0 : static_cast<ULONG>(it->second);
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        // The whole style is replaced. Changing WS_VISIBLE this way bypasses setVisible: no
        // WM_SHOW, no transcript line and no move of the focus.
        w->style = ul;
        markInvalid(w.get());
        noteChange();
        return TRUE;
    }
    if (index == QWS_ID) {
        w->id = static_cast<USHORT>(ul);
        return TRUE;
    }
    if (!wordInRange(*w, index)) return FALSE;
    w->words[index] = ul;
    return TRUE;
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
    return static_cast<USHORT>(WinQueryWindowULong(hwnd, index));
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    // This stores a full word, so whatever was above the low 16 bits at that index becomes zero.
    return WinSetWindowULong(hwnd, index, us);
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w || index < 0) return nullptr;
    auto it = w->words.find(index);
    return it == w->words.end() ? nullptr : reinterpret_cast<PVOID>(it->second);
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w || !wordInRange(*w, index)) return FALSE;
    // The map keeps 64 bits for a word, so a pointer comes back whole from WinQueryWindowPtr;
    // WinQueryWindowULong cuts it to a ULONG.
    w->words[index] = reinterpret_cast<uint64_t>(p);
    return TRUE;
}

LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
    zel::threads::checkpoint();
    switch (iSysValue) {
        case SV_CXSCREEN: return screenWidth();
        case SV_CYSCREEN: return screenHeight();
        case SV_CXBORDER:
        case SV_CYBORDER: return THIN_BORDER;
        case SV_CXDLGFRAME:
        case SV_CYDLGFRAME: return DIALOG_BORDER;
        case SV_CXSIZEBORDER:
        case SV_CYSIZEBORDER: return SIZE_BORDER;
        case SV_CYTITLEBAR: return titleBarHeight();
        case SV_CYMENU: return menuBarHeight();
        case SV_CXVSCROLL:
        case SV_CYHSCROLL: return SCROLL_BAR_BREADTH;
    }
    return 0;
}

// The sound comes with the screen; the transcript always has the line.
BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
    zel::threads::checkpoint();
    const char* name = rgfType == WA_WARNING ? "WA_WARNING"
                       : rgfType == WA_NOTE  ? "WA_NOTE"
                       : rgfType == WA_ERROR ? "WA_ERROR"
                                             : nullptr;
    // An unknown type fails before anything happens, with neither a transcript line nor a sound.
    if (!name) return FALSE;
    zel::transcript::line(std::string("alarm ") + name);
    soundAlarm(rgfType);
    return TRUE;
}

HBITMAP APIENTRY WinGetSysBitmap(HWND, ULONG index) {
    zel::threads::checkpoint();
    if (index < SBMP_SYSMENU || index > SBMP_RESTOREBUTTON) return 0;
    // The handle is plain arithmetic with no object behind it: an accepted index of 3 gives
    // 0x7003.
    return SYSTEM_BITMAP_BASE + index;
}

HSWITCH APIENTRY WinAddSwitchEntry(const SWCNTRL* pswctl) {
    zel::threads::checkpoint();
    if (!pswctl) return 0;
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    HSWITCH h = s.nextSwitch++;
    // The list holds a copy, so the caller may reuse or free its structure right after the call.
    s.switchList[h] = *pswctl;
    return h;
}

BOOL APIENTRY WinRemoveSwitchEntry(HSWITCH hsw) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.switchList.erase(hsw) ? TRUE : FALSE;
}

HPS APIENTRY WinGetPS(HWND hwnd) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w) return 0;
    return newPs(hwnd);
}

BOOL APIENTRY WinReleasePS(HPS hps) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.ps.erase(hps) ? TRUE : FALSE;
}

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w) return 0;
    // The mark is cleared at the start, so an invalidation that arrives while the window is being
    // painted is kept for the next paint.
    w->invalid = false;
    w->drawing.clear();  // a paint draws the window anew
    if (prclPaint) {
        prclPaint->xLeft = 0;
        prclPaint->yBottom = 0;
        // The rectangle covers the whole window, not just the part that became invalid.
        prclPaint->xRight = w->cx;
        prclPaint->yTop = w->cy;
    }
    // A presentation space the program brings is used only if it is known here; otherwise a new
    // one is made.
    if (hps && windowSystem().ps.count(hps)) return hps;
    return newPs(hwnd);
}

BOOL APIENTRY WinEndPaint(HPS hps) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    return s.ps.erase(hps) ? TRUE : FALSE;
}

// The screen's painter draws the window tree itself; a fill tells it the
// colour of the window's background. The call checks its presentation space
// like any other.
BOOL APIENTRY WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    auto it = s.ps.find(hps);
    // An unknown or released space fails. A known one whose window has since gone still succeeds,
    // but there is nothing to colour.
    if (!prcl || it == s.ps.end()) return FALSE;
    // The screen fills a program's window with the colour its paint used.
    if (Window* w = find(it->second); w && w->fill != lColor) {
        w->fill = lColor;
        noteChange();
    }
    return TRUE;
}

BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL*, BOOL fIncludeChildren) {
    zel::threads::checkpoint();
    Locked<> w(hwnd ? hwnd : HWND_DESKTOP);
    if (!w) return FALSE;
    // The rectangle in the parameters is not used: the whole window is marked.
    markInvalid(w.get());
    if (fIncludeChildren) {
        std::vector<HWND> all;
        collectTree(w->h, all);
        for (HWND h : all)
            if (Window* c = find(h)) markInvalid(c);
    }
    // This wakes the window's thread if it is waiting on its queue, so it can notice the mark. The
    // root windows are set up without a queue, hence the test.
    if (w->q) w->q->cv.notify_all();
    return TRUE;
}

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
    zel::threads::checkpoint();
    {
        WindowSystem& s = windowSystem();
        Lock lk(s.mutex);
        if (!s.ps.count(hps)) return FALSE;
    }
    if (!pfmMetrics || lMetricsLength <= 0) return FALSE;
    const FONTMETRICS& fm = zel::gfx::systemFont().metrics;
    // At most the caller's length is copied, so a program with a shorter structure gets its
    // leading bytes and nothing is written past its end. The length was checked to be positive
    // before the cast.
    std::memcpy(pfmMetrics, &fm, std::min<size_t>(sizeof fm, static_cast<size_t>(lMetricsLength)));
    return TRUE;
}

}  // extern "C"

