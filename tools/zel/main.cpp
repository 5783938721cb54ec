// zel: the host command that makes ZEL machines and runs ZEL programs on them.
#include "commands.h"

#include <CLI/CLI.hpp>

#include <vector>

int main(int argc, char** argv) {
    CLI::App app{"zel: make ZEL machines and diskettes, and run ZEL programs on them"};
    app.require_subcommand(1);
    // In the order `zel --help` lists them.
    const std::vector<zeltool::Subcommand> subcommands = {
        zeltool::addNewCommand(app),     zeltool::addSetCommand(app),   zeltool::addLabelCommand(app),
        zeltool::addInsertCommand(app),  zeltool::addEjectCommand(app), zeltool::addRunCommand(app),
        zeltool::addDesktopCommand(app), zeltool::addDemoCommand(app),  zeltool::addPackCommand(app),
        zeltool::addUnpackCommand(app),  zeltool::addDisksCommand(app), zeltool::addHelpcCommand(app),
        zeltool::addShelfCommand(app),
    };
    CLI11_PARSE(app, argc, argv);
    for (const zeltool::Subcommand& s : subcommands)
        if (s.app->parsed()) return s.run();
    return 1;
}
