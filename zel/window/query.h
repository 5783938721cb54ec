// What the window system tells the system's own libraries built over it
// (the help manager) beyond the programming interface: the resources a
// program registered, the calling thread's queue, where the focus settles,
// and dialog units.
//
// A program never needs these; the help manager does because it is part of
// the system: it reads a program's help tables from the program's
// resources, sets its help hook on a queue it may release from another
// thread, and gives the focus back past a menu in menu mode. It sees nothing
// else of the window system's state.
#ifndef ZEL_WINDOW_QUERY_H
#define ZEL_WINDOW_QUERY_H

#include <zel/win.h>

#include <string>
#include <string_view>
#include <vector>

namespace zel::win::query {

// The resource tables registered for a module (WinRegisterResources); null
// when there are none.
const RESOURCES* registeredResources(HMODULE hmod);

// The calling thread's message queue; 0 when it has none.
HMQ threadQueue();

// Where the keyboard focus is as the user sees it: the focus window, or,
// while a menu has it (menu mode), the window that had it before menu mode
// began (the menu's owner when that is not known). 0 when nothing has the
// focus.
HWND settledFocus();

// Dialog units of the system font, in pixels.
LONG dialogUnitsX(LONG v);
LONG dialogUnitsY(LONG v);

// The text split into lines no wider than width pixels in the system font
// (at line feeds and between words), and the system font's line height.
std::vector<std::string> wrapText(std::string_view text, LONG width);
LONG textWidth(std::string_view text);
LONG lineHeight();

// The screen rectangles of the push buttons and the menu bar of a
// top-level window (its whole tree): what a window placed beside it should
// leave uncovered.
std::vector<RECTL> controlRects(HWND topLevel);

}  // namespace zel::win::query

#endif
