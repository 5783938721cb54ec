// The desktop and its folders on the screen: one frame window per folder
// that shows the folder's objects as icons with their titles, in the order
// they were created, left to right and top to bottom.
//
// A script names the desktop's window `desktop` and a folder's window
// `folder "<ID>"` by the object id of the folder it shows, however it came
// to be opened (a folder opened again comes to the front). The frames' ids
// are 1 for the desktop and 2, 3, ... for the folders in the order they were
// first opened, so `frame N` names them too. The icon of the n-th object of
// a folder is the control n of its window (`dblclick desktop 1` opens the
// desktop's first object).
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
