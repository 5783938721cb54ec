// The robot's script parser. Oracle: a script that parses formats, line by
// line, to a script that parses to the same commands (their lines aside), and
// formatting that one again gives the same text; each formatted line parses
// alone to its command; a script that does not parse names a line within it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/robot/script.h"

namespace {

std::string formatAll(const std::vector<zel::robot::Command>& commands) {
    std::string out;
    for (const auto& c : commands) out += zel::robot::format(c) + "\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<zel::robot::Command> commands;
    zel::robot::ParseError err;
    if (!zel::robot::parse(script, commands, err)) {
        size_t lines = 1;
        for (char c : script) lines += c == '\n';
        if (err.line < 1 || err.line > lines || err.message.empty()) std::abort();
        return 0;
    }
    for (const auto& c : commands) {
        std::optional<zel::robot::Command> again;
        std::string msg;
        if (!zel::robot::parseLine(zel::robot::format(c), again, msg) || !again || *again != c) std::abort();
    }
    std::string text = formatAll(commands);
    std::vector<zel::robot::Command> reparsed;
    if (!zel::robot::parse(text, reparsed, err) || reparsed.size() != commands.size()) std::abort();
    for (size_t i = 0; i < commands.size(); ++i)
        if (reparsed[i] != commands[i] || reparsed[i].line != i + 1) std::abort();
    if (formatAll(reparsed) != text) std::abort();
    return 0;
}
