// Resources: the tables a program registers, and the calls that load from
// them (strings, menus, accelerator tables; dialogs in dialog.cpp).
#include "control/threads.h"
#include "internal.h"

#include <algorithm>
#include <cstring>

namespace zel::win {

// Looks the module up under the lock but returns the registered pointer itself, so callers read
// the table after the lock is released; null means nothing is registered for hmod.
const RESOURCES* resourcesOf(HMODULE hmod) {
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    auto it = s.resources.find(hmod);
    return it == s.resources.end() ? nullptr : it->second;
}

const RESMENU* findMenuRes(HMODULE hmod, ULONG id) {
    const RESOURCES* r = resourcesOf(hmod);
    // An unregistered module leaves r null, which ends the loop before it starts; with duplicate
    // ids the first entry wins.
    for (ULONG i = 0; r && i < r->cMenus; ++i)
        if (r->menus[i].id == id) return &r->menus[i];
    return nullptr;
}

// The result points into the registered table, so it is valid only as long as that table.
const DLGTEMPLATE* findDialogRes(HMODULE hmod, ULONG id) {
    const RESOURCES* r = resourcesOf(hmod);
    for (ULONG i = 0; r && i < r->cDialogs; ++i)
        if (r->dialogs[i].id == id) return &r->dialogs[i];
    return nullptr;
}

}  // namespace zel::win

using namespace zel::win;

extern "C" {

BOOL APIENTRY WinRegisterResources(HMODULE hmod, const RESOURCES* pres) {
    zel::threads::checkpoint();
    WindowSystem& s = windowSystem();
    Lock lk(s.mutex);
    // A null table unregisters the module, and succeeds even if none was registered.
    if (!pres) {
        s.resources.erase(hmod);
        return TRUE;
    }
    // Only the pointer is kept, so the caller's table must outlive its registration.
    s.resources[hmod] = pres;
    return TRUE;
}

LONG APIENTRY WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pszBuffer) {
    zel::threads::checkpoint();
    if (!pszBuffer || cchMax <= 0) return 0;
    // Leaves an empty string when the id isn't found.
    pszBuffer[0] = 0;
    const RESOURCES* r = resourcesOf(hmod);
    for (ULONG i = 0; r && i < r->cStrings; ++i) {
        if (r->strings[i].id != id) continue;
        const char* t = r->strings[i].text ? r->strings[i].text : "";
        // cchMax counts the terminator: "Hello" with cchMax 5 copies "Hell" and returns 4.
        size_t n = std::min<size_t>(std::strlen(t), static_cast<size_t>(cchMax - 1));
        std::memcpy(pszBuffer, t, n);
        pszBuffer[n] = 0;
        return static_cast<LONG>(n);
    }
    return 0;
}

HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable) {
    zel::threads::checkpoint();
    const RESOURCES* r = resourcesOf(hmod);
    for (ULONG i = 0; r && i < r->cAccelTables; ++i)
        if (r->accelTables[i].id == idAccelTable)
            return WinCreateAccelTable(hab, r->accelTables[i].aaccel, r->accelTables[i].cAccel);
    return 0;
}

}  // extern "C"
