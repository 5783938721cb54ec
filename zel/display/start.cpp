// The display plugs itself into the window system: WinInitialize starts
// whatever screen the start hook names (window/observe.h), and the window
// system links without the display. This file is linked into every program
// that links the display (as an object file, see CMakeLists.txt), so that
// its one static initializer always runs before main.
#include "display.h"
#include "window/observe.h"

namespace {

[[maybe_unused]] const bool started = (zel::win::observe::setStartHook(&zel::display::startIfWanted), true);

}  // namespace
