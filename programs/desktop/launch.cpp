#include "launch.h"

#include "setup_values.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace deskshell {
namespace {

// Id of the message box that reports a program that cannot start.
constexpr ULONG START_FAILED_BOX = 1;

std::string systemMessage(APIRET err) {
    std::vector<char> buf(512);
    ULONG len = 0;
    DosGetMessage(nullptr, 0, buf.data(), static_cast<ULONG>(buf.size()), err, "ZEL001.MSG", &len);
    std::string text(buf.data(), len);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The environment block of a started program (null: the desktop's own).
// Under a scripted run the desktop's script is its own: a program started
// from it runs under the program script that `zel desktop --program-script`
// names (ZEL_PROGRAM_SCRIPT), or, when the run shows no window and there is
// none, is told that nobody can see or drive its windows (ZEL_DISPLAY=none),
// so that it ends at once with 126 instead of waiting for ever. The block
// holds only these: the platform adds the run's ZEL_ variables.
std::string childEnvironment() {
    const char* script = std::getenv("ZEL_PROGRAM_SCRIPT");
    const char* display = std::getenv("ZEL_DISPLAY");
    std::string env;
    if (script && *script)
        env = std::string("ZEL_SCRIPT=") + script;
    else if (display && std::strcmp(display, "headless") == 0)
        env = "ZEL_DISPLAY=none";
    if (env.empty()) return env;
    env.push_back('\0');
    env.push_back('\0');
    return env;
}

}  // namespace

APIRET launch(HWND owner, const std::string& title, const std::string& setup) {
    std::string exe = setupValue(setup, "EXENAME");
    std::string params = setupValue(setup, "PARAMETERS");
    APIRET err = ERROR_FILE_NOT_FOUND;
    if (!exe.empty()) {
        // The argument block: the program's name, a zero, the argument
        // string, two zeros.
        std::string block = exe;
        block.push_back('\0');
        block += params;
        block.push_back('\0');
        block.push_back('\0');
        CHAR failed[260] = "";
        RESULTCODES rc{};
        std::string env = childEnvironment();
        err = DosExecPgm(failed, sizeof failed, EXEC_ASYNC, block.data(), env.empty() ? nullptr : env.data(), &rc,
                         exe.c_str());
    }
    if (err != NO_ERROR) {
        std::string text = systemMessage(err);
        WinMessageBox(HWND_DESKTOP, owner, text.c_str(), title.c_str(), START_FAILED_BOX,
                      MB_OK | MB_ICONHAND | MB_MOVEABLE);
    }
    return err;
}

void reapEnded() {
    RESULTCODES rc;
    PID pid = 0;
    while (DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &rc, &pid, 0) == NO_ERROR) {
    }
}

}  // namespace deskshell
