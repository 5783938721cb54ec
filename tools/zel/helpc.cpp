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
#include <memory>

namespace zeltool {
namespace {

constexpr const char* CMD = "helpc";

struct HelpcOptions {
    std::string source;
    std::string out;
    std::vector<unsigned> require;
};

int cmdHelpc(const HelpcOptions& o) {
    auto src = readFile(o.source);
    if (!src) return complain(CMD, o.source + ": cannot be read");
    zel::help::Library lib;
    std::string error;
    if (!zel::help::parseSource(*src, lib, error)) return complain(CMD, o.source + ": " + error);
    std::string missing;
    for (unsigned id : o.require)
        if (!lib.find(static_cast<uint16_t>(id))) missing += (missing.empty() ? "" : ", ") + std::to_string(id);
    if (!missing.empty()) return complain(CMD, o.source + ": no panel " + missing);
    if (!writeFile(o.out, zel::help::encodeLibrary(lib), error)) return complain(CMD, error);
    std::printf("%s: %zu panels\n", o.out.c_str(), lib.panels.size());
    return 0;
}

}  // namespace

Subcommand addHelpcCommand(CLI::App& app) {
    auto o = std::make_shared<HelpcOptions>();
    CLI::App* c = app.add_subcommand("helpc", "Compile a help library source (.HLS) into a help library (.HLP)");
    c->add_option("SOURCE", o->source, "The help library source")->required();
    c->add_option("OUT", o->out, "The help library to write")->required();
    c->add_option("--require", o->require, "A panel id the library must hold (repeatable)")
        ->check(CLI::Range(1u, 65535u));  // panel ids are 16-bit
    return {c, [o] { return cmdHelpc(*o); }};
}

}  // namespace zeltool
