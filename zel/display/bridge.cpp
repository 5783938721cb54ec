// Until the window system offers these through inspect.h, they reach into
// its state the way its own modules do (lock held for each lookup).
#include "bridge.h"

#include "window/internal.h"

namespace zel::display {

const RESICON* findIcon(HMODULE hmod, ULONG id) {
    const RESOURCES* res = win::resourcesOf(hmod);
    if (!res || !res->icons) return nullptr;
    for (ULONG i = 0; i < res->cIcons; ++i)
        if (res->icons[i].id == id) return &res->icons[i];
    return nullptr;
}

void moveFrame(HWND frame, LONG x, LONG y) {
    using namespace win;
    Lock lk(S().m);
    Window* w = find(frame);
    if (!w || w->parent != HWND_DESKTOP || (w->x == x && w->y == y)) return;
    w->x = x;
    w->y = y;
    markInvalid(w);
    postLocked(frame, WM_MOVE, nullptr, nullptr);
}

void requestClose() {
    using namespace win;
    Lock lk(S().m);
    Window* best = nullptr;
    for (auto& [h, w] : S().windows)
        if (!w->destroyed && w->top == TopKind::Frame && w->parent == HWND_DESKTOP &&
            (!best || w->serial < best->serial))
            best = w.get();
    if (best) {
        postLocked(best->h, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE), true);
        return;
    }
    if (!S().queues.empty()) {
        Queue* q = S().queues.begin()->second;
        QMSG m{};
        m.msg = WM_QUIT;
        q->posted.push_back(m);
        q->cv.notify_all();
    }
}

}  // namespace zel::display
