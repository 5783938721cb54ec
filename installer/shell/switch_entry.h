// The main frame's switch-list record, as both builds fill it before their
// generation's switch-list call (build_profile.h): cleared to zero, the frame
// window and the title, a string of the resources.
#ifndef INSTALLER_SHELL_SWITCH_ENTRY_H
#define INSTALLER_SHELL_SWITCH_ENTRY_H

#include <string.h>

#include <zel/win.h>

template <typename SwitchRecord>
void FillSwitchEntry(SwitchRecord& entry, HAB hab, HWND frame, ULONG titleId) {
    memset(&entry, 0, sizeof entry);
    entry.hwnd = frame;
    WinLoadString(hab, NULLHANDLE, titleId, sizeof entry.szSwtitle, entry.szSwtitle);
}

#endif
