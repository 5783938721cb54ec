// zel new, label, insert, eject, desktop, and the helpers the subcommands share.
#include "commands.h"

#include "control/drives.h"
#include "control/machine.h"
#include "control/transcript.h"
#include "objects/store.h"

#include <zel/desktop.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#ifndef ZEL_MESSAGE_SOURCE
#define ZEL_MESSAGE_SOURCE ""
#endif

namespace sfs = std::filesystem;

namespace zeltool {

int complain(const char* cmd, const std::string& message) {
    std::fprintf(stderr, "zel %s: %s\n", cmd, message.c_str());
    return 1;
}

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

std::string messageFileSource() {
    std::error_code ec;
    sfs::path beside = sfs::path(binDir()) / ".." / "share" / "ZEL001.MSG";
    if (sfs::is_regular_file(beside, ec)) return beside.lexically_normal().string();
    if (*ZEL_MESSAGE_SOURCE && sfs::is_regular_file(ZEL_MESSAGE_SOURCE, ec)) return ZEL_MESSAGE_SOURCE;
    return "";
}

std::string commandProcessorSource() {
    std::error_code ec;
    sfs::path beside = sfs::path(binDir()) / "cmd";
    return ::access(beside.c_str(), X_OK) == 0 && sfs::is_regular_file(beside, ec) ? beside.string() : "";
}

bool isCommandFile(const std::string& zelPath) {
    if (zelPath.size() < 4) return false;
    std::string tail = zelPath.substr(zelPath.size() - 4);
    for (char& c : tail)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return tail == ".CMD";
}

std::optional<int> driveIndex(const std::string& text) {
    if (text.empty() || text.size() > 2 || (text.size() == 2 && text[1] != ':')) return std::nullopt;
    char c = text[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return std::nullopt;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

bool writeFile(const std::string& path, const std::string& data, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

namespace {

std::string letterOf(int d) { return std::string(1, static_cast<char>('A' + d)); }

bool parseCount(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 19) return false;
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

bool parseDecimal(const std::string& text, char& out, std::string& error) {
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) < 0x20 || static_cast<unsigned char>(text[0]) > 0x7E) {
        error = "--decimal must be one printable character, not \"" + text + "\"";
        return false;
    }
    out = text[0];
    return true;
}

bool parseScreen(const std::string& text, int& width, int& height, std::string& error) {
    size_t x = text.find_first_of("xX");
    uint64_t w = 0, h = 0;
    if (x == std::string::npos || !parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h) || w < 64 ||
        h < 64 || w > 16384 || h > 16384) {
        error = "--screen must be WIDTHxHEIGHT (64 to 16384 each), not \"" + text + "\"";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Empties a folder that was empty (or absent) before a failed creation.
void undoCreation(const sfs::path& folder, bool existed) {
    std::error_code ec;
    if (!existed) {
        sfs::remove_all(folder, ec);
        return;
    }
    for (const auto& entry : sfs::directory_iterator(folder, ec)) sfs::remove_all(entry.path(), ec);
}

}  // namespace

bool createMachine(const NewOptions& o, std::string& error, std::string& summary) {
    zel::MachineConfig m;
    m.folder = absolutePath(o.machine);

    if (!checkVersion(o.version, error)) return false;
    m.version = o.version;
    auto boot = driveIndex(o.boot);
    if (!boot) {
        error = "--boot " + o.boot + ": not a drive letter (A to Z)";
        return false;
    }
    m.boot = static_cast<char>('A' + *boot);
    if (!parseDecimal(o.decimal, m.decimal, error)) return false;
    if (!parseScreen(o.screen, m.screenWidth, m.screenHeight, error)) return false;

    // The drives: --fixed replaces the default fixed drives (C and D),
    // --diskette the default diskette drive (A). The boot drive is always a
    // fixed drive; it is added when the --fixed list leaves it out.
    std::vector<std::string> fixed = o.fixed.empty() ? std::vector<std::string>{"C", "D"} : o.fixed;
    std::vector<std::string> diskette = o.diskette.empty() ? std::vector<std::string>{"A"} : o.diskette;
    std::array<uint64_t, 26> freeBytes{};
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
        int size = 35;
        if (option.value == "525") size = 525;
        else if (!option.value.empty() && option.value != "35") {
            error = "--diskette " + f + ": the size must be 35 (3.5-inch) or 525 (5.25-inch)";
            return false;
        }
        m.drives[option.drive].kind = zel::DriveKind::Diskette;
        m.drives[option.drive].disketteSize = size;
    }
    zel::DriveConfig& bootDrive = m.drives[*boot];
    if (bootDrive.kind == zel::DriveKind::Diskette) {
        error = "the boot drive " + letterOf(*boot) + ": must be a fixed drive, not a diskette drive";
        return false;
    }
    if (bootDrive.kind == zel::DriveKind::None) {
        bootDrive.kind = zel::DriveKind::Fixed;
        bootDrive.folder = "drives/" + letterOf(*boot);
    }

    std::string messages = messageFileSource();
    if (messages.empty()) {
        error = "the system message file ZEL001.MSG is missing (looked in " + binDir() +
                "/../share and the source tree); build the project first";
        return false;
    }

    sfs::path folder(m.folder);
    std::error_code ec;
    bool existed = sfs::exists(folder, ec);
    if (existed) {
        if (!sfs::is_directory(folder, ec)) {
            error = m.folder + " exists and is not a folder";
            return false;
        }
        if (!sfs::is_empty(folder, ec)) {
            error = m.folder + " exists and is not empty; give a new or an empty folder";
            return false;
        }
    }

    auto fail = [&](const std::string& what) {
        error = what;
        undoCreation(folder, existed);
        return false;
    };
    sfs::create_directories(folder, ec);
    if (ec) return fail(m.folder + ": cannot be created: " + ec.message());
    for (int d = 0; d < 26; ++d) {
        if (m.drives[d].kind != zel::DriveKind::Fixed) continue;
        sfs::create_directories(folder / m.drives[d].folder, ec);
        if (ec) return fail((folder / m.drives[d].folder).string() + ": cannot be created: " + ec.message());
    }
    sfs::path bootRoot = folder / bootDrive.folder;
    std::string werr;
    if (!writeFile((bootRoot / "CONFIG.SYS").string(), "", werr)) return fail(werr);
    for (const char* sub : {"ZEL/HELP", "ZEL/INSTALL", "ZEL/SYSTEM"}) {
        sfs::create_directories(bootRoot / sub, ec);
        if (ec) return fail((bootRoot / sub).string() + ": cannot be created: " + ec.message());
    }
    sfs::copy_file(messages, bootRoot / "ZEL" / "SYSTEM" / "ZEL001.MSG", ec);
    if (ec) return fail("cannot copy " + messages + ": " + ec.message());
    // The command processor that runs command files (.CMD).
    std::string processor = commandProcessorSource();
    if (!processor.empty()) {
        sfs::path target = bootRoot / "ZEL" / "CMD.EXE";
        sfs::copy_file(processor, target, ec);
        if (ec) return fail("cannot copy " + processor + ": " + ec.message());
        sfs::permissions(target, sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                                     sfs::perms::others_read | sfs::perms::others_exec, ec);
    }

    // A drive given free bytes gets the capacity that leaves exactly those
    // free now: what its folder already holds plus the free bytes.
    for (int d = 0; d < 26; ++d) {
        if (freeBytes[d] == 0) continue;
        uint64_t used = zel::drives::usedBytes((folder / m.drives[d].folder).string());
        m.drives[d].capacity = used + freeBytes[d];
    }

    if (!zel::saveMachine(m, werr)) return fail(werr);
    if (!zel::loadMachine(m.folder, werr)) return fail("the new machine file does not read back: " + werr);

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
            s << "  " << letterOf(d) << ": diskette drive, "
              << (dc.disketteSize == 525 ? "5.25-inch 1.2 MB" : "3.5-inch 1.44 MB") << ", empty\n";
        }
    }
    if (processor.empty())
        s << "  (no command processor: " << binDir() << "/cmd is not built, so " << bootDrive.folder
          << "/ZEL/CMD.EXE is missing)\n";
    summary = s.str();
    return true;
}

int cmdNew(const NewOptions& o) {
    std::string error, summary;
    if (!createMachine(o, error, summary)) return complain("new", error);
    std::fputs(summary.c_str(), stdout);
    return 0;
}

bool writeLabel(const std::string& folderIn, const std::string& label, std::string& error) {
    std::string folder = absolutePath(folderIn);
    std::error_code ec;
    if (!sfs::is_directory(folder, ec)) {
        error = folder + " is not a folder";
        return false;
    }
    if (label.size() > 11) {
        error = "the label \"" + label + "\" has " + std::to_string(label.size()) +
                " characters; a volume label has at most 11";
        return false;
    }
    for (unsigned char c : label) {
        if (c < 0x20 || c > 0x7E) {
            error = "a volume label holds printable characters only";
            return false;
        }
    }
    sfs::path file = sfs::path(folder) / zel::LABEL_FILE;
    if (label.empty()) {
        sfs::remove(file, ec);
        if (ec) {
            error = file.string() + ": cannot be removed: " + ec.message();
            return false;
        }
        return true;
    }
    std::string temp = file.string() + ".tmp";
    if (!writeFile(temp, label, error)) return false;
    sfs::rename(temp, file, ec);
    if (ec) {
        sfs::remove(temp, ec);
        error = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

int cmdLabel(const std::string& folder, const std::string& label) {
    std::string error;
    if (!writeLabel(folder, label, error)) return complain("label", error);
    if (label.empty())
        std::printf("%s: no volume label\n", absolutePath(folder).c_str());
    else
        std::printf("%s: volume label \"%s\"\n", absolutePath(folder).c_str(), label.c_str());
    return 0;
}

namespace {

std::optional<zel::MachineConfig> loadFor(const char* cmd, const std::string& machine) {
    std::string error;
    std::string folder = absolutePath(machine);
    std::error_code ec;
    if (!sfs::exists(sfs::path(folder) / zel::MACHINE_FILE, ec)) {
        complain(cmd, "there is no machine in " + folder + " (no " + zel::MACHINE_FILE +
                          "); make one with `zel new " + machine + "`");
        return std::nullopt;
    }
    auto m = zel::loadMachine(folder, error);
    if (!m) complain(cmd, error);
    return m;
}

bool disketteDrive(const char* cmd, const zel::MachineConfig& m, const std::string& drive, int& d) {
    auto idx = driveIndex(drive);
    if (!idx) {
        complain(cmd, "\"" + drive + "\" is not a drive (A: to Z:)");
        return false;
    }
    d = *idx;
    if (m.drives[d].kind != zel::DriveKind::Diskette) {
        complain(cmd, "drive " + letterOf(d) + ": is not a diskette drive of " + m.folder);
        return false;
    }
    return true;
}

}  // namespace

bool insertDiskette(const std::string& machine, int d, const std::string& folderIn, std::string& error) {
    auto m = zel::loadMachine(absolutePath(machine), error);
    if (!m) return false;
    std::string folder = absolutePath(folderIn);
    std::error_code ec;
    if (!sfs::is_directory(folder, ec)) {
        error = folder + " is not a folder (a diskette is a folder)";
        return false;
    }
    m->drives[d].diskette = folder;
    bool known = false;
    for (const std::string& disk : m->shelf) known = known || absolutePath(disk) == folder;
    if (!known) m->shelf.push_back(folder);
    return zel::saveMachine(*m, error);
}

int cmdInsert(const std::string& machine, const std::string& drive, const std::string& folder) {
    auto m = loadFor("insert", machine);
    if (!m) return 1;
    int d = 0;
    if (!disketteDrive("insert", *m, drive, d)) return 1;
    std::string error;
    if (!insertDiskette(machine, d, folder, error)) return complain("insert", error);
    std::printf("drive %s: holds %s\n", letterOf(d).c_str(), absolutePath(folder).c_str());
    return 0;
}

int cmdEject(const std::string& machine, const std::string& drive) {
    auto m = loadFor("eject", machine);
    if (!m) return 1;
    int d = 0;
    if (!disketteDrive("eject", *m, drive, d)) return 1;
    m->drives[d].diskette.clear();
    std::string error;
    if (!zel::saveMachine(*m, error)) return complain("eject", error);
    std::printf("drive %s: is empty\n", letterOf(d).c_str());
    return 0;
}

int cmdSet(const SetOptions& o) {
    const char* cmd = "set";
    if (!o.hasVersion && !o.hasDecimal && !o.hasScreen)
        return complain(cmd, "nothing to change: give --version 10|20 (or --decimal C, --screen WxH)");
    std::string error;
    zel::MachineConfig changed;
    {
        auto m = loadFor(cmd, o.machine);
        if (!m) return 1;
        changed = *m;
    }
    const zel::MachineConfig before = changed;
    if (o.hasVersion) {
        if (!checkVersion(o.version, error)) return complain(cmd, error);
        changed.version = o.version;
    }
    if (o.hasDecimal && !parseDecimal(o.decimal, changed.decimal, error)) return complain(cmd, error);
    if (o.hasScreen && !parseScreen(o.screen, changed.screenWidth, changed.screenHeight, error))
        return complain(cmd, error);
    if (!zel::saveMachine(changed, error)) return complain(cmd, error);

    std::printf("machine %s:", changed.folder.c_str());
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

namespace {

// One folder's contents, depth first, in the order they were created.
void printObjects(const zel::objects::Store& store, const std::string& location, int depth,
                  std::set<std::string>& shown, std::set<ULONG>& printed) {
    if (!shown.insert(location).second) return;  // a folder inside itself: shown once
    for (const zel::objects::ObjectRecord& o : store.objects) {
        if (o.location != location) continue;
        printed.insert(o.handle);
        std::printf("%*s%s (%s%s%s)", 2 * depth, "", zel::transcript::quote(o.title).c_str(), o.className.c_str(),
                    o.objectId.empty() ? "" : " ", o.objectId.c_str());
        if (!o.setup.empty()) std::printf(" %s", o.setup.c_str());
        std::printf("\n");
        if (!o.objectId.empty()) printObjects(store, o.objectId, depth + 1, shown, printed);
    }
}

}  // namespace

// The desktop as a tree: each object with its title (quoted), its class, its
// object id and its setup string, folders' contents indented below them;
// then the registered classes with their modules.
int cmdDesktop(const std::string& machine) {
    auto m = loadFor("desktop", machine);
    if (!m) return 1;
    std::string error;
    auto store = zel::objects::readStore(*m, error);
    if (!store) return complain("desktop", error);
    std::printf("Desktop of %s\n", m->folder.c_str());
    std::set<std::string> shown;
    std::set<ULONG> printed;
    printObjects(*store, DK_DESKTOP_ID, 1, shown, printed);
    if (store->objects.empty()) std::printf("  (empty)\n");
    bool header = false;
    for (const zel::objects::ObjectRecord& o : store->objects) {
        if (printed.count(o.handle)) continue;
        if (!header) std::printf("Not on the desktop (their folder is missing):\n");
        header = true;
        std::printf("  %s (%s) in %s\n", zel::transcript::quote(o.title).c_str(), o.className.c_str(),
                    o.location.c_str());
    }
    if (!store->classes.empty()) {
        std::printf("Registered classes:\n");
        for (const zel::objects::ClassRecord& c : store->classes)
            std::printf("  %s %s\n", c.name.c_str(), c.module.c_str());
    }
    return 0;
}

}  // namespace zeltool
