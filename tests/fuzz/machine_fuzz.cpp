// The machine file (machine.ini). Oracle: a file loadMachine accepts saves,
// loads again to the same configuration, and that one saves to the same
// bytes: a save never writes what a load reads differently or refuses.
// The file lives in a folder of its own under TMPDIR, made once a process.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "control/machine.h"

namespace {

std::string folder() {
    static std::string path = [] {
        const char* tmp = getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/zel-machine-fuzz-XXXXXX";
        if (!mkdtemp(t.data())) std::abort();
        return t;
    }();
    // The folder goes when the run ends, so runs leave nothing in the
    // temporary folder (registered once path is made, so it runs before
    // path's own destructor).
    static const bool removedAtExit = [] {
        return std::atexit([] { std::filesystem::remove_all(folder()); }) == 0;
    }();
    (void)removedAtExit;
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool sameDrive(const zel::DriveConfig& a, const zel::DriveConfig& b) {
    return a.kind == b.kind && a.folder == b.folder && a.capacity == b.capacity &&
           a.disketteSize == b.disketteSize && a.diskette == b.diskette;
}

bool sameMachine(const zel::MachineConfig& a, const zel::MachineConfig& b) {
    if (a.folder != b.folder || a.version != b.version || a.minor != b.minor || a.boot != b.boot ||
        a.decimal != b.decimal || a.screenWidth != b.screenWidth || a.screenHeight != b.screenHeight ||
        a.heap != b.heap || a.shelf != b.shelf)
        return false;
    for (size_t d = 0; d < a.drives.size(); ++d)
        if (!sameDrive(a.drives[d], b.drives[d])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = folder();
    const std::string file = dir + "/" + zel::MACHINE_FILE;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    auto first = zel::loadMachine(dir, error);
    if (!first) {
        if (error.find(zel::MACHINE_FILE) == std::string::npos) std::abort();  // names the file
        return 0;
    }
    if (!zel::saveMachine(*first, error)) std::abort();
    const std::string saved = readFile(file);
    auto second = zel::loadMachine(dir, error);
    if (!second) {
        fprintf(stderr, "a saved machine file does not load: %s\n", error.c_str());
        std::abort();
    }
    if (!sameMachine(*first, *second)) std::abort();
    if (!zel::saveMachine(*second, error)) std::abort();
    if (readFile(file) != saved) std::abort();
    return 0;
}
