// zel: the host command that makes ZEL machines and runs ZEL programs on them.
//
// The first word picks the subcommand; it is looked at before CLI11 sees the
// line, so that `zel --help`, `zel --version`, a missing and a misspelt
// command get answers of their own (CLI11 would only say that a subcommand
// is required). Every other mistake of the line comes from CLI11 and is put
// in zel's words (usage.h).
#include "commands.h"
#include "usage.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifndef ZEL_VERSION
#define ZEL_VERSION "unknown"
#endif

namespace {

// The mistake on one line, then where the usage is.
int usageError(const std::string& prefix, const std::string& message, const std::string& help) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for its usage.\n", prefix.c_str(), message.c_str(),
                 help.c_str());
    return zeltool::USAGE_ERROR;
}

// The subcommands, in the order `zel --help` lists them. Setting one up
// (its options, checks and texts) is most of what CLI11 costs at a start, so
// a command line gets only the one it names set up in full; the others are
// there by name alone, so that CLI11 reads every line as it would with all
// of them in place.
struct Command {
    const char* name;
    zeltool::Subcommand (*add)(CLI::App& app);
};
constexpr Command COMMANDS[] = {
    {"new", zeltool::addNewCommand},       {"set", zeltool::addSetCommand},
    {"label", zeltool::addLabelCommand},   {"insert", zeltool::addInsertCommand},
    {"eject", zeltool::addEjectCommand},   {"shelf", zeltool::addShelfCommand},
    {"run", zeltool::addRunCommand},       {"desktop", zeltool::addDesktopCommand},
    {"demo", zeltool::addDemoCommand},     {"pack", zeltool::addPackCommand},
    {"unpack", zeltool::addUnpackCommand}, {"disks", zeltool::addDisksCommand},
    {"helpc", zeltool::addHelpcCommand},
};

// Adds the subcommands to the app: all of them in full when `full` is
// empty, otherwise that one in full and the rest by name.
std::vector<zeltool::Subcommand> addCommands(CLI::App& app, const std::string& full) {
    std::vector<zeltool::Subcommand> out;
    for (const Command& c : COMMANDS) {
        if (full.empty() || full == c.name)
            out.push_back(c.add(app));
        else
            app.add_subcommand(c.name);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zel: make ZEL machines and diskettes, and run ZEL programs on them", "zel"};
    app.require_subcommand(1);
    std::vector<std::string> names;
    for (const Command& c : COMMANDS) names.emplace_back(c.name);

    std::string first = argc > 1 ? argv[1] : "";
    // `zel help SUB` is `zel SUB --help`, as people type it.
    std::vector<char*> helpArgs;
    if (first == "help" && argc > 3)
        return usageError("zel help", "unexpected argument '" + std::string(argv[3]) + "'", "zel");
    if (first == "help" && argc == 3) {
        helpArgs = {argv[0], argv[2], const_cast<char*>("--help")};
        argc = 3;
        argv = helpArgs.data();
        first = argv[1];
    }
    if (first == "--help" || first == "-h" || (first == "help" && argc == 2)) {
        addCommands(app, "");
        std::fputs(zeltool::topLevelHelp(app).c_str(), stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("zel %s\n", ZEL_VERSION);
        return 0;
    }
    if (argc < 2) return usageError("zel", "a command is required", "zel");
    if (std::find(names.begin(), names.end(), first) == names.end()) {
        if (first[0] == '-') return usageError("zel", "unknown option '" + first + "'", "zel");
        std::string near = zeltool::nearestName(first, names);
        if (near.empty()) return usageError("zel", "unknown command '" + first + "'", "zel");
        std::fprintf(stderr, "zel: unknown command '%s'; did you mean '%s'?\n", first.c_str(), near.c_str());
        return zeltool::USAGE_ERROR;
    }

    const std::vector<zeltool::Subcommand> subcommands = addCommands(app, first);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);  // --help of a subcommand: its usage on standard output
    } catch (const CLI::ParseError& e) {
        return usageError("zel " + first, zeltool::naturalMessage(e), "zel " + first);
    }
    for (const zeltool::Subcommand& s : subcommands)
        if (s.app->parsed()) return s.run();
    return 1;
}
