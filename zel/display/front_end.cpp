/*
 * Finds the folder of the shared object holding this code, opens the window library beside it and
 * calls its entry point; failures return false with a text in error.
 */
#include "front_end.h"

#include <dlfcn.h>

#include <string>

namespace zel::display {

bool startFrontEnd(std::string& error) {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&startFrontEnd), &self) || !self.dli_fname) {
        error = "the display's folder cannot be found";
        return false;
    }
    std::string path = self.dli_fname;
    size_t cut = path.find_last_of('/');
    path = (cut == std::string::npos ? std::string(".") : path.substr(0, cut)) + "/" ZEL_SDL_LIBRARY;
    // RTLD_NOW resolves the library's symbols here, so an unresolved function makes dlopen fail
    // instead of a later call.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto start = lib ? reinterpret_cast<bool (*)(char*, size_t)>(dlsym(lib, "zel_sdl_start")) : nullptr;
    if (!start) {
        error = std::string("the display library cannot be loaded (") + dlerror() + ")";
        return false;
    }
    char why[512] = "";
    if (start(why, sizeof why)) return true;  // the library stays loaded as long as the process
    error = why;
    return false;
}

}  // namespace zel::display
