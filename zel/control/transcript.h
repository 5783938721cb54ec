// The transcript: one line per event, appended to the file named by
// ZEL_TRANSCRIPT_ENV, each line beginning with the program's name (the base
// name of its argument 0, without extension, in upper case). Texts are
// quoted with C escapes. Several processes append to the same file; each
// line is written with a single append so lines never interleave.
//
// Timed transcripts (`zel run --transcript-times`): when ZEL_TRANSCRIPT_START_ENV
// holds the run's start on CLOCK_MONOTONIC in microseconds, every line begins
// with "+MS.UUU " (milliseconds since that start, microseconds after the
// dot) before the program's name. The clock is the machine's, so every
// process of the run counts from the same start and a benchmark can take
// its phases from the file; without the variable lines are as they were, and
// stripTime() turns a timed line back into that form for comparisons. Within
// one process the times never decrease: the clock is read and the line
// written under one lock.
#ifndef ZEL_CONTROL_TRANSCRIPT_H
#define ZEL_CONTROL_TRANSCRIPT_H

#include <string>
#include <string_view>

namespace zel::transcript {

inline constexpr const char* ZEL_TRANSCRIPT_ENV = "ZEL_TRANSCRIPT";
inline constexpr const char* ZEL_TRANSCRIPT_START_ENV = "ZEL_TRANSCRIPT_START";

// CLOCK_MONOTONIC in microseconds: what ZEL_TRANSCRIPT_START holds.
long long monotonicMicros();
// "+1234.567 " for 1234567 microseconds.
std::string timePrefix(long long micros);
// A line without its time prefix (a line without one as it is).
std::string_view stripTime(std::string_view line);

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
