// zel new and zel set: a machine made from options, and its settings
// changed.
#include "commands.h"

#include "control/drives.h"
#include "control/geometry.h"
#include "control/machine.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

namespace geometry = zel::geometry;

// Free bytes asked for per drive (0: none asked for).
using FreeBytes = std::array<uint64_t, 26>;

// The folders of the boot drive that every new machine has.
constexpr const char* BOOT_FOLDERS[] = {"ZEL/HELP", "ZEL/INSTALL", "ZEL/SYSTEM"};

// Takes digits only, so a sign, a blank or an empty text is refused, and out is written only on
// success. Leading zeros are fine but count towards the length limit.
bool parseCount(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 19) return false;  // 19 digits always fit in 64 bits
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}

struct DriveOption {
    int drive = -1;
    std::string value;  // after '=', "" when none
};

// Both kinds of drive option go through here: "D=5000000" gives drive 3 and value "5000000", "d:"
// gives drive 3 and "". What the value means is left to the caller.
bool parseDriveOption(const std::string& text, const char* option, DriveOption& out, std::string& error) {
    size_t eq = text.find('=');
    std::string letter = text.substr(0, eq);
    auto d = driveIndex(letter);
    if (!d) {
        error = std::string(option) + " " + text + ": not a drive letter (A to Z)";
        return false;
    }
    out.drive = *d;
    out.value = eq == std::string::npos ? "" : text.substr(eq + 1);
    // "D=" is refused rather than read as plain "D", so a forgotten number does not pass as no
    // number asked for.
    if (eq != std::string::npos && out.value.empty()) {
        error = std::string(option) + " " + text + ": nothing after '='";
        return false;
    }
    return true;
}

// The settings `zel new` and `zel set` check alike.
bool checkVersion(int version, std::string& error) {
    if (version == 20 || version == 10) return true;
    error = "--version must be 20 or 10, not " + std::to_string(version);
    return false;
}

// The limits are the printable ASCII range, space included. An accented letter in UTF-8 has two
// bytes or more and fails on its size.
bool parseDecimal(const std::string& text, char& out, std::string& error) {
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) < 0x20 ||
        static_cast<unsigned char>(text[0]) > 0x7E) {
        error = "--decimal must be one printable character, not \"" + text + "\"";
        return false;
    }
    out = text[0];
    return true;
}

// The screen sizes a machine file takes, each way.
constexpr uint64_t MIN_SCREEN = 64;
constexpr uint64_t MAX_SCREEN = 16384;

// Cuts at the first x: "640x480" gives 640 and 480, while "640x480x2" fails because "480x2" is not
// all digits. Width and height are written only when both are good.
bool parseScreen(const std::string& text, int& width, int& height, std::string& error) {
    size_t x = text.find_first_of("xX");
    uint64_t w = 0, h = 0;
    // The npos test must come first: npos + 1 wraps to 0, and the whole text would be read as the
    // height.
    if (x == std::string::npos || !parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h) ||
        w < MIN_SCREEN || h < MIN_SCREEN || w > MAX_SCREEN || h > MAX_SCREEN) {
        error = "--screen must be WIDTHxHEIGHT (" + std::to_string(MIN_SCREEN) + " to " +
                std::to_string(MAX_SCREEN) + " each), not \"" + text + "\"";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// "3.5-inch 1.44 MB"
std::string describe(const geometry::Diskette& g) { return std::string(g.inches) + " " + g.capacity; }

// ----- the steps of createMachine -----

// The system settings: version, boot drive, decimal separator, screen.
bool takeSettings(const NewOptions& o, zel::MachineConfig& m, std::string& error) {
    // Works through the settings in order and stops at the first bad one, so m may be half filled
    // on false and must then be dropped. takeDrives needs the boot letter set here, so this runs
    // first.
    if (!checkVersion(o.version, error)) return false;
    m.version = o.version;
    auto boot = driveIndex(o.boot);
    if (!boot) {
        error = "--boot " + o.boot + ": not a drive letter (A to Z)";
        return false;
    }
    // Stored as a capital, whatever was typed: "d:" gives index 3 and so 'D'. Later code relies on
    // this when it takes m.boot - 'A' as an index.
    m.boot = static_cast<char>('A' + *boot);
    return parseDecimal(o.decimal, m.decimal, error) &&
           parseScreen(o.screen, m.screenWidth, m.screenHeight, error);
}

// The drives: --fixed replaces the default fixed drives (C and D),
// --diskette the default diskette drive (A). The boot drive is always a
// fixed drive; it is added when the --fixed list leaves it out.
bool takeDrives(const NewOptions& o, zel::MachineConfig& m, FreeBytes& freeBytes, std::string& error) {
    // Expects m with no drives yet and its boot letter set. With --boot C and --fixed E=1000, E
    // comes from the list with 1000 in freeBytes, C is added at the end without a figure, and D
    // does not exist.
    std::vector<std::string> fixed = o.fixed.empty() ? std::vector<std::string>{"C", "D"} : o.fixed;
    std::vector<std::string> diskette = o.diskette.empty() ? std::vector<std::string>{"A"} : o.diskette;
    // Shared by both loops, so a letter given as fixed and again as diskette is caught as well as
    // one repeated in a list.
    std::set<int> given;
    for (const std::string& f : fixed) {
        DriveOption option;
        if (!parseDriveOption(f, "--fixed", option, error)) return false;
        if (!given.insert(option.drive).second) {
            error = "drive " + letterOf(option.drive) + " is given twice";
            return false;
        }
        if (!option.value.empty()) {
            uint64_t n = 0;
            // Zero is refused because 0 in freeBytes already means that nothing was asked for.
            if (!parseCount(option.value, n) || n == 0) {
                error = "--fixed " + f + ": the free bytes must be a positive number";
                return false;
            }
            freeBytes[option.drive] = n;
        }
        m.drives[option.drive].kind = zel::DriveKind::Fixed;
        m.drives[option.drive].folder = "drives/" + letterOf(option.drive);
    }
    for (const std::string& f : diskette) {
        DriveOption option;
        if (!parseDriveOption(f, "--diskette", option, error)) return false;
        if (!given.insert(option.drive).second) {
            error = "drive " + letterOf(option.drive) + " is given twice";
            return false;
        }
        // A drive without a value gets the default size; any other value must be one that findSize
        // knows, or size is null.
        const geometry::Diskette* size =
            option.value.empty() ? &geometry::DEFAULT_DISKETTE : geometry::findSize(option.value);
        if (!size) {
            error = "--diskette " + f + ": the size must be " +
                    geometry::listed(geometry::eachRow([](const geometry::Diskette& g) {
                        return std::to_string(g.size) + " (" + g.inches + ")";
                    }));
            return false;
        }
        m.drives[option.drive].kind = zel::DriveKind::Diskette;
        m.drives[option.drive].disketteSize = size->size;
    }
    int boot = m.boot - 'A';
    zel::DriveConfig& bootDrive = m.drives[boot];
    if (bootDrive.kind == zel::DriveKind::Diskette) {
        error = "the boot drive " + letterOf(boot) + ": must be a fixed drive, not a diskette drive";
        return false;
    }
    if (bootDrive.kind == zel::DriveKind::None) {
        bootDrive.kind = zel::DriveKind::Fixed;
        bootDrive.folder = "drives/" + letterOf(boot);
    }
    return true;
}

// The machine folder must be new or empty; existed tells which.
bool checkFolder(const std::string& folder, bool& existed, std::string& error) {
    // existed is set before any refusal, because undoCreation later needs it to know whether the
    // folder itself may go.
    std::error_code ec;
    existed = sfs::exists(folder, ec);
    if (!existed) return true;
    if (!sfs::is_directory(folder, ec)) {
        error = folder + " exists and is not a folder";
        return false;
    }
    if (!sfs::is_empty(folder, ec)) {
        error = folder + " exists and is not empty; give a new or an empty folder";
        return false;
    }
    return true;
}

// The machine folder, its fixed drives' folders, and on the boot drive an
// empty CONFIG.SYS, the system folders, the system message file and the
// command processor that runs command files (.CMD), when there is one.
bool makeFolders(const zel::MachineConfig& m, const std::string& messages, const std::string& processor,
                 std::string& error) {
    // Works from the outside in: writeFile and copy_file create no folders, so each must exist
    // before a file goes into it. It stops at the first error and leaves what it made;
    // createMachine does the clearing up.
    sfs::path folder(m.folder);
    std::error_code ec;
    sfs::create_directories(folder, ec);
    if (ec) {
        error = m.folder + ": cannot be created: " + ec.message();
        return false;
    }
    for (const zel::DriveConfig& dc : m.drives) {
        if (dc.kind != zel::DriveKind::Fixed) continue;
        sfs::create_directories(folder / dc.folder, ec);
        if (ec) {
            error = (folder / dc.folder).string() + ": cannot be created: " + ec.message();
            return false;
        }
    }
    sfs::path bootRoot = folder / m.drives[m.boot - 'A'].folder;
    if (!writeFile((bootRoot / "CONFIG.SYS").string(), "", error)) return false;
    for (const char* sub : BOOT_FOLDERS) {
        sfs::create_directories(bootRoot / sub, ec);
        if (ec) {
            error = (bootRoot / sub).string() + ": cannot be created: " + ec.message();
            return false;
        }
    }
    // copy_file without options refuses an existing target, so this counts on a machine folder
    // that started empty. The folder ZEL/SYSTEM comes from BOOT_FOLDERS just above.
    sfs::copy_file(messages, bootRoot / "ZEL" / "SYSTEM" / "ZEL001.MSG", ec);
    if (ec) {
        error = "cannot copy " + messages + ": " + ec.message();
        return false;
    }
    if (!processor.empty()) {
        sfs::path target = bootRoot / "ZEL" / "CMD.EXE";
        sfs::copy_file(processor, target, ec);
        if (ec) {
            error = "cannot copy " + processor + ": " + ec.message();
            return false;
        }
        // Mode 755, whatever mode the source had: the owner may write, everyone may read and run
        // it.
        sfs::permissions(target,
                         sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                             sfs::perms::others_read | sfs::perms::others_exec,
                         ec);
    }
    return true;
}

// A drive given free bytes gets the capacity that leaves exactly those free
// now: what its folder already holds plus the free bytes.
void setCapacities(zel::MachineConfig& m, const FreeBytes& freeBytes) {
    // Must follow makeFolders, since the files put on the boot drive count as used: with 60000
    // bytes there and 1000000 asked for, the capacity becomes 1060000. Drives with no figure are
    // passed over and keep the capacity they had.
    for (int d = 0; d < 26; ++d) {
        if (freeBytes[d] == 0) continue;
        uint64_t used = zel::drives::usedBytes((sfs::path(m.folder) / m.drives[d].folder).string());
        m.drives[d].capacity = used + freeBytes[d];
    }
}

// Builds the text from the configuration, not from the disk, so it needs setCapacities to have
// run. The free bytes shown are those asked for, which the capacity was worked out to give.
std::string summaryOf(const zel::MachineConfig& m, const FreeBytes& freeBytes, bool hasProcessor) {
    sfs::path folder(m.folder);
    std::ostringstream s;
    s << "machine " << m.folder << ": version " << m.version << ", boot drive " << m.boot << ":, screen "
      << m.screenWidth << "x" << m.screenHeight << ", decimal '" << m.decimal << "'\n";
    for (int d = 0; d < 26; ++d) {
        const zel::DriveConfig& dc = m.drives[d];
        if (dc.kind == zel::DriveKind::Fixed) {
            s << "  " << letterOf(d) << ": fixed, " << (folder / dc.folder).string();
            if (dc.capacity) s << ", " << freeBytes[d] << " bytes free of " << dc.capacity;
            s << "\n";
        } else if (dc.kind == zel::DriveKind::Diskette) {
            s << "  " << letterOf(d) << ": diskette drive, " << describe(geometry::ofSize(dc.disketteSize))
              << ", empty\n";
        }
    }
    if (!hasProcessor)
        s << "  (no command processor: " << binDir() << "/cmd is not built, so " << m.drives[m.boot - 'A'].folder
          << "/ZEL/CMD.EXE is missing)\n";
    return s.str();
}

// Empties a folder that was empty (or absent) before a failed creation.
void undoCreation(const sfs::path& folder, bool existed) {
    // Right only for a folder that checkFolder accepted, since whatever is in it now is taken to
    // come from this creation. A folder that was there before is emptied but kept; a new one goes
    // as a whole.
    std::error_code ec;
    if (!existed) {
        sfs::remove_all(folder, ec);
        return;
    }
    for (const auto& entry : sfs::directory_iterator(folder, ec)) sfs::remove_all(entry.path(), ec);
}

int cmdNew(const NewOptions& o) {
    std::string error, summary;
    // The options first: a wrong one is a wrong command line.
    {
        // A trial run into objects that are thrown away: createMachine parses the same options
        // again. Errors found here end with 2 and the usage hint, errors from createMachine with
        // 1.
        zel::MachineConfig scratch;
        FreeBytes freeBytes{};
        if (!takeSettings(o, scratch, error) || !takeDrives(o, scratch, freeBytes, error))
            return usageComplaint("new", error);
    }
    if (!createMachine(o, error, summary)) return complain("new", error);
    std::fputs(summary.c_str(), stdout);
    return 0;
}

}  // namespace

// The options, the message file and the folder are checked before anything is written. Then come
// the folders, the capacities worked out from their contents, and the machine file, in that order.
// summary is set only on success.
bool createMachine(const NewOptions& o, std::string& error, std::string& summary) {
    zel::MachineConfig m;
    m.folder = absolutePath(o.machine);
    FreeBytes freeBytes{};
    if (!takeSettings(o, m, error) || !takeDrives(o, m, freeBytes, error)) return false;
    std::string messages = messageFileSource();
    if (messages.empty()) {
        error = "the system message file ZEL001.MSG is missing (looked in " + binDir() +
                "/../share and the source tree); build the project first";
        return false;
    }
    bool existed = false;
    if (!checkFolder(m.folder, existed, error)) return false;

    // From here on a failure leaves the folder as it was found.
    auto fail = [&](const std::string& what) {
        error = what;
        undoCreation(m.folder, existed);
        return false;
    };
    // A missing command processor is no error: the machine is made without CMD.EXE and the summary
    // says so.
    std::string processor = commandProcessorSource();
    std::string werr;
    if (!makeFolders(m, messages, processor, werr)) return fail(werr);
    setCapacities(m, freeBytes);
    if (!zel::saveMachine(m, werr)) return fail(werr);
    // Loading the file just saved shows that it can be read before success is reported; the loaded
    // copy is dropped.
    if (!zel::loadMachine(m.folder, werr)) return fail("the new machine file does not read back: " + werr);
    summary = summaryOf(m, freeBytes, !processor.empty());
    return true;
}

// Changes are made in a copy and saved once, after the given values have passed their checks, so a
// bad one leaves the machine file as it was. No setting, or a bad one, returns 2; a machine that
// cannot be loaded or saved returns 1.
int cmdSet(const SetOptions& o) {
    const char* cmd = "set";
    if (!o.hasVersion && !o.hasDecimal && !o.hasScreen)
        return usageComplaint(cmd, "nothing to change: give --version 10|20 (or --decimal C, --screen WxH)");
    std::string error;
    zel::MachineConfig changed;
    {
        auto m = loadMachineFor(cmd, o.machine);
        if (!m) return 1;
        changed = *m;
    }
    const zel::MachineConfig before = changed;
    if (o.hasVersion) {
        if (!checkVersion(o.version, error)) return usageComplaint(cmd, error);
        changed.version = o.version;
    }
    if (o.hasDecimal && !parseDecimal(o.decimal, changed.decimal, error)) return usageComplaint(cmd, error);
    if (o.hasScreen && !parseScreen(o.screen, changed.screenWidth, changed.screenHeight, error))
        return usageComplaint(cmd, error);
    if (!zel::saveMachine(changed, error)) return complain(cmd, error);

    std::printf("machine %s:", changed.folder.c_str());
    // A blank goes before the first change and a comma before those that follow: "version 20 ->
    // 10, screen 640x480 -> 800x600".
    const char* sep = " ";
    if (o.hasVersion) {
        std::printf("%sversion %d -> %d", sep, before.version, changed.version);
        sep = ", ";
    }
    if (o.hasDecimal) {
        std::printf("%sdecimal '%c' -> '%c'", sep, before.decimal, changed.decimal);
        sep = ", ";
    }
    if (o.hasScreen)
        std::printf("%sscreen %dx%d -> %dx%d", sep, before.screenWidth, before.screenHeight, changed.screenWidth,
                    changed.screenHeight);
    std::printf("\n");
    return 0;
}

// Only describes the options; the work is done when the returned function is called. CLI11 writes
// the parsed values into *o after this function has returned, so the options live in a shared
// object that the returned lambda keeps alive.
Subcommand addNewCommand(CLI::App& app) {
    auto o = std::make_shared<NewOptions>();
    std::string description =
        "Create a machine folder. Defaults: version 20, boot drive C, fixed drives C and D, diskette drive A (" +
        std::string(geometry::DEFAULT_DISKETTE.inches) +
        "), decimal \".\", screen 640x480. Any --fixed replaces the default fixed drives and any --diskette the "
        "default diskette drive with exactly the ones given; the boot drive is always a fixed drive (added if the "
        "--fixed list leaves it out). Fixed drive X lives in MACHINE/drives/X/; the boot drive gets an empty "
        "CONFIG.SYS, \\ZEL\\HELP\\, \\ZEL\\INSTALL\\, the system message file \\ZEL\\SYSTEM\\ZEL001.MSG "
        "and the command processor \\ZEL\\CMD.EXE, which runs command files (.CMD).";
    CLI::App* c = app.add_subcommand("new", description);
    c->add_option("MACHINE", o->machine, "The machine folder (new, or empty)")->required();
    c->add_option("--version", o->version, "Major system version: 20 or 10")
        ->check(CLI::IsMember({10, 20}))
        ->capture_default_str();
    c->add_option("--boot", o->boot, "Boot drive letter")->capture_default_str();
    c->add_option("--fixed", o->fixed,
                  "A fixed drive X; X=FREEBYTES gives it a capacity that leaves FREEBYTES free right after "
                  "creation (repeatable)")
        ->type_name("X[=FREEBYTES]");
    // The sizes in the help come from the geometry table, so a new row shows up by itself. The
    // default is found by address, so eachRow must pass on the table's own rows, not copies.
    std::string sizes = geometry::listed(geometry::eachRow([](const geometry::Diskette& g) {
        return "X=" + std::to_string(g.size) + " (" + describe(g) +
               (&g == &geometry::DEFAULT_DISKETTE ? ", the default" : "") + ")";
    }));
    std::string sizeNames = geometry::listed(
        geometry::eachRow([](const geometry::Diskette& g) { return std::to_string(g.size); }), "|", "|");
    c->add_option("--diskette", o->diskette, "A diskette drive X; " + sizes + " (repeatable)")
        ->type_name("X[=" + sizeNames + "]");
    c->add_option("--decimal", o->decimal, "The country's decimal separator (one character)")
        ->capture_default_str();
    c->add_option("--screen", o->screen, "Screen size WIDTHxHEIGHT")->capture_default_str();
    return {c, [o] { return cmdNew(*o); }};
}

Subcommand addSetCommand(CLI::App& app) {
    auto o = std::make_shared<SetOptions>();
    CLI::App* c = app.add_subcommand(
        "set",
        "Change settings of a machine: zel set MACHINE --version 10|20 [--decimal C] [--screen WxH]. The settings "
        "not given stay as they are; at least one must be given. The values are checked as zel new checks them.");
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    CLI::Option* version =
        c->add_option("--version", o->version, "Major system version: 20 or 10")->check(CLI::IsMember({10, 20}));
    CLI::Option* decimal =
        c->add_option("--decimal", o->decimal, "The country's decimal separator (one character)");
    CLI::Option* screen = c->add_option("--screen", o->screen, "Screen size WIDTHxHEIGHT");
    // The counts are valid only after parsing, so they are read when the command runs. They tell
    // an option that was left out from one given with the value its field already had. The option
    // objects belong to the app, so these pointers hold only as long as it lives.
    return {c, [o, version, decimal, screen] {
                o->hasVersion = version->count() > 0;
                o->hasDecimal = decimal->count() > 0;
                o->hasScreen = screen->count() > 0;
                return cmdSet(*o);
            }};
}

}  // namespace zeltool
