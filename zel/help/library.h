// Help libraries: the source a writer keeps (.HLS) and the compiled library
// the help manager reads (.HLP).
//
// Source, one line at a time:
//   # ...               a comment (only at the start of a line)
//   .title TEXT         the library's title (once, before the first panel)
//   .panel ID TITLE     starts panel ID (1 to 65535, each once) with its title
//   anything else       a line of the current panel's text; a blank line ends
//                       a paragraph; a text line that starts with "." is
//                       written "..": the first dot is dropped
//   a line with tabs    a table row: the text between tabs is one cell each;
//                       a run of such lines is one table, whose columns the
//                       help window lines up (each as wide as its widest
//                       cell), whatever the tabs' count of blanks would be
// Blank lines at the start and end of a panel's text are dropped; a text line
// may hold at most 200 characters. The help window wraps a line that is not a
// table row at its own width, between words, so a paragraph may stand on one
// line or on several (each source line begins a new line in the window).
//
// The tagged source, which the toolkit's help writers use (a first line,
// after ".*" comment lines, of ":helpsource."), is read into the same
// library: ":title.TEXT", ":panel id=ID [name=NAME].TITLE" (or res=ID),
// ":p." a paragraph, ":list." / ":ul." / ":sl." ... ":elist." (":eul.",
// ":esl.") a list whose ":li." items begin with "- ", ":link refid=NAME."
// TEXT ":elink." the text alone (the library holds no links),
// ":ehelpsource." the end; &colon. &amp. &period. stand for : & and .
// A paragraph's lines flow onto one line of the panel (broken between words
// at 200 characters).
//
// Compiled library, little-endian:
//   "ZELHELP\x1A", u16 version (1), u16 panel count,
//   u16 length + the library title,
//   per panel, by ascending id (1 to 65535): u16 id, u16 length + title,
//                               u32 length + text (lines joined by "\n").
// Nothing may follow the last panel.
#ifndef ZEL_HELP_LIBRARY_H
#define ZEL_HELP_LIBRARY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::help {

inline constexpr std::string_view LIBRARY_MAGIC{"ZELHELP\x1A", 8};
inline constexpr uint16_t LIBRARY_VERSION = 1;
inline constexpr size_t MAX_TEXT_LINE = 200;

struct Panel {
    uint16_t id = 0;
    std::string title;
    std::string text;
};

struct Library {
    std::string title;
    std::vector<Panel> panels;  // by ascending id
    const Panel* find(uint16_t id) const;
};

// Reads a source (either form); on failure sets error to "line N: ...", N the
// line at fault or, for what the whole source lacks (a .title, any panel),
// its last.
bool parseSource(std::string_view source, Library& lib, std::string& error);
// The tagged form alone (tagged_source.cpp).
bool isTaggedSource(std::string_view source);
bool parseTaggedSource(std::string_view source, Library& lib, std::string& error);
// The compiled form of a library.
std::string encodeLibrary(const Library& lib);
// Reads a compiled library; false (with a reason) for anything malformed.
bool decodeLibrary(std::string_view bytes, Library& lib, std::string& error);

}  // namespace zel::help

#endif
