// zel helpc: compiles a help library source (.HLS) into the help library
// (.HLP) that the help manager reads; zel/help/library.h describes both.
//
//   zel helpc [--require ID]... SOURCE OUT
//
// --require names a panel the library must hold (the panels a program's
// help tables name), so that a missing one fails the build, not the user.
#include "commands.h"

#include "help/library.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace zeltool {
namespace {

constexpr const char* CMD = "helpc";

struct HelpcOptions {
    std::string source;
    std::string out;
    std::vector<unsigned> require;
};
HelpcOptions options;

}  // namespace

CLI::App* addHelpcCommand(CLI::App& app) {
    CLI::App* c = app.add_subcommand("helpc", "Compile a help library source (.HLS) into a help library (.HLP)");
    c->add_option("SOURCE", options.source, "The help library source")->required();
    c->add_option("OUT", options.out, "The help library to write")->required();
    c->add_option("--require", options.require, "A panel id the library must hold (repeatable)")
        ->check(CLI::Range(1u, 65535u));
    return c;
}

int cmdHelpc() {
    auto src = readFile(options.source);
    if (!src) return complain(CMD, options.source + ": cannot be read");
    zel::help::Library lib;
    std::string error;
    if (!zel::help::parseSource(*src, lib, error)) return complain(CMD, options.source + ": " + error);
    std::string missing;
    for (unsigned id : options.require)
        if (!lib.find(static_cast<uint16_t>(id))) missing += (missing.empty() ? "" : ", ") + std::to_string(id);
    if (!missing.empty()) return complain(CMD, options.source + ": no panel " + missing);
    if (!writeFile(options.out, zel::help::encodeLibrary(lib), error)) return complain(CMD, error);
    std::printf("%s: %zu panels\n", options.out.c_str(), lib.panels.size());
    return 0;
}

}  // namespace zeltool
