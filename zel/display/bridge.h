// What the screen needs of the window system beyond its snapshot: icon
// pixels, a client's fill colour, moving a frame by its title bar, and the
// close request of the host window.
#ifndef ZEL_DISPLAY_BRIDGE_H
#define ZEL_DISPLAY_BRIDGE_H

#include "window/inspect.h"

#include <zel/gpi.h>

namespace zel::display {

// The icon resource id of module hmod; null when there is none.
const RESICON* findIcon(HMODULE hmod, ULONG id);

// The colour a program's window was last filled with (SYSCLR_WINDOW until
// the window system reports one).
template <class View>
LONG fillOf(const View& v) {
    if constexpr (requires { v.fill; })
        return v.fill;
    else
        return SYSCLR_WINDOW;
}

// Moves the top-level frame to x, y (screen coordinates of its bottom left
// corner), as a drag of its title bar does.
void moveFrame(HWND frame, LONG x, LONG y);

// Asks the program to close, as the system's shutdown of a program does:
// a close command to its main frame.
void requestClose();

}  // namespace zel::display

#endif
