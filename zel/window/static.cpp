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
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace zel::win
