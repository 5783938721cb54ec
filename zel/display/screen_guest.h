// A program on another program's screen (screen_server.h): started with
// ZEL_SCREEN naming an inherited socket whose other end is its parent's, it
// runs its window system on a framebuffer of the machine's screen size, as
// a headless program does, and publishes what its top-level windows show
// after each change: the pixels that changed inside them, then the windows
// (rectangles bottom to top, titles). It takes its input from the socket
// into the same path a display feeds (window/observe.h), and answers the
// robot's requests once it has handled them and published the result.
//
// A send waits at most a second: a server that does not read in time loses
// that frame, and the next one carries every window whole. When the server
// goes (the desktop ended), nobody can see the program's windows any more:
// it ends with 126, unless a script of its own drives it.
#ifndef ZEL_DISPLAY_SCREEN_GUEST_H
#define ZEL_DISPLAY_SCREEN_GUEST_H

namespace zel::display {

// Joins the screen ZEL_SCREEN names when it is a socket from this process's
// parent, and starts publishing; false (and nothing started) otherwise.
bool joinOfferedScreen();

}  // namespace zel::display

#endif
