/*
 * Paints a list of window views onto a canvas. paint gets each view's clipped rectangle from
 * visibleRects, fills a Ctx with an index by window handle, and then draws in list order, so a
 * later view covers an earlier one. drawOne chooses the routine by window class; the routines look
 * up parents and owners through Ctx::find. They lay out with the full rectangle from canvasRect
 * and leave the cutting to the clip that paint sets. Parents must come before their children in
 * the list, because clipping and the hiding inside minimized frames use the parent's result.
 */
#include "painter.h"

#include "graphics/colors.h"
#include "graphics/font.h"
#include "graphics/text.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zel::display {

using gfx::Canvas;
using gfx::PointF;
using gfx::Rect;
using win::observe::Class;
using win::observe::MenuItemView;
using win::observe::Top;
using win::observe::WindowView;

namespace {

uint32_t C(LONG index) { return gfx::sysColor(index); }

// The classic raised edge of buttons and frames: an outer line (light on
// top-left, shadow on bottom-right), then an inner one (face, dark).
void raised(Canvas& c, const Rect& r) {
    c.bevel(r, C(SYSCLR_BUTTONLIGHT), C(SYSCLR_BUTTONSHADOW), 1);
    c.bevel(r.inset(1), C(SYSCLR_BUTTONMIDDLE), C(SYSCLR_BUTTONDARK), 1);
}

void sunken(Canvas& c, const Rect& r) {
    c.bevel(r, C(SYSCLR_BUTTONDARK), C(SYSCLR_BUTTONLIGHT), 1);
    c.bevel(r.inset(1), C(SYSCLR_BUTTONSHADOW), C(SYSCLR_BUTTONMIDDLE), 1);
}

// Greyed text: light relief below right, grey text above.
void etchedText(Canvas& c, int x, int y, std::string_view t, bool mnemonics) {
    // The relief goes first, so that the grey letters stay whole where the two copies overlap.
    gfx::drawText(c, x + 1, y + 1, t, C(SYSCLR_BUTTONLIGHT), mnemonics);
    gfx::drawText(c, x, y, t, C(SYSCLR_DISABLEDTEXT), mnemonics);
}

void text(Canvas& c, int x, int y, std::string_view t, uint32_t color, bool enabled, bool mnemonics) {
    if (enabled)
        gfx::drawText(c, x, y, t, color, mnemonics);
    else
        etchedText(c, x, y, t, mnemonics);
}

int centredY(const Rect& r) { return r.y0 + (r.height() - gfx::lineHeight()) / 2; }

void checkMark(Canvas& c, const Rect& box, uint32_t color) {
    double x = box.x0, y = box.y0, w = box.width(), h = box.height();
    c.line({x + w * 0.22, y + h * 0.50}, {x + w * 0.42, y + h * 0.72}, std::max(1.6, w / 7), color);
    c.line({x + w * 0.42, y + h * 0.72}, {x + w * 0.80, y + h * 0.26}, std::max(1.6, w / 7), color);
}

void downArrow(Canvas& c, const Rect& r, uint32_t color) {
    double cx = (r.x0 + r.x1) / 2.0, cy = (r.y0 + r.y1) / 2.0;
    double s = std::max(2.0, std::min(r.width(), r.height()) / 4.0);
    c.fillPolygon({{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2 + 0.5}}, color);
}

void rightArrow(Canvas& c, const Rect& r, uint32_t color) {
    double cx = (r.x0 + r.x1) / 2.0, cy = (r.y0 + r.y1) / 2.0;
    double s = std::max(2.0, std::min(r.width(), r.height()) / 4.0);
    c.fillPolygon({{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2 + 0.5, cy}}, color);
}

// --- icons ------------------------------------------------------------------

void bigLetter(Canvas& c, const Rect& r, std::string_view letter, uint32_t color, double size) {
    int px = std::max(8, static_cast<int>(r.height() * size));
    int w = gfx::textWidthSized(letter, px, true);
    gfx::drawTextSized(c, r.x0 + (r.width() - w) / 2, r.y0 + (r.height() - px * 6 / 5) / 2, letter, color, px, true);
}

// The message box icons, drawn to fit r.
void systemIcon(Canvas& c, const Rect& r, ULONG which) {
    double s = std::min(r.width(), r.height());
    // The round icons are stacked discs: a shadow one pixel down and right, the rim, then a disc
    // 1.2 smaller that leaves the rim showing. For a 32-pixel square rad is 15.5 and the inside
    // 14.3.
    double cx = r.x0 + r.width() / 2.0, cy = r.y0 + r.height() / 2.0, rad = s / 2 - 0.5;
    switch (which) {
        case MB_ICONQUESTION:
            c.fillCircle(cx + 1, cy + 1, rad, C(SYSCLR_BUTTONDARK));
            c.fillCircle(cx, cy, rad, 0x000000);
            c.fillCircle(cx, cy, rad - 1.2, 0xFFFFFF);
            bigLetter(c, r, "?", 0x0000C0, 0.75);
            break;
        case MB_ICONEXCLAMATION: {
            std::vector<PointF> tri{{cx, r.y0 + 0.5}, {r.x1 - 0.5, r.y1 - 1.5}, {r.x0 + 0.5, r.y1 - 1.5}};
            c.fillPolygon(tri, 0x000000);
            std::vector<PointF> in{{cx, r.y0 + 3.0}, {r.x1 - 2.6, r.y1 - 2.7}, {r.x0 + 2.6, r.y1 - 2.7}};
            c.fillPolygon(in, 0xFFE000);
            Rect lower{r.x0, r.y0 + static_cast<int>(s * 0.2), r.x1, r.y1};
            bigLetter(c, lower, "!", 0x000000, 0.7);
            break;
        }
        case MB_ICONHAND:
            c.fillCircle(cx + 1, cy + 1, rad, C(SYSCLR_BUTTONDARK));
            c.fillCircle(cx, cy, rad, 0x800000);
            c.fillCircle(cx, cy, rad - 1.2, 0xE00000);
            c.line({cx - s * 0.2, cy - s * 0.2}, {cx + s * 0.2, cy + s * 0.2}, s / 8, 0xFFFFFF);
            c.line({cx + s * 0.2, cy - s * 0.2}, {cx - s * 0.2, cy + s * 0.2}, s / 8, 0xFFFFFF);
            break;
        default:  // MB_ICONASTERISK: information
            c.fillCircle(cx + 1, cy + 1, rad, C(SYSCLR_BUTTONDARK));
            c.fillCircle(cx, cy, rad, 0x000080);
            c.fillCircle(cx, cy, rad - 1.2, 0x2050E0);
            bigLetter(c, r, "i", 0xFFFFFF, 0.75);
            break;
    }
}

// A program's icon, or a plain window picture when it has none.
void programIcon(Canvas& c, const Rect& r, HMODULE hmod, ULONG id) {
    // This bit must be tested before the resource lookup: with it set, id holds a message box icon
    // number and names no resource of hmod.
    if (id & win::observe::SYSTEM_ICON) {
        systemIcon(c, r, id & win::observe::MESSAGE_BOX_ICON_BITS);
        return;
    }
    if (const RESICON* ic = win::observe::findIcon(hmod, id); ic && ic->pixels && ic->cx && ic->cy) {
        c.image(r, ic->pixels, ic->cx, ic->cy);
        return;
    }
    Rect k = r.inset(std::max(1, r.width() / 8));
    c.fill(k, 0xFFFFFF);
    c.outline(k, 0x000000);
    c.fill({k.x0 + 1, k.y0 + 1, k.x1 - 1, k.y0 + 1 + std::max(2, k.height() / 5)}, C(SYSCLR_ACTIVETITLE));
}

// --- the pieces ---------------------------------------------------------------

struct Ctx {
    // What the drawing routines share during one paint call. It holds references to the caller's
    // canvas and views and to paint's own rects, so it must not outlive that call.
    Canvas& c;
    const Views& views;
    const std::vector<Rect>& rects;
    // Window handle to position in views; paint fills it before the first drawing, since a view
    // may look up another one placed anywhere in the list.
    std::unordered_map<HWND, size_t> index;
    int height;

    const WindowView* find(HWND h) const {
        auto it = index.find(h);
        return it == index.end() ? nullptr : &views[it->second];
    }
    // The whole rectangle, not the clipped one: centred texts and patterns would shift if they
    // were laid out in just the visible part.
    Rect rectOf(const WindowView& v) const { return canvasRect(v.rc, height); }
    // What a control stands on: its parent's colour.
    uint32_t background(const WindowView& v) const {
        const WindowView* p = find(v.parent);
        if (!p || p->cls == Class::Desktop) return C(SYSCLR_BACKGROUND);
        if (p->cls == Class::Frame) return C(SYSCLR_DIALOGBACKGROUND);
        if (p->cls == Class::Generic) return C(p->fill);
        return C(SYSCLR_DIALOGBACKGROUND);
    }
    bool frameActive(const WindowView& v) const {
        const WindowView* f = find(v.parent);
        return f && f->active;
    }
};

// The widest border wins when several bits are set, so the order of the tests matters: a frame
// with both the sizing and the plain border gets 4. A bit counts from either the style or
// frameFlags. drawFrame also picks the border's look by this number.
int borderWidth(const WindowView& f) {
    if ((f.style & FS_SIZEBORDER) || (f.frameFlags & FCF_SIZEBORDER)) return 4;
    if ((f.style & FS_DLGBORDER) || (f.frameFlags & FCF_DLGBORDER)) return 3;
    if ((f.style & FS_BORDER) || (f.frameFlags & FCF_BORDER)) return 1;
    return 0;
}

// A minimized frame: the program's icon on the desktop with the title
// under it, highlighted while the frame is active.
void drawIcon(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    c.fill(r, C(SYSCLR_BACKGROUND));
    int s = 32;
    int ix = r.x0 + (r.width() - s) / 2;
    programIcon(c, {ix, r.y0 + 2, ix + s, r.y0 + 2 + s}, v.hmod, v.iconId);
    std::string t = v.text;
    int w = gfx::textWidth(t);
    // Drops a character from the end until the text with dots fits, and adds the dots only at that
    // point. If each character were 8 wide and the limit 60, a title of ten (80) would shrink to
    // four plus three dots (56). If not even the dots fit, t ends empty.
    while (!t.empty() && w > r.width() - 4) {
        t.pop_back();
        w = gfx::textWidth(t + "...");
        if (w <= r.width() - 4) t += "...";
    }
    w = gfx::textWidth(t);
    Rect label{r.x0 + (r.width() - w) / 2 - 2, r.y0 + s + 4, r.x0 + (r.width() + w) / 2 + 2, r.y1};
    c.fill(label, C(v.active ? SYSCLR_ACTIVETITLE : SYSCLR_BACKGROUND));
    gfx::drawText(c, label.x0 + 2, label.y0, t, C(v.active ? SYSCLR_ACTIVETITLETEXT : SYSCLR_WINDOW));
}

void drawFrame(Ctx& x, const WindowView& v) {
    if (v.style & WS_MINIMIZED) {
        drawIcon(x, v);
        return;
    }
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    // Just the ground and the border are painted here; the title bar, menu and client are views of
    // their own that follow in the list and cover the inside.
    c.fill(r, C(SYSCLR_DIALOGBACKGROUND));
    int b = borderWidth(v);
    if (b == 1) {
        c.outline(r, C(SYSCLR_WINDOWFRAME));
    } else if (b == 3) {
        // The dialog border: a dark edge all round, raised inside it, so
        // that it shows on every side whatever lies behind the frame.
        c.outline(r, C(SYSCLR_WINDOWFRAME));
        raised(c, r.inset(1));
    } else if (b > 1) {
        raised(c, r);
        if (b == 4) {
            // The sizing border: the corners are set off where a drag sizes
            // in two directions at once.
            int k = std::min({gfx::lineHeight() + 6 + b, r.width() / 3, r.height() / 3});
            // k is capped at a third of the frame, so that the notches of two opposite corners
            // cannot meet. With a line height of 14 and border 4 it is 24; a tall frame 60 wide
            // gets 20, with notches starting at columns 20 and 39. Each is a dark line beside a
            // light one, drawn across the border only.
            uint32_t d = C(SYSCLR_BUTTONDARK), l = C(SYSCLR_BUTTONLIGHT);
            for (int y : {r.y0 + k, r.y1 - k - 1}) {
                c.hline(r.x0, r.x0 + b, y, d);
                c.hline(r.x0, r.x0 + b, y + 1, l);
                c.hline(r.x1 - b, r.x1, y, d);
                c.hline(r.x1 - b, r.x1, y + 1, l);
            }
            for (int xx : {r.x0 + k, r.x1 - k - 1}) {
                c.vline(xx, r.y0, r.y0 + b, d);
                c.vline(xx + 1, r.y0, r.y0 + b, l);
                c.vline(xx, r.y1 - b, r.y1, d);
                c.vline(xx + 1, r.y1 - b, r.y1, l);
            }
        }
    }
}

void drawTitle(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    bool on = x.frameActive(v);
    c.fill(r, C(on ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE));
    // the title stands centred, cut at the bar's ends
    std::string t = v.text;
    int w = gfx::textWidth(t);
    while (!t.empty() && w > r.width() - 8) {
        t.pop_back();
        w = gfx::textWidth(t + "...");
        if (w <= r.width() - 8) t += "...";
    }
    int tx = r.x0 + std::max(4, (r.width() - gfx::textWidth(t)) / 2);
    gfx::drawText(c, tx, centredY(r), t, C(on ? SYSCLR_ACTIVETITLETEXT : SYSCLR_INACTIVETITLETEXT));
}

void drawTitleButton(Canvas& c, const Rect& r, bool down) {
    c.fill(r, C(SYSCLR_BUTTONMIDDLE));
    if (down)
        c.bevel(r, C(SYSCLR_BUTTONSHADOW), C(SYSCLR_BUTTONLIGHT), 1);
    else
        raised(c, r);
}

void drawSysMenu(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    drawTitleButton(c, r, v.menuMode);
    const WindowView* f = x.find(v.parent);
    Rect in = r.inset(3);
    if (f && (f->frameFlags & FCF_ICON) && f->iconId) {
        programIcon(c, in, f->hmod, f->iconId);
        return;
    }
    // the system menu's bar
    int w = std::max(6, r.width() / 2), h = std::max(2, r.height() / 8);
    int bx = r.x0 + (r.width() - w) / 2, by = r.y0 + (r.height() - h) / 2;
    c.fill({bx + 1, by + 1, bx + w + 1, by + h + 1}, C(SYSCLR_BUTTONDARK));
    c.fill({bx, by, bx + w, by + h}, C(SYSCLR_BUTTONLIGHT));
    c.outline({bx - 1, by - 1, bx + w + 1, by + h + 1}, C(SYSCLR_BUTTONSHADOW));
}

void drawMinMax(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    const WindowView* f = x.find(v.parent);
    c.fill(r, C(x.frameActive(v) ? SYSCLR_ACTIVETITLE : SYSCLR_INACTIVETITLE));
    // The control is split in two halves even when it has one button, so a single button keeps its
    // place and the other half shows the title colour painted above. An odd width gives the spare
    // pixel to the right half: 41 splits into 20 and 21.
    int half = r.width() / 2;
    Rect minR{r.x0, r.y0, r.x0 + half, r.y1}, maxR{r.x0 + half, r.y0, r.x1, r.y1};
    uint32_t ink = C(SYSCLR_BUTTONSHADOW);
    if (v.style & FCF_MINBUTTON) {
        drawTitleButton(c, minR, false);
        Rect k = minR.inset(std::max(3, minR.height() / 4));
        c.fill({k.x0, k.y1 - 2, k.x1, k.y1}, ink);
    }
    if (v.style & FCF_MAXBUTTON) {
        drawTitleButton(c, maxR, false);
        Rect k = maxR.inset(std::max(3, maxR.height() / 4));
        if (f && (f->style & WS_MAXIMIZED)) {
            // restore: two overlapping windows
            int d = std::max(2, k.width() / 4);
            Rect back{k.x0 + d, k.y0, k.x1, k.y1 - d}, front{k.x0, k.y0 + d, k.x1 - d, k.y1};
            c.outline(back, ink);
            c.hline(back.x0, back.x1, back.y0 + 1, ink);
            // Filling front before its outline hides the part of back behind it; without this the
            // two outlines would cross.
            c.fill(front, C(SYSCLR_BUTTONMIDDLE));
            c.outline(front, ink);
            c.hline(front.x0, front.x1, front.y0 + 1, ink);
        } else {
            c.outline(k, ink);
            c.hline(k.x0, k.x1, k.y0 + 1, ink);
        }
    }
}

// menu.y0 + h is the menu's bottom edge, and the item's heights are taken off it: in a menu 60
// high starting at row 100, an item from 40 to 58 above the bottom runs from row 102 to 120.
Rect itemRect(const Rect& menu, const MenuItemView& it) {
    // item rectangles are in the menu's own coordinates, origin bottom left
    int h = menu.height();
    return {menu.x0 + static_cast<int>(it.rc.xLeft), menu.y0 + h - static_cast<int>(it.rc.yTop),
            menu.x0 + static_cast<int>(it.rc.xRight), menu.y0 + h - static_cast<int>(it.rc.yBottom)};
}

void drawMenuBar(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    c.fill(r, C(SYSCLR_MENU));
    c.hline(r.x0, r.x1, r.y1 - 1, C(SYSCLR_BUTTONDARK));
    for (const MenuItemView& it : v.menuItems) {
        Rect ir = itemRect(r, it);
        if (it.style & MIS_SEPARATOR) continue;
        bool on = it.selected && v.menuMode;
        bool enabled = v.enabled && !(it.attr & MIA_DISABLED);
        if (on) c.fill({ir.x0, ir.y0 + 1, ir.x1, ir.y1 - 2}, C(SYSCLR_MENUHILITEBGND));
        std::string label = it.text.substr(0, it.text.find('\t'));
        text(c, ir.x0 + 8, centredY(ir) - 1, label, C(on ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT), enabled || on, true);
        // A disabled item under the highlight was just drawn plain, without the light relief that
        // etchedText would add; this pass puts the grey over the same letters.
        if (on && !enabled) gfx::drawText(c, ir.x0 + 8, centredY(ir) - 1, label, C(SYSCLR_DISABLEDTEXT), true);
    }
}

void drawPullDown(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    c.fill(r, C(SYSCLR_MENU));
    raised(c, r);
    const int lh = gfx::lineHeight();
    for (const MenuItemView& it : v.menuItems) {
        Rect ir = itemRect(r, it);
        if (it.style & MIS_SEPARATOR) {
            int y = (ir.y0 + ir.y1) / 2 - 1;
            c.hline(ir.x0 + 2, ir.x1 - 2, y, C(SYSCLR_BUTTONDARK));
            c.hline(ir.x0 + 2, ir.x1 - 2, y + 1, C(SYSCLR_BUTTONLIGHT));
            continue;
        }
        bool on = it.selected;
        bool enabled = v.enabled && !(it.attr & MIA_DISABLED);
        uint32_t ink = C(on ? SYSCLR_MENUHILITE : SYSCLR_MENUTEXT);
        if (on) c.fill(ir, C(SYSCLR_MENUHILITEBGND));
        int ty = ir.y0 + (ir.height() - lh) / 2;
        size_t tab = it.text.find('\t');
        std::string label = it.text.substr(0, tab);
        // The part after the tab is set against the right edge. The test for npos is needed: npos
        // + 1 wraps to 0, and substr would return the whole text a second time.
        std::string accel = tab == std::string::npos ? "" : it.text.substr(tab + 1);
        if (it.attr & MIA_CHECKED) checkMark(c, {ir.x0 + 2, ir.y0 + 1, ir.x0 + 2 + ir.height() - 2, ir.y1 - 1}, ink);
        // Label and accelerator share the same three looks: the item's ink, flat grey when
        // disabled under the highlight, and etched when disabled elsewhere. A disabled menu greys
        // all its items.
        auto put = [&](int px, std::string_view t, bool mn) {
            if (enabled)
                gfx::drawText(c, px, ty, t, ink, mn);
            else if (on)
                gfx::drawText(c, px, ty, t, C(SYSCLR_DISABLEDTEXT), mn);
            else
                etchedText(c, px, ty, t, mn);
        };
        put(ir.x0 + 16, label, true);
        if (!accel.empty()) put(ir.x1 - 8 - gfx::textWidth(accel), accel, false);
        if (it.hasSubmenu) rightArrow(c, {ir.x1 - ir.height(), ir.y0, ir.x1, ir.y1}, ink);
    }
}

void focusAround(Canvas& c, const Rect& r) { c.dotted(r, C(SYSCLR_WINDOWTEXT)); }

void drawPushButton(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    bool down = v.pressed || v.hilite;
    c.fill(r, C(SYSCLR_BUTTONMIDDLE));
    Rect k = r;
    if (v.isDefault) {
        c.outline(k, C(SYSCLR_BUTTONDEFAULT));
        k = k.inset(1);
    }
    if (down) {
        c.outline(k, C(SYSCLR_BUTTONDARK));
    } else {
        raised(c, k);
    }
    int tw = gfx::mnemonicTextWidth(v.text);
    int tx = r.x0 + (r.width() - tw) / 2 + (down ? 1 : 0);
    int ty = centredY(r) + (down ? 1 : 0);
    text(c, tx, ty, v.text, C(SYSCLR_WINDOWTEXT), v.enabled, true);
    // The focus: around the text with a pixel of room, over the bevel
    // where the text leaves no room inside it, so that it crosses no glyph.
    if (v.focus)
        focusAround(c, gfx::intersect({tx - 2, ty - 1, tx + tw + 2, ty + gfx::lineHeight() + 1}, r.inset(1)));
}

void drawCheckBox(Ctx& x, const WindowView& v, bool radio) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    int s = std::min(13, r.height());
    Rect box{r.x0, r.y0 + (r.height() - s) / 2, r.x0 + s, r.y0 + (r.height() - s) / 2 + s};
    bool down = v.pressed || v.hilite;
    uint32_t inside = (!v.enabled || down) ? C(SYSCLR_BUTTONMIDDLE) : C(SYSCLR_ENTRYFIELD);
    uint32_t ink = v.enabled ? C(SYSCLR_WINDOWTEXT) : C(SYSCLR_DISABLEDTEXT);
    if (radio) {
        double cx = box.x0 + s / 2.0, cy = box.y0 + s / 2.0;
        // The round sunken edge comes from overlap: the dark disc is half a pixel smaller and
        // moved up and left by as much, so the light one shows at the lower right. With s = 13 the
        // radii are 6.5, 6, then 5 for the inside and 2.6 for the dot.
        c.fillCircle(cx, cy, s / 2.0, C(SYSCLR_BUTTONLIGHT));
        c.fillCircle(cx - 0.5, cy - 0.5, s / 2.0 - 0.5, C(SYSCLR_BUTTONDARK));
        c.fillCircle(cx, cy, s / 2.0 - 1.5, inside);
        if (v.checked) c.fillCircle(cx, cy, s / 5.0, ink);
    } else {
        c.fill(box, inside);
        sunken(c, box);
        if (v.checked) checkMark(c, box.inset(1), ink);
    }
    int tx = box.x1 + 5;
    int ty = centredY(r);
    text(c, tx, ty, v.text, C(SYSCLR_WINDOWTEXT), v.enabled, true);
    if (v.focus) {
        int tw = gfx::mnemonicTextWidth(v.text);
        // two pixels of room on either side of the text
        focusAround(c, {tx - 3, ty - 1, std::min(tx + tw + 3, r.x1), std::min(ty + gfx::lineHeight() + 1, r.y1)});
    }
}

void drawStatic(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    ULONG kind = v.style & win::observe::STATIC_KIND_BITS;
    switch (kind) {
        case SS_ICON: {
            int s = std::min({32, r.width(), r.height()});
            programIcon(c, {r.x0, r.y0, r.x0 + s, r.y0 + s}, x.find(v.parent) ? x.find(v.parent)->hmod : 0, v.iconId);
            return;
        }
        case SS_FGNDRECT: c.fill(r, C(SYSCLR_WINDOWTEXT)); return;
        case SS_BKGNDRECT: c.fill(r, x.background(v)); return;
        case SS_HALFTONERECT:
            // Every second pixel, shifted by one on odd rows, makes a checkerboard; the pixels
            // between keep what was painted before. Rows are counted from the window's top, so the
            // pattern moves with the window.
            for (int y = r.y0; y < r.y1; ++y)
                for (int xx = r.x0 + ((y - r.y0) & 1); xx < r.x1; xx += 2) c.pixel(xx, y, C(SYSCLR_BUTTONDARK));
            return;
        case SS_GROUPBOX: {
            int lh = gfx::lineHeight();
            // The border starts half a line down, so that it runs through the middle of the title;
            // the fill under the title opens a gap in it, two pixels wider than the text on either
            // side. The dark and light outlines, one pixel apart, form a groove.
            Rect g{r.x0, r.y0 + lh / 2, r.x1, r.y1};
            c.outline({g.x0, g.y0, g.x1 - 1, g.y1 - 1}, C(SYSCLR_BUTTONDARK));
            c.outline({g.x0 + 1, g.y0 + 1, g.x1, g.y1}, C(SYSCLR_BUTTONLIGHT));
            if (!v.text.empty()) {
                int tw = gfx::mnemonicTextWidth(v.text);
                c.fill({r.x0 + 6, r.y0, r.x0 + 10 + tw, r.y0 + lh}, x.background(v));
                text(c, r.x0 + 8, r.y0, v.text, C(SYSCLR_WINDOWTEXT), v.enabled, true);
            }
            return;
        }
        default: break;
    }
    // SS_TEXT: laid out by the DT_* bits, word-wrapped with DT_WORDBREAK.
    bool mn = (v.style & DT_MNEMONIC) != 0;
    std::vector<std::string> lines;
    if (v.style & DT_WORDBREAK)
        lines = gfx::wrapText(v.text, r.width());
    else
        lines.push_back(v.text.substr(0, v.text.find('\n')));
    int lh = gfx::lineHeight();
    // The block is placed as a whole, and DT_VCENTER wins over DT_BOTTOM. Three lines of 14 in a
    // height of 60 start 9 rows down when centred and 18 at the bottom.
    int total = lh * static_cast<int>(lines.size());
    int y = r.y0;
    if (v.style & DT_VCENTER) y = r.y0 + (r.height() - total) / 2;
    else if (v.style & DT_BOTTOM) y = r.y1 - total;
    for (const std::string& l : lines) {
        // Measured the way it will be drawn, with or without mnemonics, or centred and
        // right-aligned lines would be off.
        int w = mn ? gfx::mnemonicTextWidth(l) : gfx::textWidth(l);
        int lx = r.x0;
        if (v.style & DT_CENTER) lx = r.x0 + (r.width() - w) / 2;
        else if (v.style & DT_RIGHT) lx = r.x1 - w;
        text(c, lx, y, l, C(SYSCLR_WINDOWTEXT), v.enabled, mn);
        y += lh;
    }
}

void drawCombo(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    c.fill(r, v.enabled ? C(SYSCLR_ENTRYFIELD) : C(SYSCLR_BUTTONMIDDLE));
    sunken(c, r);
    Rect in = r.inset(2);
    // The arrow button gives way (down to 11 pixels) to a selection field as
    // wide as its text and a margin.
    std::string shown = v.selection >= 0 && v.selection < static_cast<LONG>(v.items.size()) ? v.items[v.selection] : v.text;
    // With 80 pixels inside and 18 in height, a text of 50 leaves 20 and the button gets its cap
    // of 16; a text of 55 leaves 15; a text of 60 leaves 10 and the button stays at 11.
    int bw = std::clamp(in.width() - 2 - gfx::textWidth(shown) - 8, 11, std::min(in.height(), 16));
    Rect btn{in.x1 - bw, in.y0, in.x1, in.y1};
    c.fill(btn, C(SYSCLR_BUTTONMIDDLE));
    if (v.dropped)
        c.outline(btn, C(SYSCLR_BUTTONDARK));
    else
        raised(c, btn);
    downArrow(c, btn, v.enabled ? C(SYSCLR_WINDOWTEXT) : C(SYSCLR_DISABLEDTEXT));
    Rect field{in.x0 + 1, in.y0 + 1, btn.x0 - 1, in.y1 - 1};
    std::string t = v.selection >= 0 && v.selection < static_cast<LONG>(v.items.size()) ? v.items[v.selection] : v.text;
    uint32_t ink = v.enabled ? C(SYSCLR_WINDOWTEXT) : C(SYSCLR_DISABLEDTEXT);
    if (v.focus && !v.dropped) {
        c.fill(field, C(SYSCLR_MENUHILITEBGND));
        ink = C(SYSCLR_MENUHILITE);
    }
    // The clip is narrowed for the text alone, so that a long one ends before the arrow button.
    // Intersecting with the clip in force keeps paint's limits, and it must be put back for what
    // is drawn next.
    gfx::Rect keep = c.clip();
    c.setClip(gfx::intersect(keep, field));
    gfx::drawText(c, field.x0 + 3, centredY(field), t, ink);
    c.setClip(keep);
    if (v.focus && !v.dropped) focusAround(c, field);
}

void drawList(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect r = x.rectOf(v);
    c.fill(r, C(SYSCLR_ENTRYFIELD));
    c.outline(r, C(SYSCLR_WINDOWFRAME));
    // the entries are those of the drop-down list that owns it
    const WindowView* combo = x.find(v.owner);
    const auto& items = combo ? combo->items : v.items;
    LONG sel = combo ? combo->selection : v.selection;
    int rh = gfx::lineHeight() + 2;
    int y = r.y0 + 1;
    // Rows start at the first entry; those past the bottom are still drawn and cut by the clip. A
    // negative selection matches no row. With a line height of 14, row 2 starts 33 pixels down.
    for (size_t i = 0; i < items.size(); ++i, y += rh) {
        bool on = static_cast<LONG>(i) == sel;
        Rect row{r.x0 + 1, y, r.x1 - 1, y + rh};
        if (on) c.fill(row, C(SYSCLR_MENUHILITEBGND));
        gfx::drawText(c, row.x0 + 3, y + 1, items[i], C(on ? SYSCLR_MENUHILITE : SYSCLR_WINDOWTEXT));
    }
}

// What a program's paint drew over its window's background (zel/paint.h),
// in the window's coordinates: origin bottom left.
void drawProgramDrawing(Ctx& x, const WindowView& v) {
    Canvas& c = x.c;
    Rect w = x.rectOf(v);
    auto toCanvas = [&](const RECTL& r) {
        return Rect{w.x0 + static_cast<int>(r.xLeft), w.y1 - static_cast<int>(r.yTop),
                    w.x0 + static_cast<int>(r.xRight), w.y1 - static_cast<int>(r.yBottom)};
    };
    for (const win::observe::DrawOp& op : v.drawing) {
        switch (op.kind) {
            case win::observe::DrawOp::Fill: c.fill(toCanvas(op.rc), C(op.color)); break;
            case win::observe::DrawOp::Pixels:
                c.image(toCanvas(op.rc), op.pixels.data(), static_cast<int>(op.cx), static_cast<int>(op.cy));
                break;
            case win::observe::DrawOp::Line:
                // The half pixel puts the line through pixel centres. A point with y = 0 lies in
                // the window's lowest row, w.y1 - 1, whose centre is w.y1 - 0.5.
                c.line({w.x0 + op.from.x + 0.5, w.y1 - op.from.y - 0.5}, {w.x0 + op.to.x + 0.5, w.y1 - op.to.y - 0.5},
                       1.0, C(op.color));
                break;
            case win::observe::DrawOp::Text: {
                Rect r = toCanvas(op.rc);
                int tw = gfx::textWidth(op.text);
                int th = gfx::lineHeight();
                int tx = r.x0;
                if (op.flags & DT_CENTER) tx = r.x0 + (r.width() - tw) / 2;
                else if (op.flags & DT_RIGHT) tx = r.x1 - tw;
                int ty = r.y0;
                if (op.flags & DT_VCENTER) ty = r.y0 + (r.height() - th) / 2;
                else if (op.flags & DT_BOTTOM) ty = r.y1 - th;
                gfx::drawText(c, tx, ty, op.text, C(op.color));
                break;
            }
        }
    }
}

void drawOne(Ctx& x, const WindowView& v) {
    switch (v.cls) {
        case Class::Desktop: x.c.fill(x.rectOf(v), C(SYSCLR_BACKGROUND)); return;
        case Class::Generic:
            x.c.fill(x.rectOf(v), C(v.fill));
            drawProgramDrawing(x, v);
            return;
        case Class::Frame: drawFrame(x, v); return;
        case Class::TitleBar: drawTitle(x, v); return;
        case Class::MinMax: drawMinMax(x, v); return;
        case Class::Menu:
            // One class covers three looks: the style bit marks the system menu button and is
            // tested first, a menu with no parent or the desktop as parent is a pull-down, and the
            // rest are bars.
            if (v.style & MS_TITLEBUTTON) drawSysMenu(x, v);
            else if (!v.parent || v.parent == HWND_DESKTOP) drawPullDown(x, v);
            else drawMenuBar(x, v);
            return;
        case Class::Button: {
            ULONG p = v.style & BS_PRIMARYSTYLES;
            if (p == BS_CHECKBOX || p == BS_AUTOCHECKBOX) drawCheckBox(x, v, false);
            else if (p == BS_RADIOBUTTON || p == BS_AUTORADIOBUTTON) drawCheckBox(x, v, true);
            else drawPushButton(x, v);
            return;
        }
        case Class::Static: drawStatic(x, v); return;
        case Class::Combo: drawCombo(x, v); return;
        case Class::List: drawList(x, v); return;
    }
}

}  // namespace

// Takes the rows from the screen's top: at a height of 480, a window from yBottom 40 to yTop 100
// runs from row 380 to 440. Nothing is clipped, so the result may lie outside the canvas.
gfx::Rect canvasRect(const RECTL& rc, int screenHeight) {
    return {static_cast<int>(rc.xLeft), screenHeight - static_cast<int>(rc.yTop), static_cast<int>(rc.xRight),
            screenHeight - static_cast<int>(rc.yBottom)};
}

// Works in one pass: a parent's clipped rectangle must be in byHwnd before its children are
// reached. As that rectangle was itself cut by its own parent, one intersection per view applies
// the whole chain: a parent from 100 to 300 cuts a child from 250 to 400 down to 250 to 300.
// Overlap between siblings is not removed; the drawing order settles it.
std::vector<gfx::Rect> visibleRects(const Views& views, int width, int height) {
    std::vector<Rect> out(views.size());
    std::unordered_map<HWND, Rect> byHwnd;
    // Each view found inside adds its own handle, so deeper levels need no more than a look at
    // their direct parent.
    std::unordered_set<HWND> inIcon;  // minimized frames and everything in them
    for (size_t i = 0; i < views.size(); ++i) {
        const WindowView& v = views[i];
        if (v.cls == Class::Desktop) {
            out[i] = {0, 0, width, height};
        } else if (v.visible && !inIcon.count(v.parent)) {
            Rect r = gfx::intersect(canvasRect(v.rc, height), {0, 0, width, height});
            auto p = byHwnd.find(v.parent);
            if (p != byHwnd.end() && v.parent != HWND_DESKTOP) r = gfx::intersect(r, p->second);
            out[i] = r;
        }
        // A minimized frame shows its icon and none of its windows (the
        // parents come before their children).
        if ((v.cls == Class::Frame && (v.style & WS_MINIMIZED)) || inIcon.count(v.parent)) inIcon.insert(v.hwnd);
        // Recorded for hidden views too: their empty rectangle makes their children come out
        // empty.
        byHwnd[v.hwnd] = out[i];
    }
    return out;
}

void paint(gfx::Canvas& c, const Views& views, const gfx::Rect& area) {
    int height = c.height();
    std::vector<Rect> rects = visibleRects(views, c.width(), height);
    Ctx x{c, views, rects, {}, height};
    for (size_t i = 0; i < views.size(); ++i) x.index[views[i].hwnd] = i;
    for (size_t i = 0; i < views.size(); ++i) {
        // A view that touches area still runs its whole drawing routine; the clip alone limits
        // what reaches the canvas. Views wholly outside it are skipped.
        Rect k = gfx::intersect(rects[i], area);
        if (k.empty()) continue;
        // Set afresh for each view, or one window would be cut by the limits of the window drawn
        // before it.
        c.setClip(k);
        drawOne(x, views[i]);
    }
    c.resetClip();
}

}  // namespace zel::display
