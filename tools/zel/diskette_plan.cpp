/*
 * Spreads the files of a set over diskettes by simulating what each one would hold.
 * PlannedDiskette keeps the running counts of one diskette, and planSet adds files to the last
 * diskette of the plan, opening a new one when the rules call for it. Before a file of a tree is
 * added, the addition is tried on a copy, because add itself checks no limit. Nothing is written
 * to disk here: the result is a list of file indexes for each diskette.
 */
#include "diskette_plan.h"

#include "names.h"
#include "set_description.h"

#include <algorithm>

namespace zeltool {
namespace {

// Rounds up: with units of 512 bytes, 513 bytes take 2 units and 0 bytes take none. unitBytes must
// not be 0.
uint64_t unitsOf(uint64_t bytes, uint64_t unitBytes) { return (bytes + unitBytes - 1) / unitBytes; }

// The folder order: a folder's own files before its subfolders, names
// compared without regard to case.
bool walkBefore(const std::string& a, const std::string& b) {
    std::string da = parentOf(a), db = parentOf(b);
    std::string ua = upper(a), ub = upper(b);
    if (da == db) return ua < ub;
    std::string uda = upper(da), udb = upper(db);
    // A folder's own files come before anything in its subfolders.
    if (isBelow(udb, uda)) return true;
    // The mirror of the test above; std::sort needs the two answers for a pair to agree.
    if (isBelow(uda, udb)) return false;
    return uda < udb;
}

// A diskette at least three quarters full takes no whole folder that would
// have to be split: the folder starts a new diskette instead.
bool mostlyFull(const PlannedDiskette& d, const Room& room) { return d.usage() * 4 >= room.units * 3; }

}  // namespace

// The division drops a last cluster that is not whole, since no file could use it.
Room roomOf(const zel::geometry::Diskette& g) {
    return Room{g.format, uint64_t{g.bytesPerSector} * g.sectorsPerCluster, g.dataSectors() / g.sectorsPerCluster,
                g.rootEntries};
}

PlannedDiskette::PlannedDiskette(uint64_t unitBytes) : unitBytes_(unitBytes) {
    // This entry also has to exist from the start because rootFull reads it with at(), which
    // throws for a missing key.
    entries_[""] = 1;  // the volume label
}

uint64_t PlannedDiskette::usage() const {
    uint64_t units = fileUnits_;
    // The root is left out, as its entries lie outside the data area. With 32-byte entries and
    // 512-byte units, a folder of 14 files fills one unit (16 entries with "." and ".."), and a
    // 15th file makes it two.
    for (const auto& [dir, n] : entries_)
        if (!dir.empty())
            units += unitsOf(static_cast<uint64_t>(n + 2) * zel::geometry::DIRECTORY_ENTRY_BYTES, unitBytes_);
    return units;
}

// The label is counted, so a root of 224 entries takes 223 more and is over the limit only with
// the next.
bool PlannedDiskette::rootFull(int rootEntries) const { return entries_.at("") > rootEntries; }

void PlannedDiskette::add(const std::string& path, uint64_t bytes, size_t index) {
    std::string dir = parentOf(path);
    // Every folder on the way that is not on the diskette yet takes an
    // entry in its parent.
    std::vector<std::string> missing;
    for (std::string d = dir; !d.empty() && !entries_.count(d); d = parentOf(d)) missing.push_back(d);
    for (const std::string& d : missing) {
        entries_[d] = 0;
        entries_[parentOf(d)] += 1;
    }
    entries_[dir] += 1;
    // A file of 0 bytes, such as a program under --large-programs, takes an entry but no units.
    fileUnits_ += unitsOf(bytes, unitBytes_);
    files_.push_back(index);
}

bool planSet(const SetLayout& layout, const Room& room, Plan& plan, std::string& error) {
    const std::vector<SetLayout::File>& files = layout.files;
    plan.diskettes.assign(1, PlannedDiskette(room.unitBytes));
    std::vector<bool> placed(files.size(), false);
    {
        // This reference is good only inside the block: adding diskettes later may move the
        // vector's elements.
        PlannedDiskette& one = plan.diskettes[0];
        for (const SetLayout::File& r : layout.root) one.add(r.path, r.bytes, ROOT_FILE);
        for (const std::string& f : layout.first) {
            bool found = false;
            for (size_t i = 0; i < files.size(); ++i)
                if (!placed[i] && upper(files[i].path) == f) {
                    one.add(files[i].path, files[i].bytes, i);
                    placed[i] = found = true;
                }
            if (!found) {
                error = std::string(DESCRIPTION_FILE) + ": the first file " + f + " is not on the set";
                return false;
            }
        }
        if (one.usage() > room.units || one.rootFull(room.rootEntries)) {
            // planEverySize looks for this beginning of the message and puts a list of the root
            // files and their sizes in its place.
            error = std::string(ROOT_FILES_DO_NOT_FIT) + " on a " + room.name + " diskette";
            return false;
        }
    }

    // d is taken by value, so the trial leaves the real diskette unchanged.
    auto fits = [&](PlannedDiskette d, const std::vector<size_t>& group) {
        for (size_t i : group) d.add(files[i].path, files[i].bytes, i);
        return d.usage() <= room.units && !d.rootFull(room.rootEntries);
    };
    auto fresh = [&]() -> bool {
        if (static_cast<int>(plan.diskettes.size()) == MAX_DISKETTES) {
            error = "the set needs more than " + std::to_string(MAX_DISKETTES) + " " + room.name + " diskettes";
            return false;
        }
        plan.diskettes.emplace_back(room.unitBytes);
        return true;
    };
    // Tells whether something would fit on any diskette at all, before a new one is opened for it.
    const PlannedDiskette empty(room.unitBytes);
    for (const std::string& t : layout.trees) {
        std::vector<size_t> order;
        // Files already put on diskette 1 are left out. The trees must not overlap, since files
        // spread below are not marked as placed.
        for (size_t i = 0; i < files.size(); ++i)
            if (!placed[i] && isBelow(files[i].path, t)) order.push_back(i);
        // The loop below relies on this order: it takes neighbours with the same folder as one
        // group.
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return walkBefore(files[a].path, files[b].path); });
        for (size_t at = 0; at < order.size();) {
            // The next folder's own files.
            size_t end = at;
            std::string dir = upper(parentOf(files[order[at]].path));
            while (end < order.size() && upper(parentOf(files[order[end]].path)) == dir) ++end;
            std::vector<size_t> group(order.begin() + static_cast<long>(at),
                                      order.begin() + static_cast<long>(end));
            at = end;
            PlannedDiskette* cur = &plan.diskettes.back();
            if (fits(*cur, group)) {
                for (size_t i : group) cur->add(files[i].path, files[i].bytes, i);
                continue;
            }
            // With 400 units and a folder that needs 150, a diskette with 300 used is left for a
            // new one (300 * 4 >= 400 * 3), while one with 299 used takes part of the folder.
            if (mostlyFull(*cur, room) && fits(empty, group)) {
                if (!fresh()) return false;
                for (size_t i : group) plan.diskettes.back().add(files[i].path, files[i].bytes, i);
                continue;
            }
            for (size_t i : group) {  // split the folder
                if (!fits(plan.diskettes.back(), {i})) {
                    // Asked before a new diskette is opened, so that a file too large for any is
                    // reported by name.
                    if (!fits(empty, {i})) {
                        error = files[i].path + " (" + std::to_string(files[i].bytes) +
                                " bytes packed) does not fit on a " + room.name + " diskette";
                        return false;
                    }
                    if (!fresh()) return false;
                }
                // Either the file fitted here, or the diskette is new and the file is known to fit
                // on an empty one.
                plan.diskettes.back().add(files[i].path, files[i].bytes, i);
            }
        }
    }
    return true;
}

}  // namespace zeltool
