#include "display.h"

#include "control/exitlist.h"
#include "control/transcript.h"
#include "front_end.h"
#include "screen.h"
#include "screen_guest.h"
#include "screen_server.h"
#include "window/observe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace zel::display {
namespace {

// The exit code of a program whose windows nobody could see or drive: waiting
// for input that can never come would hang whoever started it.
constexpr ULONG UNDRIVABLE = 126;

bool modeIs(const char* mode, const char* name) { return mode && std::strcmp(mode, name) == 0; }

}  // namespace

// A program started with a share of its parent's screen shows its windows
// there (screen_guest.h); any other program with a screen offers it to the
// programs it starts that ask for it (screen_server.h).
// ZEL_DISPLAY=sdl: a window, or, when the host's display gives none, the
// screen alone: then a script (ZEL_SCRIPT, which the robot takes after this
// has run) still drives the program, headless, and a program without one
// ends here. ZEL_DISPLAY=headless without a script ends here as well.
void startIfWanted() {
    static std::once_flag once;
    std::call_once(once, [] {
        win::observe::setScreenshotHook(&writeScreenshot);
        // On another program's screen: its server shows the windows and
        // gives the input, whatever ZEL_DISPLAY says.
        if (joinOfferedScreen()) return;
        offerScreen();
        const char* mode = std::getenv("ZEL_DISPLAY");
        const char* script = std::getenv("ZEL_SCRIPT");
        bool scripted = script && *script;
        std::string name = zel::transcript::program();
        if (modeIs(mode, "sdl")) {
            std::string why;
            if (startFrontEnd(why)) return;
            if (scripted) {
                std::fprintf(stderr, "%s: %s; running headless under the script\n", name.c_str(), why.c_str());
                return;
            }
            std::fprintf(stderr,
                         "%s: %s, and there is no script to drive its windows; run it where a display can be "
                         "opened, or give `zel run` --headless --script FILE\n",
                         name.c_str(), why.c_str());
            zel::exitlist::endProcess(UNDRIVABLE);
        }
        if (modeIs(mode, "headless") && !scripted) {
            std::fprintf(stderr,
                         "%s: headless with no script to drive its windows, nobody could see or use them; give "
                         "`zel run` --script FILE, or leave out --headless to show them in a window\n",
                         name.c_str());
            zel::exitlist::endProcess(UNDRIVABLE);
        }
    });
}

}  // namespace zel::display
