// The display of a ZEL program: the screen (always, for screenshots) and,
// when ZEL_DISPLAY is "sdl", a real window on the host showing it (sdl.h,
// a library of its own that front_end.h loads only then).
// ZEL_DISPLAY "headless" or unset: no window; the screen is painted only
// when something asks for it (a screenshot).
#ifndef ZEL_DISPLAY_DISPLAY_H
#define ZEL_DISPLAY_DISPLAY_H

namespace zel::display {

// The window system's start hook (set by start.cpp), which WinInitialize
// calls: installs the screenshot hook and, for ZEL_DISPLAY=sdl, starts the
// window (which installs the alarm's sound). Only the first call does
// anything.
void startIfWanted();

}  // namespace zel::display

#endif
