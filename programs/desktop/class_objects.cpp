/*
 * Keeps one loaded object per handle: the first open loads it and enters it in the map, later
 * opens reuse it, and a failed load leaves no entry, so the next open tries again.
 */
#include "class_objects.h"

#include "launch.h"

#include <map>
#include <vector>

namespace deskshell {

namespace {

// Id of the message box that reports an object that cannot be loaded.
constexpr ULONG LOAD_FAILED_BOX = 3;

std::map<HOBJECT, PDKOBJECT>& loaded() {
    static std::map<HOBJECT, PDKOBJECT> objects;  // the shell's thread only
    return objects;
}

void report(HWND owner, const std::string& title, APIRET err) {
    std::string text = systemMessage(err);
    WinMessageBox(HWND_DESKTOP, owner, text.c_str(), title.c_str(), LOAD_FAILED_BOX,
                  MB_OK | MB_ICONHAND | MB_MOVEABLE);
}

}  // namespace

bool openClassObject(HWND owner, HOBJECT object, const std::string& title) {
    auto it = loaded().find(object);
    if (it == loaded().end()) {
        PDKOBJECT obj = nullptr;
        APIRET err = DkLoadObject(object, &obj);
        // Nothing has been shown or entered yet, so the caller can put up its own message.
        if (err == ERROR_INVALID_FUNCTION) return false;
        if (err != NO_ERROR) {
            report(owner, title, err);
            return true;
        }
        it = loaded().emplace(object, obj).first;
    }
    if (!DkOpenObject(it->second)) report(owner, title, ERROR_GEN_FAILURE);
    return true;
}

void unloadClassObjects() {
    for (auto& [h, obj] : loaded()) DkUnloadObject(obj);
    // The pointers are dead after the loop; with the map emptied, a later open loads again.
    loaded().clear();
}

}  // namespace deskshell
