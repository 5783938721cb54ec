// The real window's front end (sdl.h) is a library of its own, loaded only
// when a program is to show a real window: a headless run, and a program
// that never shows windows, never load SDL2 and what it pulls in (the host's
// display, input and audio libraries), which would otherwise be most of a
// program's start.
//
// The library is taken from the folder this one was loaded from, never
// from a search path, so that the front end is always the one built with
// the rest of the platform.
#ifndef ZEL_DISPLAY_FRONT_END_H
#define ZEL_DISPLAY_FRONT_END_H

#include <cstddef>
#include <string>

namespace zel::display {

// Loads the front end and opens its window (startSdl); returns once the
// window is open, or false with the reason when the library cannot be
// loaded or the host's display gives no window (a dead DISPLAY, a Wayland
// display without its runtime folder). What the program does without a
// window is the caller's choice (display.cpp).
bool startFrontEnd(std::string& error);

}  // namespace zel::display

// The front end's entry, looked up by name in the loaded library: opens the
// window, or puts why it cannot into error (size bytes, terminated).
extern "C" bool zel_sdl_start(char* error, size_t size);

#endif
