// The window system's answers to the libraries built over it (query.h).
#include "query.h"

#include "internal.h"

#include "graphics/font.h"
#include "graphics/text.h"

namespace zel::win::query {

// Answers the libraries above the window system from its live state, and passes text measuring on
// to the graphics library. settledFocus and controlRects hold the mutex for their whole walk and
// return handles or rectangles, never Window pointers.
const RESOURCES* registeredResources(HMODULE hmod) { return resourcesOf(hmod); }

HMQ threadQueue() {
    Queue* q = currentQueue();
    return q ? q->h : 0;
}

HWND settledFocus() {
    Lock lk(windowSystem().mutex);
    // Only the top menu's record is asked for the earlier focus, so a focused pull-down first
    // climbs through the menus it drops from.
    Window* w = find(windowSystem().focus);
    while (w && dropsFrom(w)) w = find(dropsFrom(w));
    if (const MenuState* m = w ? w->menu() : nullptr) return m->focusBefore ? m->focusBefore : w->owner;
    return w ? w->h : 0;
}

LONG dialogUnitsX(LONG v) { return dluX(v); }
LONG dialogUnitsY(LONG v) { return dluY(v); }

std::vector<std::string> wrapText(std::string_view text, LONG width) {
    return zel::gfx::wrapText(text, static_cast<int>(width));
}
LONG textWidth(std::string_view text) { return zel::gfx::textWidth(text); }
LONG lineHeight() { return zel::gfx::lineHeight(); }

namespace {
void collectButtons(Window* w, std::vector<RECTL>& out) {
    for (HWND c : w->children) {
        Window* cw = find(c);
        // A hidden child is skipped with everything below it.
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        bool pushButton = cw->kind == Kind::Button && (cw->style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
        // FID_MENU picks out the menu bar from other menu windows.
        if (pushButton || (cw->kind == Kind::Menu && cw->id == FID_MENU)) {
            LONG x, y;
            screenOrigin(cw, x, y);
            out.push_back(RECTL{x, y, x + cw->cx, y + cw->cy});
        }
        collectButtons(cw, out);
    }
}
}  // namespace

std::vector<RECTL> controlRects(HWND topLevel) {
    Lock lk(windowSystem().mutex);
    std::vector<RECTL> out;
    // An unknown handle gives an empty list.
    if (Window* w = find(topLevel)) collectButtons(w, out);
    return out;
}

}  // namespace zel::win::query
