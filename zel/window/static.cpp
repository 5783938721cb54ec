// Static controls: texts, group boxes, rectangles and icons. The painter
// draws them from their style and text; the only state of their own is the
// icon an SS_ICON static shows.
#include "internal.h"
#include "observe.h"

#include <cstdlib>

namespace zel::win {

// An SS_ICON static's text names its icon: "#id", the id of an icon of the
// dialog's module.
MRESULT EXPENTRY staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        Locked<StaticState> st(hwnd);
        if (!st) return nullptr;
        const Window& w = st.window();
        if ((w.style & observe::STATIC_KIND_BITS) == SS_ICON && w.text.size() > 1 && w.text[0] == '#')
            st->iconId = static_cast<ULONG>(std::strtoul(w.text.c_str() + 1, nullptr, 10));
        return nullptr;
    }
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP || msg == WM_BUTTON1DBLCLK) {
        // A static takes no clicks: its parent gets them, at the same point
        // of the parent (a click on a line of text is a click on the text's
        // window).
        HWND parent = 0;
        LONG x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
        {
            Locked<> w(hwnd);
            if (!w || w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT) return nullptr;
            parent = w->parent;
            x += w->x;
            y += w->y;
        }
        return WinSendMsg(parent, msg, MPFROM2SHORT(x, y), mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace zel::win
