// The helpers the subcommands share (commands.h).
#include "commands.h"

#include "control/machine.h"
#include "names.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#ifndef ZEL_MESSAGE_SOURCE
#define ZEL_MESSAGE_SOURCE ""
#endif

namespace sfs = std::filesystem;

namespace zeltool {

// Returns 1 for a command that failed, so a caller can report and leave in one statement: return
// complain(...).
int complain(const char* cmd, const std::string& message) {
    std::fprintf(stderr, "zel %s: %s\n", cmd, message.c_str());
    return 1;
}

// Returns 2, so a script can tell a wrong command line from a command that failed.
int usageComplaint(const char* cmd, const std::string& message) {
    std::fprintf(stderr, "zel %s: %s\nTry 'zel %s --help' for its usage.\n", cmd, message.c_str(), cmd);
    return 2;
}

// Works on the text alone once the current folder is put in front, so the path need not exist and
// ".." is resolved without following links. "/a/b/../c/" gives "/a/c"; the loop spares a lone "/".
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    sfs::path p = sfs::absolute(path, ec);
    if (ec) p = path;
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string binDir() {
    std::error_code ec;
    sfs::path self = sfs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// The copy in the share folder next to binDir() wins over the path set at build time; "" means
// that neither is a regular file.
std::string messageFileSource() {
    std::error_code ec;
    sfs::path beside = sfs::path(binDir()) / ".." / "share" / "ZEL001.MSG";
    if (sfs::is_regular_file(beside, ec)) return beside.lexically_normal().string();
    if (*ZEL_MESSAGE_SOURCE && sfs::is_regular_file(ZEL_MESSAGE_SOURCE, ec)) return ZEL_MESSAGE_SOURCE;
    return "";
}

// The access check alone would also accept a folder, hence the second test.
std::string commandProcessorSource() {
    std::error_code ec;
    sfs::path beside = sfs::path(binDir()) / "cmd";
    return ::access(beside.c_str(), X_OK) == 0 && sfs::is_regular_file(beside, ec) ? beside.string() : "";
}

bool isCommandFile(const std::string& zelPath) {
    return zelPath.size() >= 4 && upper(zelPath.substr(zelPath.size() - 4)) == ".CMD";
}

// "c" and "C:" both give 2; "C:\" is too long and gives nullopt.
std::optional<int> driveIndex(const std::string& text) {
    if (text.empty() || text.size() > 2 || (text.size() == 2 && text[1] != ':')) return std::nullopt;
    char c = text[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return std::nullopt;
}

std::string letterOf(int d) { return std::string(1, static_cast<char>('A' + d)); }

// A comma goes where a multiple of three digits is still to come: 1234567 gets one before index 1
// (6 left) and index 4 (3 left), giving 1,234,567.
std::string withCommas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool machineIsThere(const char* cmd, const std::string& machine) {
    std::string folder = absolutePath(machine);
    std::error_code ec;
    if (sfs::exists(sfs::path(folder) / zel::MACHINE_FILE, ec)) return true;
    complain(cmd, "there is no machine in " + folder + " (no " + zel::MACHINE_FILE + "); make one with `zel new " +
                      machine + "`");
    return false;
}

// Both ways to fail have printed their message by then, so a caller that gets nullopt only has to
// return its exit code.
std::optional<zel::MachineConfig> loadMachineFor(const char* cmd, const std::string& machine) {
    if (!machineIsThere(cmd, machine)) return std::nullopt;
    std::string error;
    auto m = zel::loadMachine(absolutePath(machine), error);
    if (!m) complain(cmd, error);
    return m;
}

}  // namespace zeltool
