// Where the help window goes: beside the window that asked for help where
// the screen has room for it (right, then left, then above, then below),
// otherwise at the place on the screen that covers the least of that
// window's buttons and menu bar, and of those the least of the window.
#ifndef ZEL_HELP_PLACEMENT_H
#define ZEL_HELP_PLACEMENT_H

#include <zel/win.h>

#include <vector>

namespace zel::help {

// screen, asker and buttons in screen coordinates (xRight, yTop exclusive);
// an empty asker (no window asked) puts the window low and to the right.
// Returns the bottom left corner for a window of cx by cy.
POINTL placeBeside(const RECTL& screen, const RECTL& asker, const std::vector<RECTL>& buttons, LONG cx, LONG cy);

}  // namespace zel::help

#endif
