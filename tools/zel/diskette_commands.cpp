// zel label, insert, eject and shelf: diskettes, their labels, the drives
// that hold them and the machine's shelf. A diskette is a folder (with its
// label file) or an image file (control/diskette_image.h), which is checked
// whole when it is inserted or put on the shelf.
#include "commands.h"

#include "control/diskette_image.h"
#include "control/machine.h"
#include "control/shelf.h"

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

// The folder, the length and each character are checked before anything is written, so a refused
// label leaves the label file as it was. An empty label is kept as no label file at all, not as an
// empty one. The longest label zel disks writes, "ZEL TLKT 99", has exactly the 11 characters
// allowed here.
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
    // A blank (0x20) passes, as in "ZEL TLKT 1"; tabs, line ends and the bytes of an accented
    // letter in UTF-8 are refused.
    for (unsigned char c : label) {
        if (c < 0x20 || c > 0x7E) {
            error = "a volume label holds printable characters only";
            return false;
        }
    }
    sfs::path file = sfs::path(folder) / zel::LABEL_FILE;
    if (label.empty()) {
        // Removing a file that does not exist sets no error code, so taking the label off an
        // unlabelled folder succeeds.
        sfs::remove(file, ec);
        if (ec) {
            error = file.string() + ": cannot be removed: " + ec.message();
            return false;
        }
        return true;
    }
    // The label goes into a file beside the real one and is renamed over it, so a reader meets the
    // old label or the new one, not a half-written one.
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

// The diskette drive a command names: 0, or the exit code after a
// complaint (2 for a name that is no drive at all).
int disketteDrive(const char* cmd, const zel::MachineConfig& m, const std::string& drive, int& d) {
    auto idx = driveIndex(drive);
    if (!idx) return usageComplaint(cmd, "\"" + drive + "\" is not a drive (A: to Z:)");
    // d is set before the drive's kind is checked, so a caller may use it only when the result is
    // 0.
    d = *idx;
    if (m.drives[d].kind != zel::DriveKind::Diskette)
        return complain(cmd, "drive " + letterOf(d) + ": is not a diskette drive of " + m.folder);
    return 0;
}

// How a diskette is named in messages: its path, with its label.
std::string described(const zel::MachineConfig& m, const std::string& disk) {
    std::string label = zel::shelf::labelOf(m, disk);
    return disk + (label.empty() ? " (no label)" : " (\"" + label + "\")");
}

// m is this command's own copy, read before the change: it serves to check the drive and to look
// up the label for the message. insertDiskette loads the machine again and saves that copy.
int cmdInsert(const std::string& machine, const std::string& drive, const std::string& folder) {
    auto m = loadMachineFor("insert", machine);
    if (!m) return 1;
    int d = 0;
    if (int rc = disketteDrive("insert", *m, drive, d)) return rc;
    std::string error;
    if (!insertDiskette(machine, d, folder, error)) return complain("insert", error);
    std::printf("drive %s: holds %s\n", letterOf(d).c_str(), described(*m, absolutePath(folder)).c_str());
    return 0;
}

// With diskettes it shelves them first and then lists the whole shelf; with none it only lists.
int cmdShelf(const std::string& machine, const std::vector<std::string>& disks) {
    auto m = loadMachineFor("shelf", machine);
    if (!m) return 1;
    std::string error;
    if (!disks.empty()) {
        if (!shelveDiskettes(machine, disks, error)) return complain("shelf", error);
        // shelveDiskettes saved a copy of its own, so the machine is read again; the m from above
        // would still list the old shelf.
        m = zel::loadMachine(absolutePath(machine), error);
        if (!m) return complain("shelf", error);
    }
    std::vector<zel::shelf::Disk> shelf = zel::shelf::ordered(*m);
    std::printf("%s: %zu diskettes on the shelf\n", m->folder.c_str(), shelf.size());
    // The numbers are positions in the sorted shelf, not in the order the diskettes were added.
    // The label column is 13 wide: the 11 characters of the longest label and its two quotes.
    for (size_t k = 0; k < shelf.size(); ++k)
        std::printf("  %2zu  %-13s %s\n", k + 1,
                    (shelf[k].label.empty() ? std::string("(no label)") : "\"" + shelf[k].label + "\"").c_str(),
                    shelf[k].path.c_str());
    return 0;
}

int cmdEject(const std::string& machine, const std::string& drive) {
    auto m = loadMachineFor("eject", machine);
    if (!m) return 1;
    int d = 0;
    if (int rc = disketteDrive("eject", *m, drive, d)) return rc;
    // Only the drive is emptied. The shelf is not touched, so a diskette that stands there can be
    // inserted again, and ejecting from an empty drive succeeds too.
    m->drives[d].diskette.clear();
    std::string error;
    if (!zel::saveMachine(*m, error)) return complain("eject", error);
    std::printf("drive %s: is empty\n", letterOf(d).c_str());
    return 0;
}

// CLI11 fills these fields while it parses, after addLabelCommand has returned; the shared pointer
// held by the callback keeps them alive until then. The option structs below are used the same
// way.
struct LabelOptions {
    std::string folder, label;
};

// The options of insert and eject.
struct DriveOptions {
    // Only insert fills folder, which may also name an image file; for eject it stays empty.
    std::string machine, drive, folder;
};

struct ShelfOptions {
    std::string machine;
    std::vector<std::string> disks;
};

// A diskette for the machine: a folder, or an image that reads whole
// (unpacked into the machine's cache now, so that no program meets its
// damage later). The absolute path, or "" with a message.
std::string checkedDiskette(const zel::MachineConfig& m, const std::string& pathIn, std::string& error) {
    // The path is made absolute first, so that what the machine stores does not depend on the
    // folder zel was started in, and so that addToShelf can compare it.
    std::string path = absolutePath(pathIn);
    std::error_code ec;
    if (sfs::is_directory(path, ec)) return path;
    // A path that does not exist ends here too, with the same message.
    if (!sfs::is_regular_file(path, ec)) {
        error = path + " is not a folder or an image file (a diskette is one or the other)";
        return "";
    }
    // mount is called for its check and its unpacking; what the machine stores is the path of the
    // image itself, not of the cache.
    if (!zel::diskimage::mount(path, zel::diskimage::cacheFolderOf(m.folder), error)) return "";
    return path;
}

// Keeps a diskette from standing on the shelf twice. disk must already be absolute, as
// checkedDiskette returns it; the stored paths are made absolute for the comparison.
void addToShelf(zel::MachineConfig& m, const std::string& disk) {
    for (const std::string& known : m.shelf)
        if (absolutePath(known) == disk) return;
    m.shelf.push_back(disk);
}

}  // namespace

// d must be the index of a diskette drive, which cmdInsert makes sure of with disketteDrive before
// it calls. The diskette is checked before the configuration changes and the machine is saved once
// at the end, so a refused one leaves the drive and the shelf as they were.
bool insertDiskette(const std::string& machine, int d, const std::string& folderIn, std::string& error) {
    auto m = zel::loadMachine(absolutePath(machine), error);
    if (!m) return false;
    std::string disk = checkedDiskette(*m, folderIn, error);
    if (disk.empty()) return false;
    // Whatever the drive held is replaced without an eject.
    m->drives[d].diskette = disk;
    addToShelf(*m, disk);
    return zel::saveMachine(*m, error);
}

// Works on its own copy of the machine, loaded and saved here, so a caller that holds a
// configuration must load it again to see the new shelf. Besides cmdShelf, zel disks calls it for
// --shelf.
bool shelveDiskettes(const std::string& machine, const std::vector<std::string>& disks, std::string& error) {
    auto m = zel::loadMachine(absolutePath(machine), error);
    if (!m) return false;
    // All of them or none: each is checked before the shelf changes.
    std::vector<std::string> checked;
    for (const std::string& d : disks) {
        checked.push_back(checkedDiskette(*m, d, error));
        // The first diskette refused ends the call before the save, with error naming the reason
        // from checkedDiskette.
        if (checked.back().empty()) return false;
    }
    // Each one is compared with the shelf as it has grown so far, so a diskette named twice in one
    // call is added once.
    for (const std::string& d : checked) addToShelf(*m, d);
    return zel::saveMachine(*m, error);
}

Subcommand addLabelCommand(CLI::App& app) {
    auto o = std::make_shared<LabelOptions>();
    CLI::App* c =
        app.add_subcommand("label", "Give a diskette folder (or any drive folder) its volume label (at most " +
                                        std::to_string(LABEL_LENGTH) + " characters; \"\" removes it)");
    c->add_option("FOLDER", o->folder, "The folder")->required();
    // Required although it may be "": removing a label has to be asked for, and leaving the
    // argument out is a usage error instead.
    c->add_option("LABEL", o->label, "The volume label, e.g. \"ZEL TLKT 1\"")->required();
    return {c, [o] { return cmdLabel(o->folder, o->label); }};
}

Subcommand addInsertCommand(CLI::App& app) {
    auto o = std::make_shared<DriveOptions>();
    CLI::App* c =
        app.add_subcommand("insert",
                           "Put a diskette (a folder or an image file such as DISK1.img) into a "
                           "diskette drive of the machine, and on its shelf; a damaged image is refused");
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    c->add_option("DRIVE", o->drive, "The diskette drive, e.g. A:")->required();
    c->add_option("DISKETTE", o->folder, "The diskette folder or image file (stored as an absolute path)")
        ->required();
    // The callback's result is the exit code, 2 for a name that is no drive at all.
    return {c, [o] { return cmdInsert(o->machine, o->drive, o->folder); }};
}

Subcommand addShelfCommand(CLI::App& app) {
    auto o = std::make_shared<ShelfOptions>();
    CLI::App* c = app.add_subcommand(
        "shelf",
        "Put diskettes (folders or image files) on the machine's shelf, all at once; the shelf is "
        "ordered by label (\"ZEL TLKT 10\" after \"ZEL TLKT 9\"), so that Ctrl+Shift+n in the window "
        "inserts diskette n of a set. Without diskettes: lists the shelf");
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    // Not required: an empty list is how cmdShelf knows that it should only list.
    c->add_option("DISKETTE", o->disks, "Diskette folders or image files");
    return {c, [o] { return cmdShelf(o->machine, o->disks); }};
}

Subcommand addEjectCommand(CLI::App& app) {
    auto o = std::make_shared<DriveOptions>();
    CLI::App* c = app.add_subcommand("eject", "Take the diskette out of a diskette drive of the machine");
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    c->add_option("DRIVE", o->drive, "The diskette drive, e.g. A:")->required();
    return {c, [o] { return cmdEject(o->machine, o->drive); }};
}

}  // namespace zeltool
