// zel demo: a demo machine with a demo diskette, and a real run on it.
//
// Until the installer exists the run is the transfer utility itself,
// copying the diskette's samples (some of them packed) onto drive D:.
#include "commands.h"

#include "control/machine.h"
#include "packed_format.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#ifndef ZEL_DEMO_MACHINE
#define ZEL_DEMO_MACHINE "demo/machine"
#endif

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

// Marks a machine folder as made by `zel demo`, so that a later demo may
// replace it (and never replaces anything else).
constexpr const char* DEMO_MARK = ".zel-demo";

struct Sample {
    const char* name;
    bool packed;
    std::string text;
};

std::vector<Sample> samples() {
    std::string table;
    for (int i = 0; i < 4096; ++i) table += "entry " + std::to_string(i) + " = " + std::to_string(i * i % 9973) + "\r\n";
    return {
        {"README.TXT", false,
         "Sample programs of the toolkit.\r\n\r\nHELLO.C prints a greeting; build it with MAKEFILE.\r\n"},
        {"MAKEFILE", false, "HELLO.EXE: HELLO.C HELLO.H\r\n\tcc HELLO.C\r\n"},
        {"HELLO.C", true,
         "#include \"hello.h\"\r\n\r\nint main(void)\r\n{\r\n    greet(\"world\");\r\n    return 0;\r\n}\r\n"},
        {"HELLO.H", true, "void greet(const char* whom);\r\n"},
        {"TABLE.DAT", true, table},
    };
}

}  // namespace

int cmdDemo(const std::string& folderIn) {
    const char* cmd = "demo";
    std::string folder = absolutePath(folderIn.empty() ? ZEL_DEMO_MACHINE : folderIn);
    std::error_code ec;
    if (sfs::exists(folder, ec) && !sfs::is_empty(folder, ec)) {
        if (!sfs::exists(sfs::path(folder) / DEMO_MARK, ec))
            return complain(cmd, folder + " exists and is not a demo machine; give a new or an empty folder");
        sfs::remove_all(folder, ec);
        if (ec) return complain(cmd, "cannot remove the old demo machine " + folder + ": " + ec.message());
    }

    std::string ferrix = binDir() + "/ferrix";
    if (!sfs::is_regular_file(ferrix, ec)) return complain(cmd, ferrix + " is missing; build the project first");

    NewOptions o;
    o.machine = folder;
    std::string error, summary;
    if (!createMachine(o, error, summary)) return complain(cmd, error);
    if (!writeFile(folder + "/" + DEMO_MARK, "made by zel demo\n", error)) return complain(cmd, error);
    std::printf("zel demo: created the demo %s", summary.c_str());

    // The demo diskette: the transfer utility and a folder of samples.
    sfs::path disk = sfs::path(folder) / "diskettes" / "DEMO";
    sfs::create_directories(disk / "SAMPLES", ec);
    if (ec) return complain(cmd, disk.string() + ": cannot be created: " + ec.message());
    if (!writeLabel(disk.string(), "ZEL DEMO", error)) return complain(cmd, error);
    sfs::copy_file(ferrix, disk / "FERRIX.EXE", ec);
    if (ec) return complain(cmd, "cannot copy " + ferrix + ": " + ec.message());
    sfs::permissions(disk / "FERRIX.EXE",
                     sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                         sfs::perms::others_read | sfs::perms::others_exec,
                     ec);
    std::vector<Sample> files = samples();
    for (const Sample& s : files) {
        std::string data = s.text;
        if (s.packed) {
            std::vector<uint8_t> p = zel::packed::pack(s.text.data(), s.text.size());
            data.assign(p.begin(), p.end());
        }
        if (!writeFile((disk / "SAMPLES" / s.name).string(), data, error)) return complain(cmd, error);
    }
    if (!insertDiskette(folder, 0, disk.string(), error)) return complain(cmd, error);
    std::printf("zel demo: diskette \"ZEL DEMO\" (%s) in drive A:, holding FERRIX.EXE and SAMPLES\\ "
                "(%zu files, some packed)\n",
                disk.c_str(), files.size());

    // The target folder, as the installer would create it first.
    zel::MachineConfig m;
    if (auto loaded = zel::loadMachine(folder, error)) m = *loaded;
    else return complain(cmd, error);
    sfs::path target = sfs::path(zel::driveRoot(m, 'D' - 'A')) / "DEMO";
    sfs::create_directories(target, ec);
    if (ec) return complain(cmd, target.string() + ": cannot be created: " + ec.message());

    std::string transcript = folder + "/transcript.txt";
    std::printf("zel demo: running  zel run %s --headless --transcript %s -- "
                "'A:\\FERRIX.EXE' 'A:\\SAMPLES\\*' 'D:\\DEMO'\n\n",
                folder.c_str(), transcript.c_str());
    RunOptions r;
    r.machine = folder;
    r.headless = true;
    r.transcript = transcript;
    r.program = "A:\\FERRIX.EXE";
    r.args = {"A:\\SAMPLES\\*", "D:\\DEMO"};
    int code = cmdRun(r);

    std::printf("\nzel demo: FERRIX.EXE ended with exit code %d. The transcript (%s):\n", code,
                transcript.c_str());
    if (auto t = readFile(transcript)) std::fputs(t->c_str(), stdout);

    std::printf("\nzel demo: drive D:\\DEMO (%s) now holds:\n", target.c_str());
    bool allEqual = true;
    for (const Sample& s : files) {
        auto got = readFile((target / s.name).string());
        bool same = got && *got == s.text;
        allEqual = allEqual && same;
        std::printf("  %-10s %6zu bytes  %s%s\n", s.name, got ? got->size() : 0,
                    s.packed ? "unpacked from the packed diskette file" : "copied as it is",
                    same ? "" : "  -- DIFFERS FROM THE SAMPLE");
    }
    if (code == 0 && !allEqual) return complain(cmd, "the files on D: do not match the samples");
    return code;
}

}  // namespace zeltool
