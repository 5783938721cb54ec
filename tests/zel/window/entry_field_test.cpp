// Entry fields: editing keys, selection, the text limit and the change flag,
// what goes on to the owner; and the clipboard they and programs share
// (here a process without a machine, which keeps its own).
#include "support.h"

#include <zel/dos.h>

#include <cstring>

using namespace wintest;

namespace {

// Drives real entry fields inside a small frame and checks text, selection and what reaches their
// owner, then exercises the clipboard calls directly. Each fixture test gets a new frame whose
// client, of class Rec, is both parent and owner of the fields. Keys are posted, so they act only
// once pump dispatches them, and assertions on their effect must follow a pump. What the owner
// receives is compared as strings in the shared log, which is cleared in SetUp and again after
// each field is made.
constexpr USHORT ID = 5;

class EntryField : public ::testing::Test {
protected:
    void SetUp() override {
        log.clear();
        WinRegisterClass(hab, "Rec", RecProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "Rec", "Owner", 0, 0, 7, &client);
    }
    // Destroying the frame takes its child windows with it, so tests may leave their fields
    // behind.
    void TearDown() override { WinDestroyWindow(frame); }

    // Clears the log last, after the focus change has been pumped, so a test sees just the
    // messages its own keys cause.
    HWND make(const char* text, ULONG style = 0) {
        HWND f = WinCreateWindow(client, WC_ENTRYFIELD, text, WS_VISIBLE | style, 0, 0, 200, 20, client, HWND_TOP,
                                 ID, nullptr, nullptr);
        WinSetFocus(HWND_DESKTOP, f);
        pump();
        log.clear();
        return f;
    }
    static std::string text(HWND f) {
        char b[300];
        WinQueryWindowText(f, sizeof b, b);
        return b;
    }
    // The two offsets are equal when nothing is selected, and then give the cursor position.
    static std::pair<USHORT, USHORT> selection(HWND f) {
        MRESULT r = WinSendMsg(f, EM_QUERYSEL, nullptr, nullptr);
        return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
    }

    HWND frame = 0, client = 0;
};

// A character has vk 0 and an editing key has ch 0.
struct Key {
    USHORT vk, ch, mods;
};
// Going through unsigned char stops sign extension: where char is signed, '\xE9' would otherwise
// become 0xFFE9 instead of 0x00E9.
constexpr Key ch(char c) { return {0, static_cast<USHORT>(static_cast<unsigned char>(c)), 0}; }
constexpr Key vk(USHORT v, USHORT mods = 0) { return {v, 0, mods}; }

TEST_F(EntryField, EditingKeys) {
    // For "abcd", Home and two shifted Rights select offsets 0 to 2; Z replaces "ab", giving "Zcd"
    // with the cursor at 1.
    struct Case {
        const char* start;
        std::vector<Key> keys;
        const char* text;
        std::pair<USHORT, USHORT> sel;  // lower end, upper end
    } cases[] = {
        // the focus selects the whole text: the first character replaces it
        {"Dialog Sample", {ch('A'), ch('d'), ch('a')}, "Ada", {3, 3}},
        {"abc", {vk(VK_END), vk(VK_BACKSPACE)}, "ab", {2, 2}},
        {"abc", {vk(VK_HOME), vk(VK_DELETE)}, "bc", {0, 0}},
        {"abc", {vk(VK_HOME), vk(VK_BACKSPACE)}, "abc", {0, 0}},  // nothing before the cursor
        {"abc", {vk(VK_END), vk(VK_DELETE)}, "abc", {3, 3}},      // nothing after it
        {"abc", {vk(VK_HOME), vk(VK_RIGHT), ch('X')}, "aXbc", {2, 2}},
        {"abc", {vk(VK_END), vk(VK_LEFT), vk(VK_LEFT), ch('-')}, "a-bc", {2, 2}},
        {"abcd", {vk(VK_HOME), vk(VK_RIGHT, KC_SHIFT), vk(VK_RIGHT, KC_SHIFT), ch('Z')}, "Zcd", {1, 1}},
        {"abcd", {vk(VK_END), vk(VK_HOME, KC_SHIFT), vk(VK_DELETE)}, "", {0, 0}},
        {"abc", {vk(VK_HOME), vk(VK_LEFT), vk(VK_END), vk(VK_RIGHT)}, "abc", {3, 3}},  // the ends hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        HWND f = make(c.start);
        for (const Key& k : c.keys) postKey(f, k.vk, k.ch, k.mods);
        pump();
        EXPECT_EQ(text(f), c.text);
        EXPECT_EQ(selection(f), c.sel);
        WinDestroyWindow(f);
    }
}

TEST_F(EntryField, ChangesTellTheOwnerAndOtherKeysGoOnToIt) {
    HWND f = make("");
    EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(f, EM_QUERYCHANGED, nullptr, nullptr)));
    postKey(f, 0, 'x');
    postKey(f, VK_TAB, '\t');
    postKey(f, VK_ENTER, '\r');
    postKey(f, 0, 'c', KC_CTRL);
    pump();
    // The typed x is consumed and reported as a change from control 5. Tab, Enter and Ctrl+C
    // arrive as WM_CHAR with their virtual key, which is 0 for Ctrl+C as it was posted with a
    // character alone.
    std::vector<std::string> want = {"WM_CONTROL 5 4", "WM_CHAR " + std::to_string(VK_TAB),
                                     "WM_CHAR " + std::to_string(VK_ENTER), "WM_CHAR 0"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(text(f), "x");
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(f, EM_QUERYCHANGED, nullptr, nullptr)));
    EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(f, EM_QUERYCHANGED, nullptr, nullptr)));  // asked: cleared
    // Text set by the program raises the flag too, not just typing.
    WinSetWindowText(f, "set");
    EXPECT_TRUE(SHORT1FROMMR(WinSendMsg(f, EM_QUERYCHANGED, nullptr, nullptr)));
}

TEST_F(EntryField, TheLimitRefusesWhatWouldNotFitAndReadOnlyRefusesEverything) {
    HWND f = make("");
    WinSendMsg(f, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
    for (char c : std::string("abcd")) postKey(f, 0, static_cast<USHORT>(c));
    pump();
    EXPECT_EQ(text(f), "abc");
    // Searched for rather than compared whole, since the three accepted characters put change
    // notices in the log as well.
    EXPECT_NE(std::find(log.begin(), log.end(), "WM_CONTROL 5 16"), log.end());  // EN_OVERFLOW
    // Setting the text obeys the limit by cutting to the first three characters, not by refusing.
    WinSetWindowText(f, "longer text");
    EXPECT_EQ(text(f), "lon");

    // The default limit is 32 characters, or the longer text it was made with.
    HWND g = make("");
    for (int i = 0; i < 40; ++i) postKey(g, 0, 'y');
    pump();
    EXPECT_EQ(text(g).size(), 32u);

    // Focus has selected the whole text, so in a writable field Backspace would empty it.
    HWND r = make("fixed", ES_READONLY);
    postKey(r, VK_BACKSPACE);
    postKey(r, 0, 'q');
    pump();
    EXPECT_EQ(text(r), "fixed");
}

TEST_F(EntryField, CutAndPasteGoThroughTheClipboard) {
    HWND f = make("hello");              // all selected
    postKey(f, VK_DELETE, 0, KC_SHIFT);  // cut
    pump();
    EXPECT_EQ(text(f), "");
    postKey(f, VK_INSERT, 0, KC_SHIFT);  // paste
    // The first paste leaves the cursor after "hello", so the second appends instead of replacing.
    postKey(f, VK_INSERT, 0, KC_SHIFT);
    pump();
    EXPECT_EQ(text(f), "hellohello");

    ASSERT_TRUE(WinOpenClipbrd(hab));
    // The clipboard hands back an address as a ULONG, widened through uintptr_t before it becomes
    // a pointer.
    const char* held = reinterpret_cast<const char*>(static_cast<uintptr_t>(WinQueryClipbrdData(hab, CF_TEXT)));
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held, "hello");
    WinCloseClipbrd(hab);
}

TEST(Clipboard, HoldsTheTextItIsGivenUntilEmptied) {
    PVOID p = nullptr;
    // Six bytes hold "text" and its terminator.
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 6, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE), 0u);
    ASSERT_LT(reinterpret_cast<uintptr_t>(p), 0x100000000ull);  // fits the ULONG the calls pass
    std::strcpy(static_cast<char*>(p), "text");
    ULONG handle = static_cast<ULONG>(reinterpret_cast<uintptr_t>(p));

    EXPECT_FALSE(WinSetClipbrdData(hab, handle, CF_TEXT, CFI_POINTER));  // not open
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    // Clears whatever an earlier test left, so the next query must give 0.
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
    char local[] = "not shared";
    // A stack address is refused because it is not a shared memory block.
    EXPECT_FALSE(
        WinSetClipbrdData(hab, static_cast<ULONG>(reinterpret_cast<uintptr_t>(local)), CF_TEXT, CFI_POINTER));
    EXPECT_FALSE(WinSetClipbrdData(hab, handle, CF_TEXT + 1, CFI_POINTER));
    // From here the block belongs to the clipboard; the query returns the same handle, so no copy
    // was made.
    EXPECT_TRUE(WinSetClipbrdData(hab, handle, CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), handle);
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT + 1), 0u);
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_FALSE(WinCloseClipbrd(hab));

    // The text outlives a close and reopen.
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(WinQueryClipbrdData(hab, CF_TEXT))), "text");
    WinEmptyClipbrd(hab);  // the block was the clipboard's: emptying frees it
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
    WinCloseClipbrd(hab);
    // An error is expected because the block is already gone; p must not be read after the
    // emptying.
    EXPECT_NE(DosFreeMem(p), 0u);

    // Named blocks, empty blocks and freeing memory that was never allocated this way all return
    // an error code.
    EXPECT_NE(DosAllocSharedMem(&p, "\\SHAREMEM\\NAMED", 6, PAG_COMMIT), 0u);
    EXPECT_NE(DosAllocSharedMem(&p, nullptr, 0, PAG_COMMIT), 0u);
    EXPECT_NE(DosFreeMem(local), 0u);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Env);
    // The environment must be registered before this call; GoogleTest owns it and deletes it.
    return RUN_ALL_TESTS();
}
