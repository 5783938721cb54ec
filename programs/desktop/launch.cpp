#include "launch.h"

#include "setup_values.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace deskshell {
namespace {

// Id of the message box that reports a program that cannot start.
constexpr ULONG START_FAILED_BOX = 1;


// The environment block of a started program. It asks for a share of the
// desktop's screen (ZEL_SCREEN=shared): the program shows its windows among
// the desktop's, takes its input from the desktop's screen, and a script of
// the desktop's can wait for its windows by their titles and give them keys
// and clicks. Under a scripted run a started program also runs under the
// program script that `zel desktop --program-script` names
// (ZEL_PROGRAM_SCRIPT), when there is one. The block holds only these: the
// platform adds the run's ZEL_ variables.
std::string childEnvironment() {
    std::string env = "ZEL_SCREEN=shared";
    env.push_back('\0');
    if (const char* script = std::getenv("ZEL_PROGRAM_SCRIPT"); script && *script) {
        env += std::string("ZEL_SCRIPT=") + script;
        env.push_back('\0');
    }
    env.push_back('\0');
    return env;
}

// The current disk and directory moved to a folder for as long as it lives
// (nowhere when the folder is empty or cannot be gone to).
class StartupDir {
public:
    explicit StartupDir(const std::string& dir) {
        if (dir.size() < 2 || dir[1] != ':' || DosQueryCurrentDisk(&disk_, &map_) != NO_ERROR) return;
        ULONG target = static_cast<ULONG>(std::toupper(static_cast<unsigned char>(dir[0])) - 'A' + 1);
        if (DosSetDefaultDisk(target) != NO_ERROR) return;
        moved_ = true;
        // Only the target drive's directory changes: going back restores it
        // and the disk.
        ULONG cb = sizeof was_;
        if (DosQueryCurrentDir(target, reinterpret_cast<PBYTE>(was_), &cb) != NO_ERROR) was_[0] = '\0';
        target_ = target;
        DosSetCurrentDir(dir.c_str());
    }
    ~StartupDir() {
        if (!moved_) return;
        std::string back = std::string(1, static_cast<char>('A' + target_ - 1)) + ":\\" + was_;
        DosSetCurrentDir(back.c_str());
        DosSetDefaultDisk(disk_);
    }
    StartupDir(const StartupDir&) = delete;
    StartupDir& operator=(const StartupDir&) = delete;

private:
    ULONG disk_ = 0, map_ = 0, target_ = 0;
    CHAR was_[264] = "";
    bool moved_ = false;
};

}  // namespace

std::string systemMessage(APIRET err) {
    std::vector<char> buf(512);
    ULONG len = 0;
    DosGetMessage(nullptr, 0, buf.data(), static_cast<ULONG>(buf.size()), err, "ZEL001.MSG", &len);
    std::string text(buf.data(), len);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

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
        // The program begins in STARTUPDIR: the desktop goes there for the
        // start (a child begins where its parent is) and comes back.
        StartupDir in(setupValue(setup, "STARTUPDIR"));
        err = DosExecPgm(failed, sizeof failed, EXEC_ASYNC, block.data(), env.data(), &rc, exe.c_str());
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
