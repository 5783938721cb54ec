// The robot's script language apart from running it: lines parse to the
// records the robot runs and format back to lines that parse to the same;
// a malformed line is refused with its line number; key names and the keys
// a display posts agree.
#include "runtime/robot/script.h"

#include <gtest/gtest.h>

namespace {

using zel::robot::Command;
using zel::robot::Op;

// A line's record must format to the canonical spelling, and that spelling must parse back to an
// equal record. The cases show what the spelling settles: 0x64 becomes 100, octal 010 becomes 8,
// 2.50 becomes 2.5, yes becomes Yes and a: becomes A:. A # outside quotes starts a comment, while
// "#" in quotes is a key.
TEST(Script, LinesFormatToTheirCanonicalSpelling) {
    struct Case {
        const char* line;
        const char* formatted;
    } cases[] = {
        {"wait frame 1", "wait frame 1"},
        {"wait dialog 0x64 2.50", "wait dialog 100 2.5"},
        {"  wait gone msgbox 630\t# the prompt", "wait gone msgbox 630"},
        {"wait text frame 1 static 010 \"- done\" 60", "wait text frame 1 static 8 \"- done\" 60"},
        {"expect unchecked frame 1 button 0", "expect unchecked frame 1 button 0"},
        {"wait unchecked frame 1 button 1 3.0", "wait unchecked frame 1 button 1 3"},
        {"expect disabled menu \"Settings...\"", "expect disabled menu \"Settings...\""},
        {"expect enabled dialog 100 list 210", "expect enabled dialog 100 list 210"},
        {"select dialog 100 210 \"D\"", "select dialog 100 210 \"D\""},
        {"answer yes", "answer Yes"},
        {"key \"#\"", "key \"#\""},
        {"key Ctrl+Shift+F12", "key Ctrl+Shift+F12"},
        {"insert a: \"my disks/one\"", "insert A: \"my disks/one\""},
        {"eject b:", "eject B:"},
        {"screenshot shot.png", "screenshot shot.png"},
        {"dblclick msgbox 5 menu 3", "dblclick msgbox 5 menu 3"},
        // the desktop shell's windows, named by what they show
        {"wait desktop 30", "wait desktop 30"},
        {"wait gone folder \"<DK_CSAMPLE>\"", "wait gone folder \"<DK_CSAMPLE>\""},
        {"dblclick folder \"<T>\" 1", "dblclick folder \"<T>\" 1"},
        {"expect text desktop static 2 \"Later\"", "expect text desktop static 2 \"Later\""},
        {"click folder \"a \\\"b\\\" c\" button 0", "click folder \"a \\\"b\\\" c\" button 0"},
        // any top-level window by its title, another program's too
        {"wait window \"Hello\" 30", "wait window \"Hello\" 30"},
        {"wait gone window \"Hello\"", "wait gone window \"Hello\""},
        {"dblclick window \"Hello\"", "dblclick window \"Hello\""},
    };
    for (const Case& c : cases) {
        std::optional<Command> cmd;
        std::string err;
        ASSERT_TRUE(zel::robot::parseLine(c.line, cmd, err)) << c.line << ": " << err;
        // The record is an optional beside the success result, so it is checked on its own before
        // *cmd reads it.
        ASSERT_TRUE(cmd) << c.line;
        EXPECT_EQ(zel::robot::format(*cmd), c.formatted) << c.line;
        std::optional<Command> again;
        ASSERT_TRUE(zel::robot::parseLine(c.formatted, again, err)) << c.formatted;
        EXPECT_TRUE(again && *again == *cmd) << c.formatted;
    }
}

TEST(Script, AMalformedLineFailsTheWholeScriptWithItsLine) {
    struct Case {
        const char* script;
        size_t line;
        const char* message;
    } cases[] = {
        {"wait frame 1\n\nkey Hyper\nclick frame 1 0\n", 3, "unknown key 'Hyper'"},
        {"wait frame 1\nfly away", 2, "unknown command 'fly'"},
        {"wait text frame 1 10 \"open", 1, "malformed text"},
        {"# fine\nwait frame 1 inf\n", 2, "expected seconds (0 to 86400), found 'inf'"},
        {"click frame 1\n", 1, "incomplete command"},
        {"wait frame 1 5 6\n", 1, "unexpected '6'"},
        {"answer Maybe\n", 1, "unknown button 'Maybe'"},
        {"eject AB:\n", 1, "expected a drive such as A:, found 'AB:'"},
        {"menu 65536\n", 1, "a menu item id must be 0 to 65535, not 65536"},
        {"wait folder <T>\n", 1, "expected a quoted text, found '<T>'"},
        {"dblclick folder 1\n", 1, "expected a quoted text, found '1'"},
        {"wait desktop 1 2\n", 1, "unexpected '2'"},
        {"click desktop\n", 1, "incomplete command"},
        {"wait window Hello\n", 1, "expected a quoted text, found 'Hello'"},
        {"click window \"Hello\" 1\n", 1, "unexpected '1'"},
        {"expect text window \"Hello\" 1 \"x\"\n", 1, "a window named by its title has no controls to name"},
        {"select window \"Hello\" \"x\"\n", 1, "a window named by its title has no controls to name"},
    };
    for (const Case& c : cases) {
        std::vector<Command> commands;
        zel::robot::ParseError err;
        EXPECT_FALSE(zel::robot::parse(c.script, commands, err)) << c.script;
        EXPECT_EQ(err.line, c.line) << c.script;
        EXPECT_EQ(err.message, c.message) << c.script;
        EXPECT_TRUE(commands.empty());
    }
}

// A shell's window is named by what it shows, never by its frame id: the
// names are different windows to the robot.
TEST(Script, ShellWindowNamesAreTheirOwn) {
    // A failed parse is recorded by EXPECT_TRUE and gives a default record, so the comparisons go
    // on. ASSERT_TRUE would not compile here, since it returns without a value and the lambda
    // returns a Command.
    auto parsed = [](const char* line) {
        std::optional<Command> c;
        std::string err;
        EXPECT_TRUE(zel::robot::parseLine(line, c, err)) << line << ": " << err;
        return c.value_or(Command{});
    };
    EXPECT_NE(parsed("wait folder \"<A>\""), parsed("wait folder \"<B>\""));
    // An empty title is still a folder's, and frame id 0 is still a frame: neither may compare
    // equal to the desktop, which is written without a name or id.
    EXPECT_NE(parsed("wait folder \"\""), parsed("wait desktop"));
    EXPECT_NE(parsed("wait desktop"), parsed("wait frame 1"));
    EXPECT_NE(parsed("wait frame 0"), parsed("wait desktop"));
    EXPECT_EQ(parsed("wait folder \"<A>\""), parsed("wait folder \"<A>\""));
    // The same text under two kinds of window, so the kind takes part in the comparison as well as
    // the text.
    EXPECT_NE(parsed("wait window \"<A>\""), parsed("wait folder \"<A>\""));
    EXPECT_NE(parsed("wait window \"A\""), parsed("wait window \"B\""));
}

TEST(Script, CommandsKeepTheirLineNumbers) {
    std::vector<Command> commands;
    zel::robot::ParseError err;
    ASSERT_TRUE(zel::robot::parse("# a comment\n\nwait frame 1\r\n  \nkey Esc", commands, err));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].line, 3u);
    EXPECT_EQ(commands[0].op, Op::Wait);
    // Without a time in the line the field stays empty, which keeps it distinct from a time of 0.
    EXPECT_FALSE(commands[0].seconds);
    EXPECT_EQ(commands[1].line, 5u);
}

// What the display posts for a key press, named and read back.
TEST(Script, KeyNamesOfPostedKeysReadBackToTheSameKey) {
    struct Case {
        // The virtual key decides the name where the characters are equal: a carriage return is
        // Newline or Enter by vk. BackTab carries KC_SHIFT without Shift in its name, and the Alt
        // key by itself is not Alt+Alt, yet reading those names must give the flags back. A plain
        // + is a key, though + also joins modifiers to a key.
        USHORT flags, ch, vk;
        const char* name;
    } cases[] = {
        {KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE, "Newline"},
        {KC_VIRTUALKEY | KC_CHAR, '\r', VK_ENTER, "Enter"},
        {KC_VIRTUALKEY | KC_CHAR, '\t', VK_TAB, "Tab"},
        {KC_VIRTUALKEY | KC_SHIFT, 0, VK_BACKTAB, "BackTab"},
        {KC_VIRTUALKEY, 0, VK_F3, "F3"},
        {KC_VIRTUALKEY | KC_ALT, 0, VK_F4, "Alt+F4"},
        {KC_VIRTUALKEY | KC_ALT, 0, VK_ALT, "Alt"},
        {KC_CHAR | KC_ALT, 'o', 0, "Alt+o"},
        {KC_CHAR | KC_SHIFT, 'X', 0, "Shift+X"},
        {KC_CHAR, '+', 0, "+"},
        {KC_VIRTUALKEY | KC_CHAR, ' ', VK_SPACE, "Space"},
    };
    for (const Case& c : cases) {
        std::string name;
        ASSERT_TRUE(zel::robot::keyName(c.flags, c.ch, c.vk, name)) << c.name;
        EXPECT_EQ(name, c.name);
        zel::robot::KeyStroke k;
        ASSERT_TRUE(zel::robot::parseKey(name, k)) << name;
        EXPECT_EQ(k.vk, c.vk) << name;
        EXPECT_EQ(k.ch, c.ch) << name;
        EXPECT_EQ(k.flags, c.flags) << name;
    }
    std::string name;
    // The table above names the same F3 when KC_KEYUP is not set, so it is the release flag that
    // makes this one fail.
    EXPECT_FALSE(zel::robot::keyName(KC_VIRTUALKEY | KC_KEYUP, 0, VK_F3, name));  // a release
    // VK_ALT differs from this key: the table names it Alt.
    EXPECT_FALSE(zel::robot::keyName(KC_VIRTUALKEY, 0, VK_SHIFT, name));          // no name
}

}  // namespace
