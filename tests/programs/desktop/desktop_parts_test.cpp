// The desktop shell's parts that need no screen: setup values and icon files.
#include "icon_file.h"
#include "setup_values.h"
#include "test_machine.h"

#include <gtest/gtest.h>

namespace {

using deskshell::IconPicture;

// A 8 x 8 picture: colour index 15 (white) left, 4 (dark blue) right, the
// top row masked off.
std::string picture() {
    std::string b = "ZI";
    // The length 6 is needed because the literal holds zero bytes: without it the string would end
    // after its first byte.
    b += std::string("\x08\x00\x08\x00\x04\x00", 6);
    // Four bytes make a row of eight 4-bit pixels, so bytes 0 and 1 of a row fill its left half
    // and 2 and 3 its right: 8 rows x 4 bytes = 32.
    for (int i = 0; i < 32; ++i) b += static_cast<char>(i % 4 < 2 ? 0xFF : 0x44);
    b += static_cast<char>(0xFF);
    b += std::string(7, '\0');
    return b;
}

TEST(SetupValues, TheLastEntryOfAKeyInAnyCase) {
    const struct {
        const char *setup, *key, *value;
    } cases[] = {
        {"EXENAME=C:\\A.EXE;PARAMETERS=x y;", "EXENAME", "C:\\A.EXE"},
        {"EXENAME=C:\\A.EXE;PARAMETERS=x y;", "PARAMETERS", "x y"},
        {"exename=a;EXENAME=b", "EXENAME", "b"},  // no final ";"
        {"EXENAMES=a;", "EXENAME", ""},
        {"", "EXENAME", ""},
        {"ICONFILE=;", "ICONFILE", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(deskshell::setupValue(c.setup, c.key), c.value) << c.setup;
}

TEST(IconFile, TheFirstPictureWithItsMask) {
    IconPicture p;
    ASSERT_TRUE(deskshell::decodeIcon(picture() + picture(), p));
    ASSERT_EQ(p.cx, 8);
    ASSERT_EQ(p.cy, 8);
    EXPECT_EQ(p.pixels[0], 0u);  // masked
    // Index 8 starts the second row, the first one the mask leaves visible.
    EXPECT_EQ(p.pixels[8], 0xFFFFFFFFu);
    EXPECT_EQ(p.pixels[8 + 4], 0xFF000080u);
    // A cut to 30 of the 48 bytes ends inside the pixels, and the last case turns the 4 at offset
    // 6 into 8.
    for (const std::string& bad : {std::string(), picture().substr(0, 30), std::string("ZJ") + picture().substr(2),
                                   picture().replace(6, 1, "\x08")})
        EXPECT_FALSE(deskshell::decodeIcon(bad, p));
}

TEST(IconFile, ReadFromTheMachine) {
    zel::test::TestMachine m;
    m.write('D', "I.ICO", picture());
    m.write('D', "NOT.ICO", "not an icon");
    IconPicture p;
    EXPECT_TRUE(deskshell::readIconFile("D:\\I.ICO", p));
    EXPECT_FALSE(deskshell::readIconFile("D:\\NOT.ICO", p));
    EXPECT_FALSE(deskshell::readIconFile("D:\\NONE.ICO", p));
}

}  // namespace
