// WinRegisterObjectClass, WinDeregisterObjectClass and WinCreateObject over
// the object store (store.h).
#include <zel/desktop.h>
#include <zel/dos.h>

#include "control/paths.h"
#include "objects/store.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zel::objects {
namespace {

// Turns the three Win calls into changes of the stored classes and objects. Each call checks its
// arguments, then hands updateStore a lambda that edits the store; a lambda that returns false
// leaves the saved store as it was. Because updateStore runs the lambda under its exclusive lock,
// the duplicate search, the folder checks and the choice of a handle see no other writer's change
// in between. Objects name their folder by object id, not by handle, so the helpers follow ids.
struct Setup {
    bool ok = true;
    std::string objectId;
};

// Checks the entries KEY=VALUE; and takes the object id (the last OBJECTID
// entry counts).
Setup ReadSetup(const std::string& text) {
    Setup s;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(at, end - at);
        at = end + 1;
        if (entry.empty()) continue;
        size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0) {
            s.ok = false;
            return s;
        }
        if (entry.compare(0, eq, "OBJECTID") == 0 && eq == 8) {
            std::string id = entry.substr(eq + 1);
            // An id needs brackets round at least one character, with none inside: <A> passes, <>
            // and <A<B> do not. The desktop's own id is refused, so no created object can take it.
            if (id.size() < 3 || id.front() != '<' || id.back() != '>' || id == DK_DESKTOP_ID ||
                id.find_first_of("<>", 1) != id.size() - 1) {
                s.ok = false;
                return s;
            }
            s.objectId = id;
        }
    }
    return s;
}

// The pointer goes into store.objects, so it lasts only until that vector grows or shrinks. An
// empty id finds nothing, since several objects may have none.
const ObjectRecord* FindById(const Store& store, const std::string& id) {
    for (const ObjectRecord& o : store.objects)
        if (!id.empty() && o.objectId == id) return &o;
    return nullptr;
}

// Contents are found through the folder's id, so a folder without one can hold nothing.
bool HoldsObjects(const Store& store, const ObjectRecord& folder) {
    if (folder.objectId.empty()) return false;
    return std::any_of(store.objects.begin(), store.objects.end(),
                       [&](const ObjectRecord& o) { return o.location == folder.objectId; });
}

// True when the folder with id `inner` is `outer` or lies inside it.
bool Within(const Store& store, std::string inner, const std::string& outer) {
    // Walks from folder to containing folder: for <C> in <B> in <A>, with outer <A>, the third
    // pass finds the match. A chain without a loop visits each object at most once, which bounds
    // the steps.
    for (size_t steps = 0; steps <= store.objects.size(); ++steps) {
        if (inner == outer) return true;
        const ObjectRecord* o = FindById(store, inner);
        if (!o) return false;
        inner = o->location;
    }
    return true;  // a loop: never place anything into it
}

bool KnownClass(const Store& store, const std::string& name) {
    if (builtInClass(name)) return true;
    return std::any_of(store.classes.begin(), store.classes.end(),
                       [&](const ClassRecord& c) { return c.name == name; });
}

}  // namespace
}  // namespace zel::objects

using namespace zel::objects;

BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName) {
    if (!pszClassName || !*pszClassName || !pszModName || builtInClass(pszClassName)) return FALSE;
    // The module must be a file: a class whose DLL is missing cannot be loaded.
    zel::paths::Resolved m = zel::paths::resolve(pszModName);
    if (m.error != 0 || !m.exists || m.isDir) return FALSE;
    std::string name = pszClassName, module = m.zelPath, error;
    return updateStore(
               [&](Store& store) {
                   for (ClassRecord& c : store.classes)
                       if (c.name == name) {
                           // Registering again replaces the module; with the same module the store
                           // is unchanged, which updateStore takes as success.
                           c.module = module;
                           return true;
                       }
                   store.classes.push_back({name, module});
                   return true;
               },
               error)
               ? TRUE
               : FALSE;
}

BOOL WinDeregisterObjectClass(PCSZ pszClassName) {
    if (!pszClassName || !*pszClassName) return FALSE;
    std::string name = pszClassName, error;
    return updateStore(
               [&](Store& store) {
                   auto it = std::find_if(store.classes.begin(), store.classes.end(),
                                          [&](const ClassRecord& c) { return c.name == name; });
                   if (it == store.classes.end()) return false;
                   // Objects of the class stay in the store; DkLoadObject then fails for them with
                   // ERROR_INVALID_FUNCTION.
                   store.classes.erase(it);
                   return true;
               },
               error)
               ? TRUE
               : FALSE;
}

HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation, ULONG ulFlags) {
    if (!pszClassName || !*pszClassName || !pszTitle || !*pszTitle || !pszLocation || !*pszLocation) return NULLHANDLE;
    if (ulFlags != CO_FAILIFEXISTS && ulFlags != CO_REPLACEIFEXISTS) return NULLHANDLE;
    ObjectRecord made;
    made.className = pszClassName;
    made.title = pszTitle;
    made.location = pszLocation;
    made.setup = pszSetupString ? pszSetupString : "";
    Setup setup = ReadSetup(made.setup);
    if (!setup.ok) return NULLHANDLE;
    made.objectId = setup.objectId;

    HOBJECT handle = NULLHANDLE;
    std::string error;
    bool saved = updateStore(
        [&](Store& store) {
            if (!KnownClass(store, made.className)) return false;
            if (made.location != DK_DESKTOP_ID) {
                const ObjectRecord* folder = FindById(store, made.location);
                if (!folder || folder->className != "DKFolder") return false;
            }
            ObjectRecord* same = nullptr;
            for (ObjectRecord& o : store.objects) {
                // An object with an id is matched by it alone, wherever it lies and whatever its
                // title; without one, folder, class and title must all agree with an object that
                // has no id either.
                bool match = made.objectId.empty()
                                 ? o.objectId.empty() && o.location == made.location &&
                                       o.className == made.className && o.title == made.title
                                 : o.objectId == made.objectId;
                if (match) {
                    same = &o;
                    break;
                }
            }
            if (same) {
                if (ulFlags != CO_REPLACEIFEXISTS) return false;
                // A folder keeps its contents, so it stays a folder, and it
                // cannot move into itself.
                if (HoldsObjects(store, *same) && made.className != "DKFolder") return false;
                // Replacing <A> with a location <B> that lies inside <A> would cut both off from
                // the desktop.
                if (!same->objectId.empty() && Within(store, made.location, same->objectId)) return false;
                // The old handle stays valid for those who hold it, and since both ids are equal,
                // a folder's contents still point to it.
                made.handle = same->handle;
                *same = made;
            } else {
                // Handles count up, so a removed object's handle is not
                // soon given to another; past the top of the range the
                // lowest free one is taken.
                ULONG top = 0;
                for (const ObjectRecord& o : store.objects) top = std::max(top, o.handle);
                made.handle = top + 1;
                if (top == 0xFFFFFFFFu) {
                    std::vector<ULONG> used;
                    for (const ObjectRecord& o : store.objects) used.push_back(o.handle);
                    std::sort(used.begin(), used.end());
                    made.handle = 1;
                    // Sorted order is needed: with 1, 2, 4 and the top handle in use, the
                    // candidate goes from 1 to 2 to 3, and 4 ends the search at 3.
                    for (ULONG h : used) {
                        if (h > made.handle) break;
                        if (h == made.handle) ++made.handle;
                    }
                }
                store.objects.push_back(made);
            }
            handle = made.handle;
            return true;
        },
        error);
    // A write can fail after the lambda has set the handle, and such a handle must not be given
    // out.
    return saved ? handle : NULLHANDLE;
}
