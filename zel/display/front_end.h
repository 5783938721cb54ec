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

namespace zel::display {

// Loads the front end and starts its window (startSdl). When it cannot be
// loaded, says so on standard error, and the program goes on without a
// window, as it does without a usable host display.
void startFrontEnd();

}  // namespace zel::display

// The front end's entry, looked up by name in the loaded library.
extern "C" void zel_sdl_start();

#endif
