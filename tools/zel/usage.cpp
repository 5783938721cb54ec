// The command line's own texts (usage.h).
#include "usage.h"

#include "commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

namespace zeltool {
namespace {

// The line `zel --help` gives each subcommand; the details stay in `zel SUB
// --help`. A subcommand missing here is listed with its description up to
// the first full stop or colon.
struct Brief {
    const char* name;
    const char* line;
};
constexpr Brief BRIEFS[] = {
    {"new", "create a machine folder"},
    {"set", "change a machine's settings (system version, decimal sign, screen)"},
    {"label", "give a diskette folder its volume label"},
    {"insert", "put a diskette (a folder or an image file) into a diskette drive of the machine"},
    {"eject", "take the diskette out of a diskette drive"},
    {"shelf", "put a set of diskettes on the machine's shelf, ordered by label; list the shelf"},
    {"run", "run a ZEL program on the machine, in a window or headless under a script"},
    {"desktop", "print the machine's desktop folders and objects as a tree"},
    {"demo", "create the demo machine and diskette set, then run the installer on it"},
    {"pack", "pack a host file into the diskettes' packed format"},
    {"unpack", "unpack a packed file"},
    {"disks", "build the toolkit's diskette set from the media, as folders or image files"},
    {"helpc", "compile a help library source (.HLS) into a help library (.HLP)"},
};

// The table wins over the subcommand's own description. A description with neither a full stop nor
// a colon is kept whole, because find_first_of then returns npos and substr takes everything; an
// empty one stays empty.
std::string briefOf(const CLI::App& sub) {
    for (const Brief& b : BRIEFS)
        if (sub.get_name() == b.name) return b.line;
    std::string d = sub.get_description();
    size_t end = d.find_first_of(".:");
    d = d.substr(0, end);
    if (!d.empty()) d[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(d[0])));
    return d;
}

std::string lowerFirst(std::string s) {
    // Only a capital starting a word of prose: "A subcommand", not "MACHINE".
    if (s.size() > 1 && std::isupper(static_cast<unsigned char>(s[0])) &&
        std::islower(static_cast<unsigned char>(s[1])))
        s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

// "10,20" -> "10 or 20"; "a,b,c" -> "a, b or c".
std::string oneOf(const std::string& commaList) {
    std::string out;
    // Without a comma this is npos, which no index equals, and a single choice such as "10" comes
    // out unchanged.
    size_t last = commaList.rfind(',');
    for (size_t i = 0; i < commaList.size(); ++i) {
        if (commaList[i] != ',')
            out += commaList[i];
        else
            out += i == last ? " or " : ", ";
    }
    return out;
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// text = START first MIDDLE second: true with the two parts.
bool between(const std::string& text, const std::string& start, const std::string& middle, std::string& first,
             std::string& second) {
    // Splits at the first MIDDLE after START; an empty START fits any text. The two results are
    // written only on success, so a caller can try one pattern after another with the same
    // variables.
    if (text.compare(0, start.size(), start) != 0) return false;
    size_t at = text.find(middle, start.size());
    if (at == std::string::npos) return false;
    first = text.substr(start.size(), at - start.size());
    second = text.substr(at + middle.size());
    return true;
}

// Edit distance, counting a swap of two neighbours as one edit ("isnert").
size_t distance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b. Row and
    // column 0 stand for an empty string, where the distance is simply the other length.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The swap case looks back two characters in both words. For "isnert" and "insert",
            // "isn" against "ins" costs d[1][1] + 1 = 1 and the equal rest adds nothing; without
            // this case the pair would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string topLevelHelp(const CLI::App& app) {
    std::string out =
        "zel: make ZEL machines and diskettes, and run ZEL programs on them\n"
        "\n"
        "Usage: zel COMMAND [ARGS...]      zel COMMAND --help (or zel help COMMAND): its arguments and options\n"
        "       zel --help | --version\n"
        "\n"
        "Commands:\n";
    // The filter that accepts everything is needed: called without one, CLI11 returns only the
    // subcommands that were parsed from the command line, not those the app defines.
    std::vector<const CLI::App*> subs = app.get_subcommands([](const CLI::App*) { return true; });
    // The longest name has to be known before the first line is written. If it has 7 letters,
    // "new" is followed by 7 + 2 - 3 = 6 spaces and all the texts start in one column.
    size_t width = 0;
    for (const CLI::App* s : subs) width = std::max(width, s->get_name().size());
    for (const CLI::App* s : subs)
        out += "  " + s->get_name() + std::string(width + 2 - s->get_name().size(), ' ') + briefOf(*s) + "\n";
    // The codes come from the constants, but the gaps after them are literal and make a column 7
    // wide: one digit and six spaces, or three digits and four. A constant that gains or loses a
    // digit needs its gap changed as well.
    out +=
        "\n"
        "Options:\n"
        "  -h, --help   this list\n"
        "  --version    the version of zel\n"
        "\n"
        "Exit codes:\n"
        "  0      done\n"
        "  1      refused or failed; a message on standard error says why\n"
        "  " +
        std::to_string(USAGE_ERROR) +
        "      the command line is wrong (zel COMMAND: ... on standard error)\n"
        "  zel run returns the program's own exit code, or:\n"
        "  " +
        std::to_string(RUN_SCRIPT_FAILED) +
        "      the script failed (script: LINE: ... in the transcript and on standard error)\n"
        "  " +
        std::to_string(RUN_MACHINE_UNUSABLE) +
        "    the machine, its script or its transcript cannot be used\n"
        "  " +
        std::to_string(RUN_CANNOT_START) +
        "    the program cannot be started, or it has windows and nobody can see or drive them\n"
        "         (no display and no --script)\n"
        "  " +
        std::to_string(RUN_NOT_FOUND) +
        "    no such program\n"
        "  " +
        std::to_string(RUN_SIGNALLED) + "+N  the program was ended by signal N\n";
    return out;
}

std::string nearestName(const std::string& typed, const std::vector<std::string>& names) {
    // Only the typed word is lower-cased, so the names are expected in lower case already; a
    // capital in a name would count as an edit.
    std::string lower;
    for (char c : typed) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string best, prefixed;
    size_t bestDistance = 0, prefixes = 0;
    for (const std::string& n : names) {
        size_t d = distance(lower, n);
        // The strict comparison keeps the earlier name when two are equally near.
        if (best.empty() || d < bestDistance) best = n, bestDistance = d;
        if (!lower.empty() && n.compare(0, lower.size(), lower) == 0) prefixed = n, ++prefixes;
    }
    // Two edits at most, and fewer than the name is long ("ab" is not "new").
    if (!best.empty() && bestDistance <= 2 && bestDistance < best.size() && bestDistance < lower.size())
        return best;
    // The prefix rule serves short beginnings that the edit limit turns away. With the names
    // "insert" and "pack", "ins" is three edits from the nearer one but begins only "insert",
    // which is returned. A beginning shared by two names gives "", as does an empty word.
    return prefixes == 1 ? prefixed : "";
}

std::string naturalMessage(const CLI::ParseError& e) {
    // CLI11's texts are taken apart by hand: std::regex's inlined code draws
    // a false uninitialised-use warning from the sanitizer build's optimiser.
    std::string m = e.what();
    // The cases from here down are tried in order, each returning at once, and they depend on the
    // wording of CLI11's messages. A text that none of them recognises still reaches the user,
    // through lowerFirst.
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // CLI11 lists them last first; the first one given is the mistake to name.
        size_t colon = m.find(": ");
        std::string rest = colon == std::string::npos ? m : m.substr(colon + 2);
        bool several = m.find("arguments were") != std::string::npos;
        // Given "one two", the list reads "two one", and the word after its last space is "one". A
        // lone argument is taken whole, so one that contains spaces is not cut.
        std::string first = several ? rest.substr(rest.rfind(' ') + 1) : rest;
        return "unexpected argument '" + first + "'";
    }
    if (endsWith(m, " is required")) {
        std::string name = m.substr(0, m.size() - std::string(" is required").size());
        if (name == "A subcommand") return "a command is required";
        // A leading dash tells an option from a positional: "--fixed" is a missing option,
        // "MACHINE" a missing argument.
        return (name[0] == '-' ? "missing option " : "missing argument ") + name;
    }
    // The two messages give their parts in opposite order, name first in one and value first in
    // the other, which is why the last two arguments change places between the calls.
    std::string value, name;
    if (between(m, "Could not convert: ", " = ", name, value) ||
        between(m, "The value ", " is not an allowed value for ", value, name))
        return "invalid value '" + value + "' for " + name;
    // What remains is expected as "NAME: what is wrong". With no colon, or nothing before it,
    // there is no name to build a sentence around.
    size_t colon = m.find(": ");
    if (colon == std::string::npos || colon == 0) return lowerFirst(m);
    name = m.substr(0, colon);
    std::string rest = m.substr(colon + 2);
    // "--fixed: 1 required X[=FREEBYTES] missing": CLI11 names the value by
    // its type ("TEXT", "INT", "INT:{10,20}") or as the option says.
    const std::string required = " required ", missing = " missing";
    size_t at = rest.find(required);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && at != std::string::npos && endsWith(rest, missing)) {
        // Cuts out what stands between the two markers: "1 required INT:{10,20} missing" leaves
        // "INT:{10,20}".
        std::string type = rest.substr(at + required.size(), rest.size() - at - required.size() - missing.size());
        if (type == "TEXT") return name + " needs a value";
        if (type == "INT" || type == "UINT") return name + " needs a number";
        // For "INT:{10,20}" set is 3, so the cut starts at 5 and is 11 - 3 - 3 = 5 long: "10,20",
        // shown as "10 or 20".
        size_t set = type.find(":{");
        if (set != std::string::npos && endsWith(type, "}"))
            return name + " needs a value: " + oneOf(type.substr(set + 2, type.size() - set - 3));
        return name + " needs a value: " + type;
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e)) {
        // "--version: twenty" (not a number), "--version: 11 not in {10,20}",
        // "--scale: Value 0 not in range 1 to 64".
        std::string range, low, high;
        // Here low holds the whole list with its closing brace, which is dropped before oneOf: "11
        // not in {10,20}" becomes "takes 10 or 20, not '11'".
        if (between(rest, "", " not in {", value, low) && endsWith(low, "}"))
            return name + " takes " + oneOf(low.substr(0, low.size() - 1)) + ", not '" + value + "'";
        if (between(rest, "Value ", " not in range ", value, range) && between(range, "", " to ", low, high))
            return name + " takes " + low + " to " + high + ", not '" + value + "'";
        // A rest without a space is taken to be the refused value itself. Anything longer is a
        // phrase of its own and is passed on below with its name.
        if (rest.find(' ') == std::string::npos) return "invalid value '" + rest + "' for " + name;
    }
    return lowerFirst(m);
}

}  // namespace zeltool
