// zel demo: the demo machine with the toolkit's whole diskette set, and a
// real run of the installer on it.
//
// buildDemoMachine() makes the machine (boot C:, data drives D: and E:, a
// 3.5-inch drive A:) and the set, diskette 1 in A: and every diskette on the
// shelf; hostHasDisplay() decides between a window and the headless demo
// script; runInWindow() and runHeadless() start A:\CASTOR32.EXE. Headless,
// the script installs all three groups, swapping diskettes when asked, and
// the files on D: and E: are then checked against the media.
//
// `zel demo --version 10` shows the older system instead: the machine is of
// version 10 and the installer A:\INSTALL.EXE, the build for that system,
// which installs without touching CONFIG.SYS or the desktop and leaves the
// command file \ZEL\INSTALL\TKINSTAL.CMD. Headless, the demo then moves the
// machine to version 20 (as `zel set --version 20` does), runs the command
// file and prints the desktop it made.
#include "commands.h"

#include "control/geometry.h"
#include "control/machine.h"
#include "names.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZEL_DEMO_MACHINE
#define ZEL_DEMO_MACHINE "demo/machine"
#endif

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

const char* const cmd = "demo";

// Marks a machine folder as made by `zel demo`, so that a later demo may
// replace it (and never replaces anything else).
constexpr const char* DEMO_MARK = ".zel-demo";

struct DemoMachine {
    int version = 20;
    const char* installer = "A:\\CASTOR32.EXE";  // the installer of that system
    const char* program = "CASTOR32.EXE";
    std::string folder;
    std::vector<std::string> diskettes;  // host folders; the first is in drive A:
    std::string transcript;
    std::string script;       // the headless run's demo script
    std::string screenshots;  // folder of its pictures
    std::string media;        // the set's files, unpacked
};

#ifndef ZEL_MEDIA_SOURCE
#define ZEL_MEDIA_SOURCE "media"
#endif

// The demo machine: version 20, boot drive C:, data drives D: and E:, a
// diskette drive A: of the default size (3.5-inch). The toolkit's whole
// diskette set is built from the media for that size (as `zel disks` does)
// into MACHINE/diskettes/DISKn, every diskette goes on the machine's shelf
// and diskette 1 into A:. The media's files, unpacked, are kept in
// MACHINE/media so that the run can be checked against them. An older demo
// machine in the folder is replaced; any other content is refused.
bool buildDemoMachine(const std::string& folder, DemoMachine& demo, std::string& error) {
    std::error_code ec;
    if (sfs::exists(folder, ec) && !sfs::is_empty(folder, ec)) {
        if (!sfs::exists(sfs::path(folder) / DEMO_MARK, ec)) {
            error = folder + " exists and is not a demo machine; give a new or an empty folder";
            return false;
        }
        sfs::remove_all(folder, ec);
        if (ec) {
            error = "cannot remove the old demo machine " + folder + ": " + ec.message();
            return false;
        }
    }

    NewOptions o;
    o.machine = folder;
    o.version = demo.version;
    o.fixed = {"C", "D", "E"};
    o.diskette = {"A=" + std::to_string(zel::geometry::DEFAULT_DISKETTE.size)};
    std::string summary;
    if (!createMachine(o, error, summary)) return false;
    if (!writeFile(folder + "/" + DEMO_MARK, "made by zel demo\n", error)) return false;
    std::printf("zel demo: created the demo %s", summary.c_str());

    std::string media = ZEL_MEDIA_SOURCE;
    std::string set = folder + "/diskettes";
    demo.media = folder + "/media";
    std::printf("zel demo: building the toolkit's diskette set from %s\n", media.c_str());
    if (buildDisketteSet(media, set, zel::geometry::DEFAULT_DISKETTE.format, demo.media) != 0) {
        error = "the diskette set cannot be built (see above)";
        return false;
    }
    for (int n = 1; sfs::is_directory(set + "/DISK" + std::to_string(n), ec); ++n)
        demo.diskettes.push_back(set + "/DISK" + std::to_string(n));
    // Every diskette on the shelf in order, then diskette 1 into A:.
    for (const std::string& disk : demo.diskettes)
        if (!insertDiskette(folder, 0, disk, error)) return false;
    if (demo.diskettes.empty() || !insertDiskette(folder, 0, demo.diskettes.front(), error)) return false;
    std::printf("zel demo: %zu diskettes on the shelf; diskette \"ZEL TLKT 1\" (%s) in drive A:\n",
                demo.diskettes.size(), demo.diskettes.front().c_str());

    demo.folder = folder;
    demo.transcript = folder + "/transcript.txt";
    demo.screenshots = folder + "/screenshots";
    return true;
}

// A window when the host has a display to show it on. ZEL_DEMO_HEADLESS
// (any value but empty) forces the headless run, as does an empty DISPLAY.
bool hostHasDisplay() {
    const char* forced = std::getenv("ZEL_DEMO_HEADLESS");
    if (forced && *forced) return false;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// A host path as a quoted text of the script robot.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The installer's component groups: Sample Programs, Online Information and
// Development Tools, and where the headless run installs each (D:, D:, E:).
constexpr int GROUPS = 3;
constexpr int DEVELOPMENT_TOOLS = 2;
constexpr char GROUP_DRIVE[GROUPS] = {'D', 'D', 'E'};
// The folder of each target drive the installer puts the toolkit into.
constexpr const char* TOOLKIT_FOLDER = "ZOROZA20";
// The most missing files the placement report names one by one.
constexpr size_t MISSING_NAMED = 10;

// What the headless run does: the about dialog, all three groups checked,
// their drives chosen, Install, each further diskette inserted when it is
// asked for, the result lines, and the end with the shutdown advice.
std::string demoScript(const DemoMachine& demo) {
    auto shot = [&](const std::string& name) { return "screenshot " + quoted(demo.screenshots + "/" + name) + "\n"; };
    std::string s =
        "# zel demo: installs the three groups of the toolkit from its diskette set, swapping\n"
        "# diskettes when asked: Sample Programs and Online Information on D:, Development\n"
        "# Tools on E:.\n"
        "wait dialog 101\n" +
        shot("01-about.png") +
        "key Enter\n"
        "wait frame 1\n"
        "click frame 1 button 0\n"
        "click frame 1 button 1\n"
        "click frame 1 button 2\n" +
        shot("02-main-window.png") +
        "menu 210\n"
        "wait dialog 100\n";
    for (int g = 0; g < GROUPS; ++g)
        s += "select dialog 100 " + std::to_string(210 + g) + " \"" + GROUP_DRIVE[g] + "\"\n";
    s += shot("03-set-drives.png") +
         "click dialog 100 button 220\n"
         "wait gone dialog 100\n"
         "menu 220\n";
    for (size_t n = 2; n <= demo.diskettes.size(); ++n) {
        s += "wait msgbox 630 120\n";
        if (n == 2) s += shot("04-insert-diskette-2.png");
        s += "insert A: " + quoted(demo.diskettes[n - 1]) + "\n";
        s += "answer Enter\n";
    }
    s += "wait text frame 1 12 \"- Install successful on drive E\" 120\n" + shot("05-installed.png") +
         "menu 230\n"
         "wait msgbox 600\n"
         "answer Yes\n"
         "wait msgbox 620\n"
         "answer OK\n";
    return s;
}

// What arrived in one target folder.
struct Arrived {
    size_t files = 0;
    uintmax_t bytes = 0;
};

// The folders and their counts as a table whose columns line up whatever
// the length of the paths, with the total under it.
void printFolders(const std::map<std::string, Arrived>& folders) {
    size_t width = 0;
    Arrived total;
    for (const auto& [dir, f] : folders) {
        width = std::max(width, dir.size());
        total.files += f.files;
        total.bytes += f.bytes;
    }
    size_t countWidth = std::to_string(total.files).size();
    size_t byteWidth = withCommas(total.bytes).size();
    auto row = [&](const std::string& name, const Arrived& f) {
        std::printf("  %-*s  %*zu %-5s  %*s bytes\n", static_cast<int>(width), name.c_str(),
                    static_cast<int>(countWidth), f.files, f.files == 1 ? "file" : "files",
                    static_cast<int>(byteWidth), withCommas(f.bytes).c_str());
    };
    for (const auto& [dir, f] : folders) row(dir, f);
    std::printf("  %s\n", std::string(width + 2 + countWidth + 7 + byteWidth + 6, '-').c_str());
    row("together", total);
}

int runHeadless(const DemoMachine& demo);

// True when the transcript shows that a window of the program was shown.
bool showedAWindow(const std::string& transcript) {
    auto t = readFile(transcript);
    return t && t->find(" show ") != std::string::npos;
}

// After a run in the window: what the person's installation left, folder
// by folder of the toolkit on each fixed drive, and only what is there.
void reportInstalled(const DemoMachine& demo) {
    std::string error;
    auto m = zel::loadMachine(demo.folder, error);
    if (!m) return;
    std::map<std::string, Arrived> folders;
    for (int d = 0; d < 26; ++d) {
        if (m->drives[d].kind != zel::DriveKind::Fixed) continue;
        sfs::path root = sfs::path(zel::driveRoot(*m, d)) / TOOLKIT_FOLDER;
        std::error_code ec;
        if (!sfs::is_directory(root, ec)) continue;
        std::string unlisted;
        walkFiles(
            root,
            [&](const FoundFile& f) {
                if (!f.regular) return true;
                size_t cut = f.relative.rfind('\\');
                std::string dir = cut == std::string::npos ? "" : "\\" + f.relative.substr(0, cut);
                Arrived& a = folders[letterOf(d) + ":\\" + TOOLKIT_FOLDER + dir];
                a.files += 1;
                a.bytes += sfs::file_size(f.host, ec);
                return true;
            },
            unlisted);
    }
    if (folders.empty()) {
        std::printf("zel demo: nothing of the toolkit was installed\n");
        return;
    }
    std::printf("zel demo: what the installation put on the drives:\n");
    printFolders(folders);
    std::error_code ec;
    std::string boot = zel::driveRoot(*m, m->boot - 'A');
    if (sfs::exists(sfs::path(boot) / "CONFIG.ORI", ec))
        std::printf("zel demo: %c:\\CONFIG.SYS has the toolkit's settings; the one before is %c:\\CONFIG.ORI\n",
                    m->boot, m->boot);
}

int runInWindow(const DemoMachine& demo) {
    std::printf("zel demo: running  zel run %s --transcript %s -- '%s'\n"
                "          (a window; change diskettes when asked with the diskette drive beside the screen;\n"
                "           close the window, or choose Exit in its Options menu, to end)\n\n",
                demo.folder.c_str(), demo.transcript.c_str(), demo.installer);
    std::fflush(stdout);
    RunOptions r;
    r.machine = demo.folder;
    r.transcript = demo.transcript;
    r.program = demo.installer;
    int code = cmdRun(r);
    // The host names a display that gives no window (the program has said
    // why): the demo is still worth seeing, headless.
    if (code == RUN_CANNOT_START && !showedAWindow(demo.transcript)) {
        std::printf("\nzel demo: no window could be opened; the headless demo instead\n\n");
        std::error_code ec;
        sfs::remove(demo.transcript, ec);
        return runHeadless(demo);
    }
    std::printf("\nzel demo: %s ended with exit code %d\n", demo.program, code);
    std::error_code ec;
    if (sfs::exists(demo.transcript, ec)) std::printf("zel demo: its transcript is %s\n", demo.transcript.c_str());
    reportInstalled(demo);
    return code;
}

// The demo script and the folder for its pictures, written for every demo
// so that the headless run can be repeated by hand.
bool writeDemoScript(DemoMachine& demo, std::string& error) {
    demo.script = demo.folder + "/demo.script";
    if (!writeFile(demo.script, demoScript(demo), error)) return false;
    std::error_code ec;
    sfs::create_directories(demo.screenshots, ec);
    if (ec) error = demo.screenshots + ": cannot be created: " + ec.message();
    return !ec;
}

// Where the installer puts a folder of the set: the groups it belongs to,
// and for the four folders that are merged into one, their fixed target.
struct Placement {
    const char* tree;
    int groups;         // bit g for group g
    const char* fixed;  // every file of the tree, subfolders too, into this folder; or null
};
constexpr Placement PLACEMENTS[] = {
    {"C\\SAMPLES", 1, nullptr}, {"SC", 5, nullptr},     {"ZCL\\SAMPLES", 1, nullptr}, {"ASM\\SAMPLES", 1, nullptr},
    {"ICON", 5, nullptr},       {"DLL", 5, nullptr},    {"CARHELP", 1, "ZELHELP"},    {"QA", 2, "ZELBIN"},
    {"QADLL", 2, "DLL"},        {"QAHELP", 2, "ZELHELP"}, {"BOOK", 2, nullptr},       {"ZELBIN", 4, nullptr},
    {"ZELHELP", 4, nullptr},    {"ZELLIB", 4, nullptr}, {"VQMC", 4, nullptr},         {"C\\ZELH", 4, nullptr},
    {"ASM\\ZELINC", 4, nullptr},
};

// Checks every file of the set at the place the installer gives it (all
// three groups selected, on the drives of GROUP_DRIVE), and prints per
// target folder what arrived, and how that count follows from the set's:
// a folder that two groups install on different drives is there twice.
// Returns the number of files missing or different.
size_t reportPlacement(const DemoMachine& demo) {
    std::string error;
    auto m = zel::loadMachine(demo.folder, error);
    if (!m) {
        std::printf("zel demo: %s\n", error.c_str());
        return 1;
    }
    std::map<std::string, Arrived> folders;  // "D:\ZOROZA20\C\SAMPLES" -> what arrived
    const std::string onDrive = std::string(":\\") + TOOLKIT_FOLDER;
    size_t wrong = 0, checked = 0;
    auto check = [&](const sfs::path& original, char drive, const std::string& zelTarget) {
        sfs::path installed = sfs::path(zel::driveRoot(*m, drive - 'A')) / TOOLKIT_FOLDER / hostPart(zelTarget);
        auto want = readFile(original.string());
        auto got = readFile(installed.string());
        ++checked;
        if (!want || !got || *want != *got) {
            if (++wrong <= MISSING_NAMED)
                std::printf("  MISSING OR DIFFERENT: %c%s\\%s\n", drive, onDrive.c_str(), zelTarget.c_str());
            return;
        }
        size_t cut = zelTarget.rfind('\\');
        std::string dir = cut == std::string::npos ? "" : "\\" + zelTarget.substr(0, cut);
        Arrived& f = folders[std::string(1, drive) + onDrive + dir];
        f.files += 1;
        f.bytes += got->size();
    };
    size_t setFiles = 0, twice = 0, stayed = 0;
    std::vector<std::string> twiceTrees, stayedTrees;
    std::set<char> twiceDrives;
    for (const Placement& p : PLACEMENTS) {
        // The older system's installer reads ZELHELP, the tools' help, where
        // the newer one reads the samples' help CARHELP: CARHELP stays on
        // the diskettes, and ZELHELP lands where the tools' own copy does.
        bool stays = demo.version == 10 && std::string(p.tree) == "CARHELP";
        size_t before = checked, files = 0;
        std::string unlisted;  // why a tree cannot be walked; its files then go unchecked
        walkFiles(
            sfs::path(demo.media) / hostPart(p.tree),
            [&](const FoundFile& f) {
                if (!f.regular) return true;
                ++files;
                if (stays) return true;
                std::string rel = std::string(p.tree) + "\\" + f.relative;
                for (int g = 0; g < GROUPS; ++g) {
                    if (!(p.groups & (1 << g))) continue;
                    // The merged folders go onto the drive of Development Tools
                    // when that group is installed, as it is here.
                    if (p.fixed)
                        check(f.host, GROUP_DRIVE[DEVELOPMENT_TOOLS],
                              std::string(p.fixed) + "\\" + f.host.filename().string());
                    else
                        check(f.host, GROUP_DRIVE[g], rel);
                }
                return true;
            },
            unlisted);
        setFiles += files;
        if (stays) {
            stayed += files;
            stayedTrees.push_back(p.tree);
        } else if (checked - before > files) {
            twice += checked - before - files;
            twiceTrees.push_back(p.tree);
            for (int g = 0; g < GROUPS; ++g)
                if (p.groups & (1 << g)) twiceDrives.insert(GROUP_DRIVE[g]);
        }
    }
    check(sfs::path(demo.media) / "READ.ME", GROUP_DRIVE[DEVELOPMENT_TOOLS], "READ.ME");
    auto list = [](const std::vector<std::string>& names) {
        std::string out;
        for (size_t i = 0; i < names.size(); ++i)
            out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        return out;
    };

    std::printf("\nzel demo: where the files went (checked against the media, unpacked):\n");
    printFolders(folders);
    if (wrong == 0)
        std::printf("\nzel demo: all %zu installed files are in place and equal to the media's:\n", checked);
    else
        std::printf("\nzel demo: %zu of %zu installed files are missing or different; the installed files are:\n",
                    wrong, checked);
    int w = static_cast<int>(std::to_string(checked).size());
    std::printf("    %*zu  the set's files, as zel disks counted them\n", w, setFiles);
    std::vector<std::string> drives;
    for (char d : twiceDrives) drives.push_back(std::string("on ") + d + ":");
    if (twice)
        std::printf("  + %*zu  of %s once more: two groups install them, %s\n", w, twice, list(twiceTrees).c_str(),
                    list(drives).c_str());
    if (stayed)
        std::printf("  - %*zu  of %s, which this installer leaves on the diskettes\n", w, stayed,
                    list(stayedTrees).c_str());
    std::printf("  + %*d  READ.ME, from the root of diskette 1\n", w, 1);
    return wrong;
}

// After the older system's installation: what it left for the desktop, the
// machine moved to version 20, the command file run there, and the desktop.
int showUpgrade(const DemoMachine& demo) {
    std::string error;
    auto machine = zel::loadMachine(demo.folder, error);
    if (!machine) return complain(cmd, error);
    std::string file = zel::driveRoot(*machine, machine->boot - 'A') + "/ZEL/INSTALL/TKINSTAL.CMD";
    std::printf("\nzel demo: the older system's installation left no desktop objects and CONFIG.SYS as it was;\n"
                "          it wrote C:\\ZEL\\INSTALL\\TKINSTAL.CMD for the newer system:\n");
    if (auto text = readFile(file)) {
        std::istringstream in(*text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::printf("  %s\n", line.c_str());
        }
    }
    std::printf("\nzel demo: moving the machine to version 20 (zel set %s --version 20) and running the command file\n",
                demo.folder.c_str());
    SetOptions s;
    s.machine = demo.folder;
    s.hasVersion = true;
    s.version = 20;
    if (int rc = cmdSet(s); rc != 0) return rc;
    RunOptions r;
    r.machine = demo.folder;
    r.transcript = demo.transcript;
    r.program = "C:\\ZEL\\INSTALL\\TKINSTAL.CMD";
    std::fflush(stdout);
    int code = cmdRun(r);
    std::printf("\nzel demo: the command file ended with exit code %d; the desktop now holds:\n", code);
    std::fflush(stdout);
    cmdDesktop(demo.folder);
    return code;
}

int runHeadless(const DemoMachine& demo) {
    std::error_code ec;
    const std::string& script = demo.script;

    std::printf("zel demo: no window; running  zel run %s --headless --script %s --transcript %s -- '%s'\n\n",
                demo.folder.c_str(), script.c_str(), demo.transcript.c_str(), demo.installer);
    RunOptions r;
    r.machine = demo.folder;
    r.headless = true;
    r.script = script;
    r.transcript = demo.transcript;
    r.program = demo.installer;
    int code = cmdRun(r);

    std::printf("zel demo: %s ended with exit code %d. The transcript (%s), without its text lines:\n",
                demo.program, code, demo.transcript.c_str());
    // The transcript without its control text lines (they are in the file).
    if (auto t = readFile(demo.transcript)) {
        std::istringstream in(*t);
        std::string line;
        while (std::getline(in, line))
            if (line.find(" text ") == std::string::npos) std::printf("%s\n", line.c_str());
    }
    std::vector<std::string> pictures;
    for (const auto& entry : sfs::directory_iterator(demo.screenshots, ec))
        if (entry.path().extension() == ".png") pictures.push_back(entry.path().string());
    std::sort(pictures.begin(), pictures.end());
    std::printf("\nzel demo: screenshots:\n");
    for (const std::string& p : pictures) std::printf("  %s\n", p.c_str());
    if (pictures.empty()) std::printf("  (none)\n");
    size_t wrong = reportPlacement(demo);
    if (code == 0 && wrong) return complain(cmd, "the installed files do not match the diskette set");
    if (code == 0 && demo.version == 10) code = showUpgrade(demo);
    return code;
}

int cmdDemo(const std::string& folderIn, int version) {
    std::string folder = absolutePath(folderIn.empty() ? ZEL_DEMO_MACHINE : folderIn);
    DemoMachine demo;
    if (version != 10 && version != 20) return usageComplaint(cmd, "--version must be 20 or 10");
    demo.version = version;
    if (version == 10) {
        demo.installer = "A:\\INSTALL.EXE";
        demo.program = "INSTALL.EXE";
    }
    std::string error;
    if (!buildDemoMachine(folder, demo, error) || !writeDemoScript(demo, error)) return complain(cmd, error);
    return hostHasDisplay() ? runInWindow(demo) : runHeadless(demo);
}

struct DemoOptions {
    std::string folder;
    int version = 20;
};

}  // namespace

Subcommand addDemoCommand(CLI::App& app) {
    auto o = std::make_shared<DemoOptions>();
    std::string description =
        "Create the demo machine (boot C:, data drives D: and E:, a " +
        std::string(zel::geometry::DEFAULT_DISKETTE.inches) +
        " drive A:) with the toolkit's whole diskette set (zel disks) on its shelf and diskette 1 in A:, then run "
        "A:\\CASTOR32.EXE: in a window when there is a display, otherwise headless under the demo script, which "
        "installs the three groups, swapping diskettes, and prints where the files went (ZEL_DEMO_HEADLESS=1 "
        "forces this). An older demo machine in the folder is replaced.";
    CLI::App* c = app.add_subcommand("demo", description);
    c->add_option("FOLDER", o->folder, "The demo machine folder (default " ZEL_DEMO_MACHINE ")");
    c->add_option("--version", o->version,
                  "The system version: 20 runs A:\\CASTOR32.EXE; 10 the older system's A:\\INSTALL.EXE, then "
                  "moves the machine to version 20 and runs the command file it left")
        ->check(CLI::IsMember({10, 20}));
    return {c, [o] { return cmdDemo(o->folder, o->version); }};
}

}  // namespace zeltool
