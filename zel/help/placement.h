// Where the help window goes: beside the window that asked for help where
// the screen has room for it (right, then left, then above, then below),
// otherwise at the place on the screen that covers the least of that
// window's buttons and menu bar, and of those the least of the window; when
// every such place covers a button, smaller, in the largest free band of the
// screen beside the buttons.
#ifndef ZEL_HELP_PLACEMENT_H
#define ZEL_HELP_PLACEMENT_H

#include <zel/win.h>

#include <vector>

namespace zel::help {

// screen, asker and buttons in screen coordinates (xRight, yTop exclusive);
// an empty asker (no window asked) puts the window low and to the right.
// Returns the window's rectangle: cx by cy, or smaller when every place of
// that size would cover a button.
RECTL placeBeside(const RECTL& screen, const RECTL& asker, const std::vector<RECTL>& buttons, LONG cx, LONG cy);

}  // namespace zel::help

#endif
