// The diskette strip: the machine's drives and shelf as the strip shows
// them (the shelf in the order of its labels' numbers, folders and images
// alike), the drive the shelf inserts into set apart, each drive naming the
// diskette it holds. The drawing goes to screenshots/diskette-strip.png.
#include "display/changer.h"
#include "graphics/colors.h"
#include "graphics/png.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zel::test {
namespace {

MachineLayout twoDrives() {
    MachineLayout l;
    l.diskettes = {{'A', 35, true, "ZEL TLKT 1"}, {'B', 525, false}};
    return l;
}

TEST(DisketteStrip, ShowsTheShelfInOrderAndSetsTheChosenDriveApart) {
    TestMachine m(twoDrives());
    std::vector<std::string> shelf;
    for (int n : {10, 2, 9})
        shelf.push_back(m.newDiskette("DISK" + std::to_string(n), "ZEL TLKT " + std::to_string(n)));
    shelf.push_back(m.root('A'));
    m.config().shelf = shelf;
    m.save();

    display::Changer ch = display::readChanger();
    ASSERT_EQ(ch.drives.size(), 2u);
    EXPECT_EQ(ch.drives[0].label, "ZEL TLKT 1");
    EXPECT_EQ(ch.drives[1].folder, "");
    std::vector<std::string> labels;
    for (const display::ShelfDisk& d : ch.shelf) labels.push_back(d.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"ZEL TLKT 1", "ZEL TLKT 2", "ZEL TLKT 9", "ZEL TLKT 10"}));

    const uint32_t chosenColor = gfx::sysColor(SYSCLR_ACTIVETITLE);
    for (size_t selected : {0u, 1u}) {
        SCOPED_TRACE(selected);
        gfx::Canvas c(display::STRIP_WIDTH, 480);
        std::vector<display::StripHit> hits =
            display::drawStrip(c, {0, 0, display::STRIP_WIDTH, 480}, ch, selected);
        // Each drive's panel: the chosen one framed in the title colour, the
        // other without it.
        std::vector<gfx::Rect> panels;
        for (const display::StripHit& h : hits)
            if (h.kind == display::StripHit::SelectDrive) panels.push_back(h.rect);
        ASSERT_EQ(panels.size(), 2u);
        for (size_t d = 0; d < panels.size(); ++d) {
            int framed = 0;
            for (int x = panels[d].x0; x < panels[d].x1; ++x) framed += c.at(x, panels[d].y0) == chosenColor;
            if (d == selected)
                EXPECT_GT(framed, panels[d].width() / 2) << d;
            else
                EXPECT_EQ(framed, 0) << d;
        }
        // A click on the shelf inserts into the chosen drive, in shelf order.
        std::vector<size_t> disks;
        for (const display::StripHit& h : hits)
            if (h.kind == display::StripHit::Insert) {
                EXPECT_EQ(h.drive, selected);
                disks.push_back(h.disk);
            }
        EXPECT_EQ(disks, (std::vector<size_t>{0, 1, 2, 3}));
        if (selected == 0) {
            std::string error;
            std::filesystem::create_directories(ZEL_SHOT_DIR);
            EXPECT_TRUE(gfx::writePng(c, std::string(ZEL_SHOT_DIR) + "/diskette-strip.png", error)) << error;
        }
    }
}

}  // namespace
}  // namespace zel::test
