// zel desktop: the desktop of a machine as a tree.
#include "commands.h"

#include "control/machine.h"
#include "control/transcript.h"
#include "objects/store.h"

#include <zel/desktop.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <set>

namespace zeltool {
namespace {

// One folder's contents, depth first, in the order they were created.
void printObjects(const zel::objects::Store& store, const std::string& location, int depth,
                  std::set<std::string>& shown, std::set<ULONG>& printed) {
    if (!shown.insert(location).second) return;  // a folder inside itself: shown once
    for (const zel::objects::ObjectRecord& o : store.objects) {
        if (o.location != location) continue;
        printed.insert(o.handle);
        std::printf("%*s%s (%s%s%s)", 2 * depth, "", zel::transcript::quote(o.title).c_str(), o.className.c_str(),
                    o.objectId.empty() ? "" : " ", o.objectId.c_str());
        if (!o.setup.empty()) std::printf(" %s", o.setup.c_str());
        std::printf("\n");
        if (!o.objectId.empty()) printObjects(store, o.objectId, depth + 1, shown, printed);
    }
}

}  // namespace

// The desktop as a tree: each object with its title (quoted), its class, its
// object id and its setup string, folders' contents indented below them;
// then the registered classes with their modules.
int cmdDesktop(const std::string& machine) {
    auto m = loadMachineFor("desktop", machine);
    if (!m) return 1;
    std::string error;
    auto store = zel::objects::readStore(*m, error);
    if (!store) return complain("desktop", error);
    std::printf("Desktop of %s\n", m->folder.c_str());
    std::set<std::string> shown;
    std::set<ULONG> printed;
    printObjects(*store, DK_DESKTOP_ID, 1, shown, printed);
    if (store->objects.empty()) std::printf("  (empty)\n");
    bool header = false;
    for (const zel::objects::ObjectRecord& o : store->objects) {
        if (printed.count(o.handle)) continue;
        if (!header) std::printf("Not on the desktop (their folder is missing):\n");
        header = true;
        std::printf("  %s (%s) in %s\n", zel::transcript::quote(o.title).c_str(), o.className.c_str(),
                    o.location.c_str());
    }
    if (!store->classes.empty()) {
        std::printf("Registered classes:\n");
        for (const zel::objects::ClassRecord& c : store->classes)
            std::printf("  %s %s\n", c.name.c_str(), c.module.c_str());
    }
    return 0;
}

Subcommand addDesktopCommand(CLI::App& app) {
    auto machine = std::make_shared<std::string>();
    CLI::App* c = app.add_subcommand("desktop", "Print the desktop's folders and objects as a tree");
    c->add_option("MACHINE", *machine, "The machine folder")->required();
    return {c, [machine] { return cmdDesktop(*machine); }};
}

}  // namespace zeltool
