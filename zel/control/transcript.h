// The transcript: one line per event, appended to the file named by
// ZEL_TRANSCRIPT_ENV, each line beginning with the program's name (the base
// name of its argument 0, without extension, in upper case). Texts are
// quoted with C escapes. Several processes append to the same file; each
// line is written with a single append so lines never interleave.
#ifndef ZEL_CONTROL_TRANSCRIPT_H
#define ZEL_CONTROL_TRANSCRIPT_H

#include <string>
#include <string_view>

namespace zel::transcript {

inline constexpr const char* ZEL_TRANSCRIPT_ENV = "ZEL_TRANSCRIPT";

// Sets the program name from a ZEL argument 0 ("A:\CASTOR32.EXE" -> CASTOR32).
void setProgram(std::string_view argv0);
std::string program();
std::string programNameOf(std::string_view argv0);

// "text" with \\ \" \n \r \t and \xHH for other control and non-ASCII bytes.
std::string quote(std::string_view text);
// Reverses quote(); the input starts at the opening quote. Returns false on a
// malformed text. `used` receives the number of characters consumed.
bool unquote(std::string_view in, std::string& out, size_t& used);

// Appends "PROGRAM event\n" when a transcript is being written.
void line(std::string_view event);
bool enabled();

}  // namespace zel::transcript

#endif
