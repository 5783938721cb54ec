// A program's own drawing (zel/paint.h): each call appends to the list of
// the presentation space's window, which the screen replays over the
// window's background. The pen of a presentation space (colour, current
// position) lives here beside the window system's table of spaces and is
// dropped once its space has ended.
#include "internal.h"

#include "control/threads.h"

#include <zel/paint.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace zel::win {
namespace {

struct Pen {
    LONG color = CLR_BLACK;
    POINTL at{0, 0};
};

std::map<HPS, Pen>& pens() {
    static std::map<HPS, Pen> m;  // guarded by the window system's lock
    return m;
}

// The window of a presentation space (lock held); null when the space has
// ended or its window is gone.
Window* windowOf(HPS hps) {
    WindowSystem& s = windowSystem();
    auto it = s.ps.find(hps);
    return it == s.ps.end() ? nullptr : find(it->second);
}

// The pen of a live presentation space (lock held). Pens of ended spaces
// are dropped here, so the table holds no more than the spaces that drew.
Pen* penOf(HPS hps) {
    WindowSystem& s = windowSystem();
    if (!s.ps.count(hps)) return nullptr;
    auto& m = pens();
    auto found = m.find(hps);
    if (found != m.end()) return &found->second;
    for (auto it = m.begin(); it != m.end();) it = s.ps.count(it->first) ? std::next(it) : m.erase(it);
    return &m[hps];
}

void add(Window* w, observe::DrawOp op) {
    w->drawing.push_back(std::move(op));
    noteChange();
}

}  // namespace
}  // namespace zel::win

using namespace zel::win;

extern "C" {

LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrForeground,
                          LONG clrBackground, ULONG flCmd) {
    zel::threads::checkpoint();
    if (!lpchText || !prcl) return 0;
    Lock lk(windowSystem().mutex);
    Window* w = windowOf(hps);
    if (!w) return 0;
    size_t n = cchText < 0 ? std::strlen(lpchText) : static_cast<size_t>(cchText);
    std::string text(lpchText, n);
    size_t end = text.find_first_of("\r\n");  // one line
    if (end != std::string::npos) text.resize(end);
    if (flCmd & DT_ERASERECT) {
        observe::DrawOp fill;
        fill.kind = observe::DrawOp::Fill;
        fill.rc = *prcl;
        fill.color = clrBackground;
        add(w, std::move(fill));
    }
    observe::DrawOp op;
    op.kind = observe::DrawOp::Text;
    op.rc = *prcl;
    op.color = clrForeground;
    op.flags = flCmd;
    op.text = std::move(text);
    LONG drawn = static_cast<LONG>(op.text.size());
    add(w, std::move(op));
    return drawn;
}

HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
    zel::threads::checkpoint();
    Locked<> w(hwnd);
    if (!w || !w->q) return 0;
    return w->q->hab;
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
    zel::threads::checkpoint();
    Lock lk(windowSystem().mutex);
    Pen* p = penOf(hps);
    if (!p) return FALSE;
    p->color = lColor;
    return TRUE;
}

BOOL APIENTRY GpiMove(HPS hps, const POINTL* pptl) {
    zel::threads::checkpoint();
    Lock lk(windowSystem().mutex);
    Pen* p = penOf(hps);
    if (!p || !pptl) return FALSE;
    p->at = *pptl;
    return TRUE;
}

// Returns GPI_OK (1) on success, GPI_ERROR (0) otherwise.
LONG APIENTRY GpiLine(HPS hps, const POINTL* pptl) {
    zel::threads::checkpoint();
    Lock lk(windowSystem().mutex);
    Pen* p = penOf(hps);
    Window* w = windowOf(hps);
    if (!p || !w || !pptl) return 0;
    observe::DrawOp op;
    op.kind = observe::DrawOp::Line;
    op.from = p->at;
    op.to = *pptl;
    op.color = p->color;
    p->at = *pptl;
    add(w, std::move(op));
    return 1;
}

BOOL APIENTRY GpiDrawPixels(HPS hps, const RECTL* prcl, LONG cx, LONG cy, const ULONG* pargb) {
    zel::threads::checkpoint();
    constexpr LONG MAX_SIDE = 256;
    if (!prcl || !pargb || cx < 1 || cy < 1 || cx > MAX_SIDE || cy > MAX_SIDE) return FALSE;
    if (prcl->xRight <= prcl->xLeft || prcl->yTop <= prcl->yBottom) return FALSE;
    Lock lk(windowSystem().mutex);
    Window* w = windowOf(hps);
    if (!w) return FALSE;
    observe::DrawOp op;
    op.kind = observe::DrawOp::Pixels;
    op.rc = *prcl;
    op.cx = cx;
    op.cy = cy;
    op.pixels.assign(pargb, pargb + static_cast<size_t>(cx) * static_cast<size_t>(cy));
    add(w, std::move(op));
    return TRUE;
}

LONG APIENTRY GpiBox(HPS hps, LONG lControl, const POINTL* pptlCorner, LONG, LONG) {
    zel::threads::checkpoint();
    Lock lk(windowSystem().mutex);
    Pen* p = penOf(hps);
    Window* w = windowOf(hps);
    if (!p || !w || !pptlCorner) return 0;
    LONG x0 = std::min(p->at.x, pptlCorner->x), x1 = std::max(p->at.x, pptlCorner->x);
    LONG y0 = std::min(p->at.y, pptlCorner->y), y1 = std::max(p->at.y, pptlCorner->y);
    if (lControl & DRO_FILL) {
        observe::DrawOp fill;
        fill.kind = observe::DrawOp::Fill;
        fill.rc = {x0, y0, x1 + 1, y1 + 1};  // both corners inclusive
        fill.color = p->color;
        add(w, std::move(fill));
    }
    if (lControl & DRO_OUTLINE) {
        const POINTL corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 4; ++i) {
            observe::DrawOp edge;
            edge.kind = observe::DrawOp::Line;
            edge.from = corners[i];
            edge.to = corners[i + 1];
            edge.color = p->color;
            add(w, std::move(edge));
        }
    }
    return 1;
}

}  // extern "C"
