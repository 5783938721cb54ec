// The painter: draws a snapshot of the window tree in the system's look
// onto a canvas of the screen's size. Frames with their borders, title
// bars, system menu button and minimize/maximize buttons; menu bars and
// pull-downs; push buttons, check boxes and radio buttons; static texts,
// group boxes, rectangles and icons; drop-down lists and their lists; the
// clients of programs; the desktop behind them all.
#ifndef ZEL_DISPLAY_PAINTER_H
#define ZEL_DISPLAY_PAINTER_H

#include "graphics/canvas.h"
#include "window/observe.h"

#include <vector>

namespace zel::display {

using Views = std::vector<win::observe::WindowView>;

// A window's rectangle on the canvas (rows from the top) for a screen of
// the given height.
gfx::Rect canvasRect(const RECTL& rc, int screenHeight);

// The part of the canvas each visible window covers, clipped by its
// parents; the desktop's entry is the whole screen. Hidden windows get an
// empty rectangle. Indexed like views.
std::vector<gfx::Rect> visibleRects(const Views& views, int width, int height);

// Paints everything of views that falls inside area (the clip).
void paint(gfx::Canvas& c, const Views& views, const gfx::Rect& area);

}  // namespace zel::display

#endif
