/*
 * Keeps one record per process of the current disk and of each drive's current directory, guarded
 * by a single mutex. Each accessor except forget first lets inherit take the parent's setting from
 * the environment, so a later set is not overwritten by it. The Dos calls check drive and path
 * against the machine, then go through those accessors.
 */
#include "control/current_dir.h"

#include "control/machine.h"
#include "control/machine_snapshot.h"
#include "control/paths.h"
#include "control/threads.h"

#include <zel/dos.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zel::curdir {
namespace {

struct State {
    std::mutex lock;
    bool read = false;  // ZEL_CURDIR taken
    bool set = false;   // anything set (in this process or its parent)
    int drive = -1;     // -1: the boot drive
    std::array<std::string, 26> dirs;
};

State& state() {
    static State* s = new State;  // never destroyed: threads may still resolve paths at exit
    return *s;
}

// What the parent passed (lock held): "X:\DIR".
void inherit(State& s) {
    // The flag goes up before the value is parsed, so a missing or malformed value is looked at
    // once and then counts as nothing set.
    if (s.read) return;
    s.read = true;
    const char* v = std::getenv(ZEL_CURDIR_ENV);
    if (!v || !std::isalpha(static_cast<unsigned char>(v[0])) || v[1] != ':') return;
    // "D:\DIR\SUB" gives drive 3 and, with the leading separators gone, "DIR\SUB"; "D:\" gives the
    // empty string, which is the root.
    s.drive = std::toupper(static_cast<unsigned char>(v[0])) - 'A';
    std::string dir = v + 2;
    while (!dir.empty() && (dir.front() == '\\' || dir.front() == '/')) dir.erase(dir.begin());
    s.dirs[s.drive] = dir;
    s.set = true;
}

}  // namespace

int drive(const MachineConfig& m) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    inherit(s);
    if (s.drive >= 0 && s.drive < 26 && m.drives[s.drive].kind != DriveKind::None) return s.drive;
    return m.boot - 'A';
}

std::string directory(int d) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    inherit(s);
    return d >= 0 && d < 26 ? s.dirs[d] : std::string();
}

void setDrive(int d) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    inherit(s);
    s.drive = d;
    s.set = true;
}

void setDirectory(int d, const std::string& belowRoot) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    inherit(s);
    if (d < 0 || d >= 26) return;
    s.dirs[d] = belowRoot;
    s.set = true;
}

std::string forChild(const MachineConfig& m) {
    bool any;
    {
        // The inner block lets go of the lock before drive and directory take it again: std::mutex
        // is not recursive, so holding it across those calls would deadlock.
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        inherit(s);
        any = s.set;
    }
    if (!any) return "";
    int d = drive(m);
    return std::string(1, static_cast<char>('A' + d)) + ":\\" + directory(d);
}

void forget() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.read = false;
    s.set = false;
    s.drive = -1;
    for (std::string& d : s.dirs) d.clear();
}

}  // namespace zel::curdir

using namespace zel;

extern "C" APIRET APIENTRY DosSetDefaultDisk(ULONG disknum) {
    threads::checkpoint();
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    if (disknum < 1 || disknum > 26 || m.drives[disknum - 1].kind == DriveKind::None) return ERROR_INVALID_DRIVE;
    curdir::setDrive(static_cast<int>(disknum - 1));
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
    threads::checkpoint();
    if (!pszDir || !*pszDir) return ERROR_INVALID_PARAMETER;
    // Only the directory of the drive the path resolves to changes; the current disk stays.
    // Cutting three characters removes "X:\", so the root itself is stored as "".
    paths::Resolved r = paths::resolve(pszDir);
    if (r.error) return r.error;
    if (!r.exists || !r.isDir) return ERROR_PATH_NOT_FOUND;
    // r.zelPath is "X:\DIR\SUB" as the drive spells it.
    curdir::setDirectory(r.drive, r.zelPath.substr(3));
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
    threads::checkpoint();
    if (!pcbBuf) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    // 0 asks for the current disk, 1 is A and 26 is Z.
    int d = disknum == 0 ? curdir::drive(m) : static_cast<int>(disknum) - 1;
    if (d < 0 || d >= 26 || m.drives[d].kind == DriveKind::None) return ERROR_INVALID_DRIVE;
    std::string dir = curdir::directory(d);
    // The size counts the closing zero byte, so a drive at its root needs 1. A null or short
    // buffer is left untouched and the caller gets the needed size.
    ULONG need = static_cast<ULONG>(dir.size() + 1);
    if (!pBuf || *pcbBuf < need) {
        *pcbBuf = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, dir.c_str(), need);
    *pcbBuf = need;
    return NO_ERROR;
}
