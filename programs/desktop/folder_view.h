// The desktop and its folders on the screen: one frame window per folder
// that shows the folder's objects as icons with their titles, in the order
// they were created, left to right and top to bottom.
//
// The windows' ids are what a script names them by: the desktop is frame 1,
// and the folders opened from it are frames 2, 3, ... in the order they
// were first opened (a folder opened again comes to the front under its
// id). The icon of the n-th object of a folder is the control n of its
// window (`dblclick frame 1 1` opens the desktop's first object).
//
// Each window reads its folder from the store again every second and shows
// what has changed: new objects, objects gone, a new title; a folder whose
// object is gone closes.
#ifndef ZEL_PROGRAMS_DESKTOP_FOLDER_VIEW_H
#define ZEL_PROGRAMS_DESKTOP_FOLDER_VIEW_H

#include <zel/zel.h>

#include <string>

namespace deskshell {

// Registers the window classes of the desktop (once, before any window).
void registerClasses(HAB hab);

// Opens the desktop's own window, filling the screen. Closing it ends the
// desktop.
HWND openDesktop();

// Opens the window of the folder with the object id folderId titled title,
// or brings it to the front when it is open.
HWND openFolder(const std::string& folderId, const std::string& title);

}  // namespace deskshell

#endif
