#include "display.h"

#include "screen.h"
#include "front_end.h"
#include "window/observe.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zel::display {

void startIfWanted() {
    static std::once_flag once;
    std::call_once(once, [] {
        win::observe::setScreenshotHook(&writeScreenshot);
        const char* mode = std::getenv("ZEL_DISPLAY");
        if (mode && std::strcmp(mode, "sdl") == 0) startFrontEnd();
    });
}

}  // namespace zel::display
