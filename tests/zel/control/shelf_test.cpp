// The shelf's order: by label, the numbers in labels compared as numbers,
// so that Ctrl+Shift+n finds diskette n of a set.
#include "control/shelf.h"
#include "test_machine.h"

#include <gtest/gtest.h>

namespace zel::test {
namespace {

// Checks the comparison of two labels by itself, then the order of a whole shelf built from it.
// The second test saves a machine whose shelf is out of order and asks for the ordered list,
// looking at the labels in full and at the folder paths at both ends, so that a label parted from
// its diskette would show.
TEST(ShelfOrder, LabelsCompareTheirNumbersAsNumbers) {
    const struct {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"ZEL TLKT 9", "ZEL TLKT 10", true},
        {"ZEL TLKT 10", "ZEL TLKT 9", false},
        {"ZEL TLKT 1", "ZEL TLKT 1", false},
        {"ZEL TLKT 2", "ZEL TLKT 02", false},
        {"ZEL TLKT 02", "ZEL TLKT 2", false},
        {"ZEL TLKT 99", "ZEL TLKT 100", true},
        {"DISK 1A", "DISK 1B", true},
        {"DISK", "DISK 1", true},
        {"OTHER 1", "ZEL TLKT 1", true},
        {"A", "", true},
        {"", "A", false},
        {"", "", false},
    };
    // 2 and 02 give false both ways, so neither goes first.
    for (const auto& c : cases) EXPECT_EQ(shelf::labelBefore(c.a, c.b), c.before) << c.a << " / " << c.b;
}

TEST(ShelfOrder, TheMachinesShelfInLabelOrderUnlabelledLast) {
    TestMachine m;
    std::vector<std::string> disks;
    for (int n : {10, 2, 1, 11, 9})
        disks.push_back(m.newDiskette("D" + std::to_string(n), "ZEL TLKT " + std::to_string(n)));
    // Going in at index 2, the unlabelled diskette pushes number 1 on to index 3; the path checks
    // below rely on both places.
    disks.insert(disks.begin() + 2, m.newDiskette("PLAIN", ""));
    m.config().shelf = disks;
    m.save();
    std::vector<std::string> labels, paths;
    for (const shelf::Disk& d : shelf::ordered(currentMachine())) {
        labels.push_back(d.label);
        paths.push_back(d.path);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"ZEL TLKT 1", "ZEL TLKT 2", "ZEL TLKT 9", "ZEL TLKT 10",
                                                "ZEL TLKT 11", ""}));
    EXPECT_EQ(paths.front(), disks[3]);
    EXPECT_EQ(paths.back(), disks[2]);
}

}  // namespace
}  // namespace zel::test
