// The diskette plan in-process: small layouts on diskettes of a few
// allocation units, with the diskette each file must land on.
#include "diskette_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zeltool::Plan;
using zeltool::Room;
using zeltool::SetLayout;

constexpr uint64_t UNIT = 512;

// A file of n whole units (0: an empty file, which takes no unit).
SetLayout::File file(const std::string& path, uint64_t units) { return {path, units * UNIT}; }

// The diskette (1, 2, ...) of each file of the layout; 0 for one not placed.
std::vector<int> disketteOfEachFile(const SetLayout& layout, const Plan& plan) {
    std::vector<int> where(layout.files.size(), 0);
    for (size_t n = 0; n < plan.diskettes.size(); ++n)
        for (size_t i : plan.diskettes[n].files())
            if (i != zeltool::ROOT_FILE) where.at(i) = static_cast<int>(n + 1);
    return where;
}

struct PlanCase {
    const char* name;
    Room room;
    SetLayout layout;
    std::vector<int> diskettes;  // the diskette of each of layout.files
};

// Room{name, unit bytes, units, root entries}. A subdirectory takes one unit
// for up to 14 entries (16 with "." and ".."); the root holds the label.
const std::vector<PlanCase> planCases = {
    {"a folder that fits stays whole on the diskette",
     {"T", UNIT, 10, 16},
     {{}, {file("T\\A", 1), file("T\\B", 1)}, {"T"}, {}},
     {1, 1}},
    {"a folder that does not fit goes whole onto a new diskette when this one is three quarters full",
     {"T", UNIT, 12, 16},
     {{}, {file("T\\X\\A", 3), file("T\\X\\B", 4), file("T\\Y\\C", 2), file("T\\Y\\D", 2)}, {"T"}, {}},
     {1, 1, 2, 2}},
    {"a folder is split file by file when this diskette is less than three quarters full",
     {"T", UNIT, 10, 16},
     {{}, {file("T\\X\\A", 4), file("T\\Y\\B", 2), file("T\\Y\\C", 2)}, {"T"}, {}},
     {1, 1, 2}},
    {"a folder's files go by name without regard to case",
     {"T", UNIT, 3, 16},
     {{}, {file("T\\C", 1), file("T\\b", 1), file("T\\A", 1)}, {"T"}, {}},
     {2, 1, 1}},
    {"a folder's own files come before its subfolders",
     {"T", UNIT, 4, 16},
     {{}, {file("T\\SUB\\X", 1), file("T\\B", 1), file("T\\A", 1)}, {"T"}, {}},
     {2, 1, 1}},
    {"trees are spread in their order, not by name",
     {"T", UNIT, 3, 16},
     {{}, {file("A\\G", 1), file("Z\\F", 1)}, {"Z", "A"}, {}},
     {2, 1}},
    {"a first file goes onto diskette 1 before the trees, matched without regard to case",
     {"T", UNIT, 6, 16},
     {{}, {file("T\\A", 4), file("U\\b.txt", 1)}, {"T", "U"}, {"U\\B.TXT"}},
     {2, 1}},
    {"root files take diskette 1's room and its root entries",
     {"T", UNIT, 20, 4},
     {{file("R1", 1), file("R2", 1)}, {file("T\\A", 1), file("U\\B", 1)}, {"T", "U"}, {}},
     {1, 2}},
    {"a folder of 15 entries takes a second unit",
     {"T", UNIT, 1, 16},
     {{},
      {file("T\\F01", 0), file("T\\F02", 0), file("T\\F03", 0), file("T\\F04", 0), file("T\\F05", 0),
       file("T\\F06", 0), file("T\\F07", 0), file("T\\F08", 0), file("T\\F09", 0), file("T\\F10", 0),
       file("T\\F11", 0), file("T\\F12", 0), file("T\\F13", 0), file("T\\F14", 0), file("T\\F15", 0)},
      {"T"},
      {}},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
    {"a file takes whole units", {"T", UNIT, 3, 16}, {{}, {{"T\\A", UNIT + 1}, {"T\\B", 1}}, {"T"}, {}}, {1, 2}},
};

TEST(DiskettePlan, EachFileLandsOnItsDiskette) {
    for (const PlanCase& c : planCases) {
        Plan plan;
        std::string error;
        ASSERT_TRUE(zeltool::planSet(c.layout, c.room, plan, error)) << c.name << ": " << error;
        EXPECT_EQ(disketteOfEachFile(c.layout, plan), c.diskettes) << c.name;
        for (const auto& d : plan.diskettes) {
            EXPECT_LE(d.usage(), c.room.units) << c.name;
            EXPECT_FALSE(d.rootFull(c.room.rootEntries)) << c.name;
        }
        size_t roots = 0;
        for (size_t i : plan.diskettes.front().files()) roots += i == zeltool::ROOT_FILE;
        EXPECT_EQ(roots, c.layout.root.size()) << c.name << ": the root files belong on diskette 1";
    }
}

// n files of one unit below T, one to a diskette of two units (the folder
// takes the other).
SetLayout oneFilePerDiskette(int n) {
    SetLayout layout;
    layout.trees = {"T"};
    for (int i = 0; i < n; ++i) layout.files.push_back(file("T\\F" + std::to_string(1000 + i), 1));
    return layout;
}

TEST(DiskettePlan, RefusalsSayWhy) {
    struct Case {
        const char* name;
        Room room;
        SetLayout layout;
        std::string error;
    } cases[] = {
        {"a file bigger than a diskette",
         {"T", UNIT, 4, 16},
         {{}, {{"T\\BIG", 4 * UNIT + 1}}, {"T"}, {}},
         "T\\BIG (2049 bytes packed) does not fit on a T diskette"},
        {"root files bigger than diskette 1",
         {"T", UNIT, 4, 16},
         {{file("R", 5)}, {file("T\\A", 1)}, {"T"}, {}},
         "the programs and root files alone do not fit on a T diskette"},
        {"more root files than root entries",
         {"T", UNIT, 40, 3},
         {{file("R1", 1), file("R2", 1), file("R3", 1)}, {file("T\\A", 1)}, {"T"}, {}},
         "the programs and root files alone do not fit on a T diskette"},
        {"a first file the layout lacks",
         {"T", UNIT, 10, 16},
         {{}, {file("T\\A", 1)}, {"T"}, {"T\\B"}},
         "diskette-set: the first file T\\B is not on the set"},
        {"one diskette more than a set has",
         {"T", UNIT, 2, 16},
         oneFilePerDiskette(zeltool::MAX_DISKETTES + 1),
         "the set needs more than 99 T diskettes"},
    };
    for (const Case& c : cases) {
        Plan plan;
        std::string error;
        EXPECT_FALSE(zeltool::planSet(c.layout, c.room, plan, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    Plan plan;
    std::string error;
    ASSERT_TRUE(zeltool::planSet(oneFilePerDiskette(zeltool::MAX_DISKETTES), {"T", UNIT, 2, 16}, plan, error))
        << error;
    EXPECT_EQ(plan.diskettes.size(), static_cast<size_t>(zeltool::MAX_DISKETTES));
}

// The rooms the sets are planned for follow from the diskettes' file
// systems: what is left of each once the boot sector, both allocation
// tables and the root directory have their sectors.
TEST(DiskettePlan, EachSizeHasTheRoomOfItsDataArea) {
    struct Case {
        const char* format;
        uint64_t units;
    } cases[] = {{"1.44M", 2847}, {"1.2M", 2371}};
    for (const Case& c : cases) {
        const zel::geometry::Diskette* g = zel::geometry::findFormat(c.format);
        ASSERT_NE(g, nullptr) << c.format;
        Room room = zeltool::roomOf(*g);
        EXPECT_EQ(room.name, c.format);
        EXPECT_EQ(room.units, c.units) << c.format;
        EXPECT_EQ(room.unitBytes, 512u) << c.format;
        EXPECT_EQ(room.rootEntries, 224) << c.format;
    }
}

}  // namespace
