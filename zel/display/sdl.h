// The SDL front end: a real window on the host showing the screen, scaled
// to fit the host's display (ZEL_SCALE may fix the factor), with the
// diskette changer's strip beside it. Mouse clicks, double clicks and
// title-bar drags, and keys with the characters of the host's keyboard
// layout, enter the window system through its input path (the one the
// script robot uses). Closing the host window asks the program to close.
// WinAlarm sounds a short tone where the host has audio.
//
// The window runs on a thread of its own; without a usable host display
// startSdl says why, and the caller decides what the program does then
// (front_end.h).
#ifndef ZEL_DISPLAY_SDL_H
#define ZEL_DISPLAY_SDL_H

#include "graphics/canvas.h"

#include <cstdint>
#include <string>

namespace zel::display {

// Opens the window and starts serving it on a thread of its own; false
// (and why, in error) when the host's display cannot give it one.
bool startSdl(std::string* error = nullptr);

// For tests: waits until the window is up and has shown every change of
// the screen made so far, then copies what the window shows (at scale 1:
// the screen, then the strip). False when there is no window.
bool sdlWindowPixels(gfx::Canvas& out, int timeoutMs);
// The host window's SDL id (0 while there is none), for pushing events.
uint32_t sdlWindowId();

}  // namespace zel::display

#endif
