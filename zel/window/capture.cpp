// Where the mouse goes. The window a button went down on gets the pointer
// until the button comes up again, wherever that is (a push button released
// outside itself is not pushed); a window that sets the capture
// (WinSetCapture) gets it until it lets go, button or no button, so a drag
// it follows ends where the button comes up even outside it.
#include "internal.h"

#include "control/threads.h"

namespace zel::win {

HWND mouseTarget(ULONG msg, LONG x, LONG y) {
    WindowSystem& s = windowSystem();
    if (!find(s.heldCapture)) s.heldCapture = 0;  // its window has gone
    HWND hit = s.heldCapture ? s.heldCapture : s.capture && find(s.capture) ? s.capture : windowFromPoint(x, y);
    if ((msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) && !s.heldCapture) s.capture = hit;
    // ends the button's hold even while a capture is set, which may be let
    // go before the next press
    if (msg == WM_BUTTON1UP) s.capture = 0;
    return hit;
}

}  // namespace zel::win

using namespace zel::win;

extern "C" {

BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    if (hwnd == HWND_DESKTOP) hwnd = 0;
    if (hwnd && !find(hwnd)) return FALSE;
    s.heldCapture = hwnd;
    return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    if (find(s.heldCapture)) return s.heldCapture;
    return find(s.capture) ? s.capture : 0;
}

}  // extern "C"
