// The robot's script language, apart from running it: a whole script parsed
// into plain command records (each with its line), and a record formatted
// back as a script line. The robot parses the whole script before it runs
// anything, so that a malformed line fails the run before the program has
// been touched; the recorder writes its script through format(), so that
// what it writes is what parse() reads.
//
// The language (docs/robot.md): one command a line, words separated by
// blanks, a text in double quotes with C escapes, "#" at the start of a word
// begins a comment. Numbers may be written as strtol reads them (0x10, 010);
// format() writes them in decimal, and writes a word that would not read back
// as one word (a blank in it, a leading quote or "#", nothing at all) quoted.
#ifndef ZEL_RUNTIME_ROBOT_SCRIPT_H
#define ZEL_RUNTIME_ROBOT_SCRIPT_H

#include "window/drive.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zel::robot {

enum class Op {
    Wait,           // wait WINDOW [SECONDS]
    WaitGone,       // wait gone WINDOW [SECONDS]
    WaitText,       // wait text CONTROL "TEXT" [SECONDS]
    WaitChecked,    // wait checked|unchecked CONTROL [SECONDS] (state: checked)
    ExpectText,     // expect text CONTROL "TEXT"
    ExpectChecked,  // expect checked|unchecked CONTROL   (state: checked)
    ExpectEnabled,  // expect enabled|disabled CONTROL   (state: enabled)
    ExpectMenu,     // expect enabled|disabled menu ITEM (state: enabled)
    Click,          // click CONTROL
    DblClick,       // dblclick CONTROL
    Key,            // key KEY
    Menu,           // menu ITEM
    Select,         // select CONTROL "TEXT"
    Answer,         // answer BUTTON
    Insert,         // insert X: FOLDER
    Eject,          // eject X:
    Screenshot,     // screenshot FILE
};

// A key as a script names it ("Enter", "Alt+F4", "x"), resolved to what the
// window system is sent.
struct KeyStroke {
    USHORT flags = 0;  // KC_* of the key press
    USHORT ch = 0;
    USHORT vk = 0;
    bool loneAlt = false;
};
// False when the name is no key.
bool parseKey(const std::string& name, KeyStroke& out);
// The name of a key press as the display posts it (KC_* flags, character,
// VK_*), which parseKey() reads back to the same key; false for a key that
// has no name (a lone Shift, a key release).
bool keyName(USHORT flags, USHORT ch, USHORT vk, std::string& name);

struct Command {
    size_t line = 0;  // 1-based, in the script it was parsed from
    Op op = Op::Wait;
    win::drive::WindowName window;    // Wait, WaitGone
    win::drive::ControlName control;  // WaitText, WaitChecked, Expect*, Click, DblClick, Select
    win::drive::MenuItemName item;    // ExpectMenu, Menu
    bool state = false;               // WaitChecked, ExpectChecked, ExpectEnabled, ExpectMenu
    std::string text;                 // the quoted text; the key's name; the folder; the file
    std::optional<double> seconds;    // the waits' time-out as written
    USHORT button = 0;                // Answer: MBID_*
    char drive = 0;                   // Insert, Eject: 'A' ... 'Z'
};

// The same command (the line aside).
bool operator==(const Command& a, const Command& b);
inline bool operator!=(const Command& a, const Command& b) { return !(a == b); }

struct ParseError {
    size_t line = 0;  // 1-based
    std::string message;
};

// The script's commands, in order, or the first malformed line. Lines are
// split at "\n"; a "\r" before it is a blank.
bool parse(const std::string& script, std::vector<Command>& out, ParseError& err);
// One line, as parse() reads it: true with no command for a blank or comment
// line; `command.line` is left as it is.
bool parseLine(const std::string& line, std::optional<Command>& command, std::string& err);

// The command as one script line (no newline), which parses to an equal
// command.
std::string format(const Command& c);

// Names for messages: "dialog 100", "folder \"<F>\"", "dialog 100 button 5",
// "\"Exit\"" or "230", "Yes".
std::string nameOf(const win::drive::WindowName& w);
std::string nameOf(const win::drive::ControlName& c);
std::string nameOf(const win::drive::MenuItemName& m);
const char* buttonName(USHORT mbid);
// The longest wait a script may ask for, and the wait when it names none.
inline constexpr double DEFAULT_WAIT = 10.0;
inline constexpr double MAX_WAIT = 86400.0;

}  // namespace zel::robot

#endif
