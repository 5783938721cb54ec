// zel disks: builds the toolkit's diskette set from the media folder.
//
//   zel disks [--format FORMAT] [--images] [--shelf MACHINE] [--level N]
//             [--programs DIR] [--unpacked DIR] [--scale N] [--extra-files K]
//             MEDIA OUTDIR
//
// MEDIA/diskette-set describes the set (set_description.h): the trees of
// MEDIA that go onto the set, the files made at build time
// (generated_content.h), the read-me and the programs of the build for the
// root of diskette 1; --scale and --extra-files make a larger variant of it
// (set_variants.h). The files are gathered and packed (set_files.h) and
// spread over the diskettes (diskette_plan.h); this file writes the set.
//
// What the set looks like:
// - OUTDIR/DISK1, DISK2, ...: one folder per diskette, labelled
//   "ZEL TLKT n". Diskette 1 holds, in its root, the programs (host
//   programs with their run bit, named NAME.EXE, their debugging sections
//   stripped), the read-me, the help library when the build has one, and
//   DISK.NUM.
// - With --images, OUTDIR/DISK1.img, DISK2.img, ... instead: each a FAT12
//   diskette of the format's geometry holding what the folder would
//   (image_set.h), the label in its boot sector and root directory.
// - Every file below a tree is in the packed format (FERRIX.EXE unpacks
//   it); root files stay as they are, since the installer copies them
//   without the transfer utility.
// - DISK.NUM holds the number of diskettes of the set for each diskette size
//   of the table (control/geometry.h), fewest sectors per track first, each
//   followed by a blank: a plan is made for every size whichever format is
//   written, so that the set tells a drive of any size how many to ask for.
// - FORMAT is a format name of the table; diskettes are filled up to its
//   capacity: the table's layout for folders, an empty formatted image's
//   for images. Every file counts with its real size, the programs as they
//   are copied; a build whose programs do not fit on diskette 1 (a
//   sanitizer build's carry the sanitizers' run-time checks) is refused.
#include "commands.h"

#include "control/geometry.h"
#include "diskette_plan.h"
#include "image_set.h"
#include "names.h"
#include "packed_format.h"
#include "set_description.h"
#include "set_files.h"
#include "set_variants.h"

#include <CLI/CLI.hpp>

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

extern char** environ;

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

namespace geometry = zel::geometry;

constexpr const char* CMD = "disks";
// Marks a folder as made by `zel disks`, so that a later run may replace it.
constexpr const char* SET_MARK = ".zel-disks";
constexpr const char* LABEL_PREFIX = "ZEL TLKT ";
constexpr const char* DISK_NUM = "DISK.NUM";
// What DISK.NUM is counted as before its counts are known: one sector,
// whatever they are ("NN NN ").
constexpr uint64_t DISK_NUM_BYTES = 8;
// Where --images writes the folder form of the set before it is made into
// images (removed at the end).
constexpr const char* FOLDERS = ".zel-folders";

struct DisksOptions {
    std::string format = geometry::DEFAULT_DISKETTE.format;
    int level = zel::packed::DEFAULT_LEVEL;
    std::string programs;
    std::string unpacked;
    bool images = false;
    bool largePrograms = false;
    std::string shelf;
    SetVariant variant;
    std::string media;
    std::string out;
};

// The table's sizes in DISK.NUM's order: fewest sectors per track first.
std::vector<const geometry::Diskette*> diskNumOrder() {
    std::vector<const geometry::Diskette*> out;
    for (const geometry::Diskette& g : geometry::DISKETTES) out.push_back(&g);
    std::sort(out.begin(), out.end(), [](const geometry::Diskette* a, const geometry::Diskette* b) {
        return a->sectorsPerTrack < b->sectorsPerTrack;
    });
    return out;
}

// ----- writing -----

bool makeDir(const sfs::path& p, std::string& error) {
    std::error_code ec;
    sfs::create_directories(p, ec);
    if (ec) error = p.string() + ": cannot be created: " + ec.message();
    return !ec;
}

// A host program for the diskette: its debugging sections stripped when
// the host has `strip` (run directly, never through a shell), else as it
// is. Keeps the run bit.
bool copyProgram(const BuildFile& p, const sfs::path& target, std::string& error) {
    std::error_code ec;
    bool stripped = false;
    if (p.isProgram) {
        std::string src = p.source, dst = target.string();
        std::vector<std::string> args = {"strip", "--strip-debug", "-o", dst, src};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "strip", &fa, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            stripped = WIFEXITED(status) && WEXITSTATUS(status) == 0 && sfs::is_regular_file(target, ec);
        }
        posix_spawn_file_actions_destroy(&fa);
    }
    if (!stripped) {
        sfs::copy_file(p.source, target, sfs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + p.source + ": " + ec.message();
            return false;
        }
    }
    sfs::perms perms = p.isProgram ? sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                                         sfs::perms::others_read | sfs::perms::others_exec
                                   : sfs::perms::owner_read | sfs::perms::owner_write | sfs::perms::group_read |
                                         sfs::perms::others_read;
    sfs::permissions(target, perms, ec);
    return true;
}

// OUTDIR must be new, empty, or an older set (which is then replaced).
bool prepareOut(const std::string& out, std::string& error) {
    std::error_code ec;
    if (sfs::exists(out, ec)) {
        if (!sfs::is_directory(out, ec)) {
            error = out + " is not a folder";
            return false;
        }
        if (!sfs::is_empty(out, ec)) {
            if (!sfs::exists(sfs::path(out) / SET_MARK, ec)) {
                error = out +
                        " is not empty and holds no diskette set made by zel disks; give a new or an empty folder";
                return false;
            }
            for (const auto& e : sfs::directory_iterator(out, ec)) {
                sfs::remove_all(e.path(), ec);
                if (ec) {
                    error = "cannot remove " + e.path().string() + ": " + ec.message();
                    return false;
                }
            }
        }
    }
    if (!makeDir(out, error)) return false;
    return writeFile((sfs::path(out) / SET_MARK).string(), "a diskette set made by zel disks\n", error);
}

// ----- the steps of runDisks -----

// What the set is built from, in host paths.
struct Sources {
    std::string media, out, programs, buildDir;
};

// Everything the set needs is there: the root files, the programs that are
// not optional, and no unpacked folder with something in it.
bool checkSources(const DisksOptions& o, const Sources& s, const SetDescription& d, std::string& error) {
    std::error_code ec;
    for (const std::string& r : d.rootFiles)
        if (!sfs::is_regular_file(sfs::path(s.media) / r, ec)) {
            error = (sfs::path(s.media) / r).string() + " is missing";
            return false;
        }
    for (const BuildFile& p : d.buildFiles)
        if (!p.optional && !sfs::is_regular_file(p.source, ec)) {
            error = p.source + " is missing; build the project first (or give --programs)";
            return false;
        }
    if (!o.unpacked.empty()) {
        std::string u = absolutePath(o.unpacked);
        if (sfs::exists(u, ec) && !sfs::is_empty(u, ec)) {
            error = u + " is not empty";
            return false;
        }
    }
    return true;
}

// Diskette 1's root: the programs and build files that are there, the
// read-me, and DISK.NUM to come. Returns them as the plan counts them: each
// with its size, but a program as nothing with largePrograms.
bool writeRootFiles(const Sources& s, const SetDescription& d, const sfs::path& disk1, bool largePrograms,
                    std::vector<SetLayout::File>& root, std::string& error) {
    std::error_code ec;
    for (const BuildFile& p : d.buildFiles) {
        if (!sfs::is_regular_file(p.source, ec)) continue;  // optional and not built
        if (!copyProgram(p, disk1 / p.name, error)) return false;
        uint64_t bytes = static_cast<uint64_t>(sfs::file_size(disk1 / p.name, ec));
        root.push_back({p.name, p.isProgram && largePrograms ? 0 : bytes});
    }
    for (const std::string& r : d.rootFiles) {
        sfs::copy_file(sfs::path(s.media) / r, disk1 / r, ec);
        if (ec) {
            error = "cannot copy " + r + ": " + ec.message();
            return false;
        }
        root.push_back({r, static_cast<uint64_t>(sfs::file_size(disk1 / r, ec))});
    }
    root.push_back({DISK_NUM, DISK_NUM_BYTES});
    return true;
}

// One folder per diskette of the plan, with its files and its label.
bool writeDiskettes(const std::string& out, const Plan& plan, const std::vector<SetFile>& files,
                    std::string& error) {
    for (size_t n = 0; n < plan.diskettes.size(); ++n) {
        sfs::path disk = sfs::path(out) / ("DISK" + std::to_string(n + 1));
        if (!makeDir(disk, error)) return false;
        for (size_t i : plan.diskettes[n].files()) {
            if (i == ROOT_FILE) continue;  // already there
            sfs::path target = disk / hostPart(files[i].path);
            if (!makeDir(target.parent_path(), error) || !writeFile(target.string(), files[i].packed, error))
                return false;
        }
        if (!writeLabel(disk.string(), LABEL_PREFIX + std::to_string(n + 1), error)) return false;
    }
    return true;
}

// The set's files as they are installed: unpacked, and the root files.
bool writeUnpacked(const std::string& unpacked, const Sources& s, const SetDescription& d,
                   const std::vector<SetFile>& files, std::string& error) {
    sfs::path u = absolutePath(unpacked);
    if (!makeDir(u, error)) return false;
    for (const SetFile& f : files) {
        std::string data;
        sfs::path target = u / hostPart(f.path);
        if (!contentOf(f, data, error) || !makeDir(target.parent_path(), error) ||
            !writeFile(target.string(), data, error))
            return false;
    }
    std::error_code ec;
    for (const std::string& r : d.rootFiles) {
        sfs::copy_file(sfs::path(s.media) / r, u / r, ec);
        if (ec) {
            error = "cannot copy " + r + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// A plan for every size of the table, in DISK.NUM's order, and the one of
// the format that is written.
struct SetPlans {
    std::vector<const geometry::Diskette*> sizes = diskNumOrder();
    std::vector<Room> rooms;  // of each size
    std::vector<Plan> plans;
    size_t written = 0;   // index of the format's plan
    std::string diskNum;  // what DISK.NUM holds: "9 7 "
};

// The room of every size: as the table lays a diskette out, or, for images,
// as an empty formatted image holds it.
bool roomsOf(SetPlans& p, bool images, const std::string& scratch, std::string& error) {
    for (const geometry::Diskette* g : p.sizes) {
        Room r = roomOf(*g);
        if (images && !formattedRoom(*g, scratch, r, error)) return false;
        p.rooms.push_back(r);
    }
    return true;
}

// A build whose programs alone fill diskette 1 cannot make a set; the
// message says what they take.
std::string rootMessage(const SetLayout& layout, const Room& room) {
    uint64_t total = 0;
    std::string list;
    for (const SetLayout::File& f : layout.root) {
        total += f.bytes;
        list += (list.empty() ? "" : ", ") + f.path + " " + withCommas(f.bytes);
    }
    std::string m = "diskette 1's root files take " + withCommas(total) + " bytes (" + list + "), more than a " +
                    room.name + " diskette holds (" + withCommas(room.units * room.unitBytes) + " bytes)";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    m += "; this is a sanitizer build, whose programs carry the sanitizers' checks and do not fit on a "
         "diskette: build the set with the programs of a build without sanitizers (--programs DIR), or, for "
         "a folder set, give --large-programs";
#endif
    return m;
}

bool planEverySize(const SetLayout& layout, const geometry::Diskette& format, SetPlans& p, std::string& error) {
    p.plans.resize(p.sizes.size());
    for (size_t i = 0; i < p.sizes.size(); ++i) {
        if (!planSet(layout, p.rooms[i], p.plans[i], error)) {
            if (error.rfind(ROOT_FILES_DO_NOT_FIT, 0) == 0) error = rootMessage(layout, p.rooms[i]);
            return false;
        }
        if (p.sizes[i] == &format) p.written = i;
        p.diskNum += std::to_string(p.plans[i].diskettes.size()) + " ";
    }
    return true;
}

// What was made: the set, each diskette with its trees, DISK.NUM.
void printSummary(const DisksOptions& o, const Sources& s, const SetDescription& d,
                  const std::vector<SetFile>& files, const SetPlans& p) {
    const Room room = p.rooms[p.written];
    const Plan& plan = p.plans[p.written];
    uint64_t original = 0, packed = 0;
    for (const SetFile& f : files) {
        original += f.originalSize;
        packed += f.packed.size();
    }
    std::printf("zel disks: %zu %s diskettes in %s (%zu files, %s bytes packed into %s)\n", plan.diskettes.size(),
                room.name.c_str(), s.out.c_str(), files.size(), withCommas(original).c_str(),
                withCommas(packed).c_str());
    for (size_t n = 0; n < plan.diskettes.size(); ++n) {
        const PlannedDiskette& dk = plan.diskettes[n];
        std::set<std::string> trees;
        for (size_t i : dk.files())
            if (i != ROOT_FILE)
                for (const std::string& t : d.trees)
                    if (isBelow(files[i].path, t)) trees.insert(t);
        std::string list;
        for (const std::string& t : d.trees)
            if (trees.count(t)) list += (list.empty() ? "" : " ") + t;
        std::string name = "DISK" + std::to_string(n + 1) + (o.images ? ".img" : "");
        std::printf("  %-9s \"%s%zu\"  %4zu files  %9s of %9s bytes  %s\n", name.c_str(), LABEL_PREFIX, n + 1,
                    dk.files().size(), withCommas(dk.usage() * room.unitBytes).c_str(),
                    withCommas(room.units * room.unitBytes).c_str(),
                    n == 0 ? ("root " + list).c_str() : list.c_str());
    }
    std::string counts;
    for (size_t i = 0; i < p.sizes.size(); ++i)
        counts += (i == 0 ? "" : ", ") + std::to_string(p.plans[i].diskettes.size()) +
                  (i == 0 ? " diskettes" : "") + " of " + p.sizes[i]->capacity;
    std::printf("  %s \"%s\": %s\n", DISK_NUM, p.diskNum.c_str(), counts.c_str());
    if (!o.unpacked.empty()) std::printf("  the unpacked files: %s\n", absolutePath(o.unpacked).c_str());
}

int runDisks(const DisksOptions& o) {
    std::string error;
    const geometry::Diskette* format = geometry::findFormat(o.format);
    if (!format) format = &geometry::DEFAULT_DISKETTE;
    Sources s;
    s.media = absolutePath(o.media);
    s.out = absolutePath(o.out);
    s.programs = absolutePath(o.programs.empty() ? binDir() : o.programs);
    s.buildDir = absolutePath(binDir() + "/..");
    std::error_code ec;
    if (o.images && o.largePrograms)
        return usageComplaint(CMD, "--large-programs is for a folder set: an image holds what a diskette holds");
    if (o.level < MIN_PACK_LEVEL || o.level > MAX_PACK_LEVEL)
        return usageComplaint(
            CMD, "--level must be " + std::to_string(MIN_PACK_LEVEL) + " to " + std::to_string(MAX_PACK_LEVEL));
    if (!sfs::is_directory(s.media, ec)) return complain(CMD, s.media + " is not a folder");

    SetDescription d;
    std::vector<SetFile> files;
    if (!readDescription(s.media, s.buildDir, s.programs, d, error) || !applyVariant(d, o.variant, error) ||
        !gatherTrees(s.media, d, files, error) || !checkSources(o, s, d, error) ||
        !packAll(files, o.level, error) || !prepareOut(s.out, error))
        return complain(CMD, error);
    // Images are made from the folder form, written aside first.
    std::string folders = o.images ? (sfs::path(s.out) / FOLDERS).string() : s.out;
    sfs::path disk1 = sfs::path(folders) / "DISK1";
    SetLayout layout;
    if (!makeDir(disk1, error) || !writeRootFiles(s, d, disk1, o.largePrograms, layout.root, error))
        return complain(CMD, error);

    for (const SetFile& f : files) layout.files.push_back({f.path, f.packed.size()});
    layout.trees = d.trees;
    layout.first = d.first;
    SetPlans plans;
    if (!roomsOf(plans, o.images, folders, error) || !planEverySize(layout, *format, plans, error) ||
        !writeFile((disk1 / DISK_NUM).string(), plans.diskNum, error) ||
        !writeDiskettes(folders, plans.plans[plans.written], files, error))
        return complain(CMD, error);
    std::vector<std::string> made;
    for (size_t n = 1; n <= plans.plans[plans.written].diskettes.size(); ++n) {
        std::string name = "DISK" + std::to_string(n);
        if (!o.images) {
            made.push_back((sfs::path(s.out) / name).string());
            continue;
        }
        made.push_back((sfs::path(s.out) / (name + ".img")).string());
        if (!writeImage(*format, (sfs::path(folders) / name).string(), LABEL_PREFIX + std::to_string(n),
                        made.back(), error))
            return complain(CMD, error);
    }
    if (o.images) {
        sfs::remove_all(folders, ec);
        if (ec) return complain(CMD, "cannot remove " + folders + ": " + ec.message());
    }
    if (!o.unpacked.empty() && !writeUnpacked(o.unpacked, s, d, files, error)) return complain(CMD, error);
    printSummary(o, s, d, files, plans);
    if (!o.shelf.empty()) {
        if (!shelveDiskettes(o.shelf, made, error)) return complain(CMD, error);
        std::printf("  on the shelf of %s\n", absolutePath(o.shelf).c_str());
    }
    return 0;
}

}  // namespace

Subcommand addDisksCommand(CLI::App& app) {
    auto o = std::make_shared<DisksOptions>();
    std::vector<const geometry::Diskette*> sizes = diskNumOrder();
    std::vector<std::string> onEach;
    for (const geometry::Diskette* g : sizes) onEach.push_back("on " + std::string(g->capacity));
    CLI::App* c = app.add_subcommand(
        "disks", "Build the toolkit's diskette set from MEDIA (described by MEDIA/" +
                     std::string(DESCRIPTION_FILE) +
                     ") into OUTDIR/DISK1, DISK2, ... (folders, or with --images the "
                     "image files DISK1.img, DISK2.img, ...): diskettes labelled \"" +
                     LABEL_PREFIX + "n\", every file of the toolkit packed, the programs, the read-me and " +
                     DISK_NUM + " (the number of diskettes " + geometry::listed(onEach, " and ") +
                     " diskettes) on diskette 1. OUTDIR must be new, empty or an older set, which is replaced.");
    std::vector<std::string> formats =
        geometry::eachRow([](const geometry::Diskette& g) { return std::string(g.format); });
    c->add_option("--format", o->format,
                  "Diskette capacity: " + geometry::listed(geometry::eachRow([](const geometry::Diskette& g) {
                      return std::string(g.format) + " (" + g.inches + ")";
                  })))
        ->check(CLI::IsMember(formats))
        ->capture_default_str();
    c->add_flag("--images", o->images,
                "Write OUTDIR/DISK1.img, DISK2.img, ...: FAT12 diskette images of the format (made with mtools' "
                "mformat and mcopy; `mdir -i OUTDIR/DISK1.img` lists one) instead of folders");
    c->add_flag("--large-programs", o->largePrograms,
                "Count the programs of diskette 1 as taking no room, so that diskette 1 holds them beyond a "
                "diskette's room: for the programs of a sanitizer build, which do not fit on a diskette (a "
                "folder set only; without it such a set is refused)");
    c->add_option("--shelf", o->shelf, "Also put every diskette of the set on this machine's shelf");
    c->add_option("--level", o->level,
                  "zstd level of the packed files, " + std::to_string(MIN_PACK_LEVEL) + " to " +
                      std::to_string(MAX_PACK_LEVEL))
        ->capture_default_str();
    c->add_option("--programs", o->programs, "Folder of the built programs (default: the folder of zel)");
    c->add_option("--unpacked", o->unpacked,
                  "Also write the set's files unpacked into this new folder (the media as installed files)");
    c->add_option("--scale", o->variant.scale,
                  "Make every generated file N times as large (1 to " + std::to_string(MAX_SCALE) +
                      "); the media's own files stay as they are")
        ->check(CLI::Range(1u, MAX_SCALE))
        ->capture_default_str();
    c->add_option("--extra-files", o->variant.extraFiles,
                  "Add K small generated files (200 bytes to 4 KB, named ZXnnnnnn) spread over the trees' "
                  "folders: the many-small-files variant of the set; the set stays the same every time")
        ->check(CLI::Range(0u, MAX_EXTRA_FILES))
        ->capture_default_str();
    c->add_option("MEDIA", o->media, "The media folder")->required();
    c->add_option("OUTDIR", o->out, "The folder of the diskettes")->required();
    return {c, [o] { return runDisks(*o); }};
}

int buildDisketteSet(const std::string& media, const std::string& out, const std::string& format,
                     const std::string& unpacked) {
    DisksOptions o;
    o.media = media;
    o.out = out;
    o.format = format;
    o.unpacked = unpacked;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The demo of a sanitizer build: its programs cannot fit on a diskette.
    o.largePrograms = true;
#endif
    return runDisks(o);
}

}  // namespace zeltool
