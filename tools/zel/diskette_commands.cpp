// zel label, insert and eject: diskettes, their labels and the drives that
// hold them.
#include "commands.h"

#include "control/machine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

// The most characters a volume label has.
constexpr size_t LABEL_LENGTH = 11;

}  // namespace

bool writeLabel(const std::string& folderIn, const std::string& label, std::string& error) {
    std::string folder = absolutePath(folderIn);
    std::error_code ec;
    if (!sfs::is_directory(folder, ec)) {
        error = folder + " is not a folder";
        return false;
    }
    if (label.size() > LABEL_LENGTH) {
        error = "the label \"" + label + "\" has " + std::to_string(label.size()) +
                " characters; a volume label has at most " + std::to_string(LABEL_LENGTH);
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

namespace {

int cmdLabel(const std::string& folder, const std::string& label) {
    std::string error;
    if (!writeLabel(folder, label, error)) return complain("label", error);
    if (label.empty())
        std::printf("%s: no volume label\n", absolutePath(folder).c_str());
    else
        std::printf("%s: volume label \"%s\"\n", absolutePath(folder).c_str(), label.c_str());
    return 0;
}

// The diskette drive a command names; false after a complaint.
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

int cmdInsert(const std::string& machine, const std::string& drive, const std::string& folder) {
    auto m = loadMachineFor("insert", machine);
    if (!m) return 1;
    int d = 0;
    if (!disketteDrive("insert", *m, drive, d)) return 1;
    std::string error;
    if (!insertDiskette(machine, d, folder, error)) return complain("insert", error);
    std::printf("drive %s: holds %s\n", letterOf(d).c_str(), absolutePath(folder).c_str());
    return 0;
}

int cmdEject(const std::string& machine, const std::string& drive) {
    auto m = loadMachineFor("eject", machine);
    if (!m) return 1;
    int d = 0;
    if (!disketteDrive("eject", *m, drive, d)) return 1;
    m->drives[d].diskette.clear();
    std::string error;
    if (!zel::saveMachine(*m, error)) return complain("eject", error);
    std::printf("drive %s: is empty\n", letterOf(d).c_str());
    return 0;
}

struct LabelOptions {
    std::string folder, label;
};

// The options of insert and eject.
struct DriveOptions {
    std::string machine, drive, folder;
};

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

Subcommand addLabelCommand(CLI::App& app) {
    auto o = std::make_shared<LabelOptions>();
    CLI::App* c =
        app.add_subcommand("label", "Give a diskette folder (or any drive folder) its volume label (at most " +
                                        std::to_string(LABEL_LENGTH) + " characters; \"\" removes it)");
    c->add_option("FOLDER", o->folder, "The folder")->required();
    c->add_option("LABEL", o->label, "The volume label, e.g. \"ZEL TLKT 1\"")->required();
    return {c, [o] { return cmdLabel(o->folder, o->label); }};
}

Subcommand addInsertCommand(CLI::App& app) {
    auto o = std::make_shared<DriveOptions>();
    CLI::App* c = app.add_subcommand(
        "insert", "Put a diskette (a folder) into a diskette drive of the machine, and on its shelf");
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    c->add_option("DRIVE", o->drive, "The diskette drive, e.g. A:")->required();
    c->add_option("FOLDER", o->folder, "The diskette folder (stored as an absolute path)")->required();
    return {c, [o] { return cmdInsert(o->machine, o->drive, o->folder); }};
}

Subcommand addEjectCommand(CLI::App& app) {
    auto o = std::make_shared<DriveOptions>();
    CLI::App* c = app.add_subcommand("eject", "Take the diskette out of a diskette drive of the machine");
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    c->add_option("DRIVE", o->drive, "The diskette drive, e.g. A:")->required();
    return {c, [o] { return cmdEject(o->machine, o->drive); }};
}

}  // namespace zeltool
