// Accelerator tables: which entry a key press takes.
#include "support.h"

using namespace wintest;

namespace {

// The command a key press becomes (0: none).
USHORT commandOf(HACCEL table, USHORT vk, USHORT mods) {
    QMSG q{};
    q.msg = WM_CHAR;
    q.mp1 = MPFROMSH2CH(KC_VIRTUALKEY | mods, 1, 0);
    q.mp2 = MPFROM2SHORT(0, vk);
    if (!WinTranslateAccel(hab, HWND_DESKTOP, table, &q)) return 0;
    return q.msg == WM_COMMAND ? SHORT1FROMMP(q.mp1) : 0;
}

TEST(Accelerators, AKeyWithShiftTakesTheEntryThatNamesShiftWhereverItStands) {
    const ACCEL plainFirst[] = {{AF_VIRTUALKEY, VK_F2, 22}, {AF_VIRTUALKEY | AF_SHIFT, VK_F2, 21}};
    const ACCEL shiftFirst[] = {{AF_VIRTUALKEY | AF_SHIFT, VK_F2, 21}, {AF_VIRTUALKEY, VK_F2, 22}};
    const ACCEL plainOnly[] = {{AF_VIRTUALKEY, VK_F2, 22}};
    HACCEL a = WinCreateAccelTable(hab, plainFirst, 2);
    HACCEL b = WinCreateAccelTable(hab, shiftFirst, 2);
    HACCEL c = WinCreateAccelTable(hab, plainOnly, 1);
    for (HACCEL t : {a, b}) {
        EXPECT_EQ(commandOf(t, VK_F2, 0), 22);
        EXPECT_EQ(commandOf(t, VK_F2, KC_SHIFT), 21);
        EXPECT_EQ(commandOf(t, VK_F2, KC_CTRL), 0);
    }
    // An entry that leaves Shift out still takes the shifted key when no
    // other does.
    EXPECT_EQ(commandOf(c, VK_F2, KC_SHIFT), 22);
    for (HACCEL t : {a, b, c}) WinDestroyAccelTable(t);
}

}  // namespace
