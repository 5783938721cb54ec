// Opening an object of a registered class: the shell loads the object once
// (its class's DLL, then the class's InitData and Setup, zel/desktop.h) and
// calls the class's Open each time the user opens it; the objects stay
// loaded until the shell ends.
#ifndef ZEL_PROGRAMS_DESKTOP_CLASS_OBJECTS_H
#define ZEL_PROGRAMS_DESKTOP_CLASS_OBJECTS_H

#include <zel/zel.h>

#include <string>

namespace deskshell {

// False when the object's class is not a registered one (nothing shown);
// otherwise true, after opening it or showing the system's message box
// (owned by owner, titled with the object's title) with the reason it
// could not be loaded or opened.
bool openClassObject(HWND owner, HOBJECT object, const std::string& title);

// Unloads every loaded object (its class's FreeData, its DLL released).
void unloadClassObjects();

}  // namespace deskshell

#endif
