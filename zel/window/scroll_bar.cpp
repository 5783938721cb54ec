// Scroll bars (WC_SCROLLBAR): an arrow button at each end, the track
// between them and the thumb in the track, which stands for the position in
// the range and is as long as its share of the whole (SBM_SETTHUMBSIZE).
// The bar never moves its thumb by itself: it tells its owner what the user
// asks for (WM_VSCROLL, WM_HSCROLL) and shows the position the owner sets.
//
// A press on an arrow asks for a line, on the track beside the thumb for a
// page towards the pointer; held, it asks again, after a first pause, as
// long as the pointer stays on the part pressed (so a page press stops once
// the thumb has come up to the pointer). The thumb is dragged with the mouse
// captured: the drag ends where the button comes up, on the bar or not.
//
// The bar draws itself into its window's drawing list (the operations of
// paint.h) from the same layout its presses are measured against, in the
// look of the other controls: raised arrow buttons and thumb on a halftone
// track, the part held down pressed in; with an empty range (or disabled)
// greyed arrows and no thumb.
#include "internal.h"

#include "graphics/colors.h"

#include <zel/paint.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace zel::win {
namespace {

using Part = ScrollBarState::Part;
using observe::DrawOp;

constexpr ULONG REPEAT_TIMER = 1;
// A held press repeats after a pause long enough for a single click, then
// quickly.
constexpr ULONG FIRST_REPEAT_MS = 400;
constexpr ULONG REPEAT_MS = 50;
// The shortest thumb that can still be taken with the pointer.
constexpr LONG MIN_THUMB = 8;

bool vertical(const Window& w) { return (w.style & SBS_VERT) != 0; }
bool emptyRange(const ScrollBarState& b) { return b.last <= b.first; }
SHORT clampPos(const ScrollBarState& b, LONG pos) {
    return emptyRange(b) ? b.first : static_cast<SHORT>(std::clamp<LONG>(pos, b.first, b.last));
}

// The parts of a bar along its length, measured from its top end (a
// vertical bar) or its left end, where the range begins.
struct Layout {
    LONG length = 0, breadth = 0;
    LONG arrow = 0;  // the length of each arrow button
    LONG trackStart = 0, trackEnd = 0;
    bool thumb = false;
    LONG thumbStart = 0, thumbLength = 0;
    // How far the thumb can move.
    LONG travel() const { return std::max<LONG>(trackEnd - trackStart - thumbLength, 0); }
};

// Lock held: the bar's enabled state is its parents' too.
Layout layoutOf(const Window& w, const ScrollBarState& b) {
    Layout l;
    bool v = vertical(w);
    l.length = std::max<LONG>(v ? w.cy : w.cx, 0);
    l.breadth = std::max<LONG>(v ? w.cx : w.cy, 0);
    l.arrow = std::min(l.breadth, l.length / 2);
    l.trackStart = l.arrow;
    l.trackEnd = l.length - l.arrow;
    LONG track = l.trackEnd - l.trackStart;
    if (emptyRange(b) || !enabledChain(&w) || track <= 0) return l;
    LONG len = b.visible && b.total ? static_cast<LONG>(int64_t{track} * b.visible / b.total) : l.breadth;
    l.thumb = true;
    l.thumbLength = std::clamp(len, std::min(MIN_THUMB, track), track);
    if (b.pressed == Part::Thumb) {
        l.thumbStart = b.dragStart;
    } else {
        int64_t span = LONG(b.last) - b.first, at = LONG(b.pos) - b.first;
        l.thumbStart = l.trackStart + static_cast<LONG>((l.travel() * at + span / 2) / span);
    }
    return l;
}

Part partAt(const Layout& l, LONG u) {
    if (u < 0 || u >= l.length) return Part::None;
    if (u < l.trackStart) return Part::LineDec;
    if (u >= l.trackEnd) return Part::LineInc;
    if (!l.thumb) return Part::None;
    if (u < l.thumbStart) return Part::PageDec;
    if (u >= l.thumbStart + l.thumbLength) return Part::PageInc;
    return Part::Thumb;
}

// The position a thumb starting at `start` stands for.
SHORT posAt(const Layout& l, const ScrollBarState& b, LONG start) {
    LONG travel = l.travel();
    if (travel <= 0) return b.first;
    int64_t span = LONG(b.last) - b.first;
    return clampPos(b, b.first + static_cast<LONG>(((start - l.trackStart) * span + travel / 2) / travel));
}

// A point of the window (mouse message coordinates) along the bar.
LONG along(const Window& w, MPARAM mp1) {
    LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    return vertical(w) ? w.cy - 1 - y : x;
}

USHORT commandOf(Part p) {
    switch (p) {
        case Part::LineDec: return SB_LINEUP;
        case Part::LineInc: return SB_LINEDOWN;
        case Part::PageDec: return SB_PAGEUP;
        case Part::PageInc: return SB_PAGEDOWN;
        default: return 0;
    }
}

// --- drawing ------------------------------------------------------------------
// Rectangles in the window's coordinates (origin bottom left, right and top
// exclusive), as the drawing list holds them.

using Ops = std::vector<DrawOp>;

// The stretch [u0, u1) of the bar along its length, across its breadth.
RECTL span(const Window& w, LONG u0, LONG u1) {
    return vertical(w) ? RECTL{0, w.cy - u1, w.cx, w.cy - u0} : RECTL{u0, 0, u1, w.cy};
}

RECTL inset(const RECTL& r, LONG d) { return {r.xLeft + d, r.yBottom + d, r.xRight - d, r.yTop - d}; }

void fill(Ops& ops, const RECTL& r, LONG color) {
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
    DrawOp op;
    op.kind = DrawOp::Fill;
    op.rc = r;
    op.color = color;
    ops.push_back(std::move(op));
}

// One ring of a 3-D edge: light on the top and left, dark on the bottom and
// right (which take the corners).
void bevel(Ops& ops, const RECTL& r, LONG light, LONG dark) {
    if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) return;
    fill(ops, {r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop}, light);
    fill(ops, {r.xLeft, r.yBottom + 1, r.xLeft + 1, r.yTop}, light);
    fill(ops, {r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, dark);
    fill(ops, {r.xRight - 1, r.yBottom, r.xRight, r.yTop}, dark);
}

// The raised face of buttons: as the screen draws push buttons.
void raised(Ops& ops, const RECTL& r) {
    fill(ops, r, SYSCLR_BUTTONMIDDLE);
    bevel(ops, r, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONSHADOW);
    bevel(ops, inset(r, 1), SYSCLR_BUTTONMIDDLE, SYSCLR_BUTTONDARK);
}

enum class Direction { Up, Down, Left, Right };

// A solid triangle pointing its way, one row of pixels at a time, centred in
// r and moved by dx, dy.
void arrowGlyph(Ops& ops, const RECTL& r, Direction d, LONG color, LONG dx, LONG dy) {
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    LONG n = std::max<LONG>(2, std::min(w, h) / 4);  // rows from the tip to the base
    LONG cx = r.xLeft + (w - 1) / 2 + dx, cy = r.yBottom + h / 2 + dy;
    for (LONG k = 0; k < n; ++k) {
        switch (d) {
            case Direction::Up: fill(ops, {cx - k, cy + n / 2 - k, cx + k + 1, cy + n / 2 - k + 1}, color); break;
            case Direction::Down:
                fill(ops, {cx - k, cy - n / 2 + k, cx + k + 1, cy - n / 2 + k + 1}, color);
                break;
            case Direction::Left:
                fill(ops, {cx - n / 2 + k, cy - k, cx - n / 2 + k + 1, cy + k + 1}, color);
                break;
            case Direction::Right:
                fill(ops, {cx + n / 2 - k, cy - k, cx + n / 2 - k + 1, cy + k + 1}, color);
                break;
        }
    }
}

void arrowButton(Ops& ops, const RECTL& r, Direction d, bool down, bool enabled) {
    if (down) {
        // pressed in: flat, outlined, the glyph a pixel down and right
        fill(ops, r, SYSCLR_BUTTONMIDDLE);
        bevel(ops, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK);
    } else {
        raised(ops, r);
    }
    if (enabled) {
        arrowGlyph(ops, r, d, SYSCLR_WINDOWTEXT, down ? 1 : 0, down ? -1 : 0);
    } else {
        // greyed as the screen greys text: a light relief below right
        arrowGlyph(ops, r, d, SYSCLR_BUTTONLIGHT, 1, -1);
        arrowGlyph(ops, r, d, SYSCLR_DISABLEDTEXT, 0, 0);
    }
}

// The track's halftone of light and face pixels, in the bar's own phase.
void track(Ops& ops, const RECTL& r) {
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    if (w <= 0 || h <= 0) return;
    uint32_t light = 0xFF000000u | gfx::sysColor(SYSCLR_BUTTONLIGHT);
    uint32_t face = 0xFF000000u | gfx::sysColor(SYSCLR_BUTTONMIDDLE);
    DrawOp op;
    op.kind = DrawOp::Pixels;
    op.rc = r;
    op.cx = w;
    op.cy = h;
    op.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (LONG y = 0; y < h; ++y)  // rows from the top
        for (LONG x = 0; x < w; ++x)
            op.pixels[static_cast<size_t>(y * w + x)] = ((x + r.xLeft + y + r.yTop) & 1) ? light : face;
    ops.push_back(std::move(op));
}

Ops draw(const Window& w, const ScrollBarState& b) {
    Ops ops;
    Layout l = layoutOf(w, b);
    if (l.length <= 0 || l.breadth <= 0) return ops;
    bool enabled = !emptyRange(b) && enabledChain(&w);
    bool v = vertical(w);
    track(ops, span(w, l.trackStart, l.trackEnd));
    bool held = b.onPressed;
    if (held && b.pressed == Part::PageDec) fill(ops, span(w, l.trackStart, l.thumbStart), SYSCLR_BUTTONDARK);
    if (held && b.pressed == Part::PageInc)
        fill(ops, span(w, l.thumbStart + l.thumbLength, l.trackEnd), SYSCLR_BUTTONDARK);
    arrowButton(ops, span(w, 0, l.arrow), v ? Direction::Up : Direction::Left, held && b.pressed == Part::LineDec,
                enabled);
    arrowButton(ops, span(w, l.length - l.arrow, l.length), v ? Direction::Down : Direction::Right,
                held && b.pressed == Part::LineInc, enabled);
    if (l.thumb) raised(ops, span(w, l.thumbStart, l.thumbStart + l.thumbLength));
    return ops;
}

// --- messages -------------------------------------------------------------------

// Tells the owner (lock not held); pos: the position the command is about,
// without it the bar's own.
void notify(HWND hwnd, USHORT cmd, std::optional<SHORT> pos = std::nullopt) {
    HWND owner;
    USHORT id;
    ULONG msg;
    {
        Locked<ScrollBarState> b(hwnd);
        if (!b) return;
        owner = b.window().owner;
        id = b.window().id;
        msg = vertical(b.window()) ? WM_VSCROLL : WM_HSCROLL;
        if (!pos) pos = b->pos;
    }
    if (owner) WinSendMsg(owner, msg, MPFROMSHORT(id), MPFROM2SHORT(*pos, cmd));
}

MRESULT onCreate(HWND hwnd, MPARAM mp1) {
    Locked<ScrollBarState> b(hwnd);
    if (!b) return nullptr;
    b.window().fill = SYSCLR_BUTTONMIDDLE;
    if (const auto* d = static_cast<const SBCDATA*>(PVOIDFROMMP(mp1)); d && d->cb >= sizeof(SBCDATA)) {
        b->first = d->posFirst;
        b->last = d->posLast;
        b->pos = clampPos(*b, d->posThumb);
        b->visible = static_cast<USHORT>(std::max<SHORT>(d->cVisible, 0));
        b->total = static_cast<USHORT>(std::max<SHORT>(d->cTotal, 0));
    }
    return nullptr;
}

MRESULT onPaint(HWND hwnd) {
    Locked<ScrollBarState> b(hwnd);
    if (!b) return nullptr;
    Window& w = b.window();
    w.invalid = false;
    w.drawing = draw(w, *b);
    noteChange();
    return nullptr;
}

MRESULT onButtonDown(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);  // activates the bar's frame
    Part part;
    {
        Locked<ScrollBarState> b(hwnd);
        if (!b || b->pressed != Part::None) return MRFROMSHORT(TRUE);
        Window& w = b.window();
        if (emptyRange(*b) || !enabledChain(&w)) return MRFROMSHORT(TRUE);
        Layout l = layoutOf(w, *b);
        LONG u = along(w, mp1);
        part = partAt(l, u);
        if (part == Part::None) return MRFROMSHORT(TRUE);
        b->pressed = part;
        b->onPressed = true;
        b->pointer = u;
        b->repeating = false;
        if (part == Part::Thumb) {
            b->grab = u - l.thumbStart;
            b->dragStart = l.thumbStart;
            b->trackPos = b->pos;
        }
        markInvalid(&w);
    }
    WinSetCapture(HWND_DESKTOP, hwnd);
    if (part != Part::Thumb) {
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, REPEAT_TIMER, FIRST_REPEAT_MS);
        notify(hwnd, commandOf(part));
    }
    return MRFROMSHORT(TRUE);
}

MRESULT onMouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    std::optional<SHORT> tracked;
    {
        Locked<ScrollBarState> b(hwnd);
        if (!b) return nullptr;
        if (b->pressed == Part::None) {
            b.unlock();
            return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
        }
        Window& w = b.window();
        LONG u = along(w, mp1);
        b->pointer = u;
        Layout l = layoutOf(w, *b);
        if (b->pressed == Part::Thumb) {
            LONG start = std::clamp(u - b->grab, l.trackStart, l.trackStart + l.travel());
            if (start != b->dragStart) {
                b->dragStart = start;
                markInvalid(&w);
            }
            SHORT p = posAt(l, *b, start);
            if (p != b->trackPos) tracked = b->trackPos = p;
        } else if (bool on = partAt(l, u) == b->pressed; on != b->onPressed) {
            b->onPressed = on;
            markInvalid(&w);
        }
    }
    if (tracked) notify(hwnd, SB_SLIDERTRACK, tracked);
    return MRFROMSHORT(TRUE);
}

MRESULT onButtonUp(HWND hwnd) {
    Part part;
    SHORT released;
    {
        Locked<ScrollBarState> b(hwnd);
        if (!b || b->pressed == Part::None) return MRFROMSHORT(TRUE);
        part = b->pressed;
        released = b->trackPos;
        b->pressed = Part::None;
        b->onPressed = false;
        markInvalid(&b.window());
        WindowSystem& s = windowSystem();
        if (s.heldCapture == hwnd) s.heldCapture = 0;
    }
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, REPEAT_TIMER);
    if (part == Part::Thumb) notify(hwnd, SB_SLIDERPOSITION, released);
    notify(hwnd, SB_ENDSCROLL);
    return MRFROMSHORT(TRUE);
}

// The held press repeats while the pointer is on the part pressed.
MRESULT onTimer(HWND hwnd, MPARAM mp1) {
    if (LONGFROMMP(mp1) != REPEAT_TIMER) return nullptr;
    USHORT cmd = 0;
    bool speedUp = false;
    {
        Locked<ScrollBarState> b(hwnd);
        if (!b || b->pressed == Part::None || b->pressed == Part::Thumb)
            return nullptr;  // a tick from before the release
        Window& w = b.window();
        bool on = partAt(layoutOf(w, *b), b->pointer) == b->pressed;
        if (on != b->onPressed) {
            b->onPressed = on;
            markInvalid(&w);
        }
        if (on) cmd = commandOf(b->pressed);
        speedUp = !b->repeating;
        b->repeating = true;
    }
    if (speedUp) WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, REPEAT_TIMER, REPEAT_MS);
    if (cmd) notify(hwnd, cmd);
    return nullptr;
}

MRESULT onSetScrollBar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    Locked<ScrollBarState> b(hwnd);
    if (!b) return nullptr;
    b->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
    b->last = static_cast<SHORT>(SHORT2FROMMP(mp2));
    b->pos = clampPos(*b, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    markInvalid(&b.window());
    return MRFROMSHORT(TRUE);
}

MRESULT onSetPos(HWND hwnd, MPARAM mp1) {
    Locked<ScrollBarState> b(hwnd);
    if (!b) return nullptr;
    SHORT pos = clampPos(*b, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    if (pos != b->pos) {
        b->pos = pos;
        markInvalid(&b.window());
    }
    return MRFROMSHORT(TRUE);
}

MRESULT onSetThumbSize(HWND hwnd, MPARAM mp1) {
    Locked<ScrollBarState> b(hwnd);
    if (!b) return nullptr;
    b->visible = SHORT1FROMMP(mp1);
    b->total = SHORT2FROMMP(mp1);
    markInvalid(&b.window());
    return MRFROMSHORT(TRUE);
}

}  // namespace

MRESULT EXPENTRY scrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE: return onCreate(hwnd, mp1);
        case WM_PAINT: return onPaint(hwnd);
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK: return onButtonDown(hwnd, mp1, mp2);
        case WM_MOUSEMOVE: return onMouseMove(hwnd, mp1, mp2);
        case WM_BUTTON1UP: return onButtonUp(hwnd);
        case WM_TIMER: return onTimer(hwnd, mp1);
        case WM_DESTROY: WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, REPEAT_TIMER); return nullptr;
        case SBM_SETSCROLLBAR: return onSetScrollBar(hwnd, mp1, mp2);
        case SBM_SETPOS: return onSetPos(hwnd, mp1);
        case SBM_QUERYPOS: {
            Locked<ScrollBarState> b(hwnd);
            return b ? MRFROMSHORT(b->pos) : nullptr;
        }
        case SBM_QUERYRANGE: {
            Locked<ScrollBarState> b(hwnd);
            return b ? MRFROM2SHORT(b->first, b->last) : nullptr;
        }
        case SBM_SETTHUMBSIZE: return onSetThumbSize(hwnd, mp1);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace zel::win
