// DESKTOP: the desktop shell. Shows the machine's desktop, the folders a
// person opens from it, and starts the programs their objects name
// (folder_view.h, launch.h), and opens the objects of registered classes
// (class_objects.h). `zel desktop MACHINE --window` runs it.
#include "class_objects.h"
#include "folder_view.h"

#include <zel/zel.h>

int ZelMain(int, char**) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    deskshell::registerClasses(hab);
    HWND desktop = deskshell::openDesktop();
    if (!desktop) return 1;
    QMSG q;
    while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    deskshell::unloadClassObjects();
    WinDestroyWindow(desktop);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
