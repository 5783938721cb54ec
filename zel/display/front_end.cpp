#include "front_end.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace zel::display {

void startFrontEnd() {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&startFrontEnd), &self) || !self.dli_fname) {
        std::fprintf(stderr, "ZEL: the display's folder cannot be found; no window is shown.\n");
        return;
    }
    std::string path = self.dli_fname;
    size_t cut = path.find_last_of('/');
    path = (cut == std::string::npos ? std::string(".") : path.substr(0, cut)) + "/" ZEL_SDL_LIBRARY;
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto start = lib ? reinterpret_cast<void (*)()>(dlsym(lib, "zel_sdl_start")) : nullptr;
    if (!start) {
        std::fprintf(stderr, "ZEL: the display library cannot be loaded (%s); no window is shown.\n", dlerror());
        return;
    }
    start();  // the library stays loaded as long as the process
}

}  // namespace zel::display
