// How `zel` talks about its command line: the one-line list of commands that
// `zel --help` prints, the nearest command to a misspelt one, and CLI11's
// parse errors put the way the rest of zel's messages read.
//
// A mistake in the command line is always one line on standard error,
// "zel SUB: what is wrong (see zel SUB --help)", and exit code USAGE_ERROR,
// whichever subcommand it is in; what a subcommand refuses once its command
// line is right keeps the subcommand's own codes (commands.h).
#ifndef ZEL_TOOLS_ZEL_USAGE_H
#define ZEL_TOOLS_ZEL_USAGE_H

#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace zeltool {

inline constexpr int USAGE_ERROR = 2;

// The text of `zel --help`: one short line per subcommand of the app (in the
// order they were added), the top-level options and every exit code.
std::string topLevelHelp(const CLI::App& app);

// The known name closest to a misspelt one (a small edit distance, or a
// prefix of exactly one name); "" when none is close enough to suggest.
std::string nearestName(const std::string& typed, const std::vector<std::string>& names);

// CLI11's message for a parse error, in zel's words: "unexpected argument
// '--fixd'", "missing argument MACHINE", "--fixed needs a value", ...
std::string naturalMessage(const CLI::ParseError& e);

}  // namespace zeltool

#endif
