// The window system's answers to the libraries built over it (query.h).
#include "query.h"

#include "internal.h"

namespace zel::win::query {

const RESOURCES* registeredResources(HMODULE hmod) { return resourcesOf(hmod); }

HMQ threadQueue() {
    Queue* q = currentQueue();
    return q ? q->h : 0;
}

HWND settledFocus() {
    Lock lk(windowSystem().mutex);
    Window* w = find(windowSystem().focus);
    while (w && dropsFrom(w)) w = find(dropsFrom(w));
    if (const MenuState* m = w ? w->menu() : nullptr) return m->focusBefore ? m->focusBefore : w->owner;
    return w ? w->h : 0;
}

LONG dialogUnitsX(LONG v) { return dluX(v); }
LONG dialogUnitsY(LONG v) { return dluY(v); }

}  // namespace zel::win::query
