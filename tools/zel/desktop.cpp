// zel desktop: the desktop of a machine as a tree.
#include "commands.h"

#include "control/machine.h"
#include "control/transcript.h"
#include "objects/store.h"

#include <zel/desktop.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace zeltool {
namespace {

// The folders' contents, depth first, each in the order its objects were
// created. The walk keeps its own stack: a store nested thousands of
// folders deep (written by hand or by a runaway program) must not overflow
// the host's.
void printObjects(const zel::objects::Store& store, const std::string& top, std::set<ULONG>& printed) {
    std::map<std::string, std::vector<const zel::objects::ObjectRecord*>> inFolder;
    for (const zel::objects::ObjectRecord& o : store.objects) inFolder[o.location].push_back(&o);
    struct Frame {
        const std::vector<const zel::objects::ObjectRecord*>* objects;
        size_t next;
    };
    std::set<std::string> shown;  // a folder inside itself is shown once
    std::vector<Frame> stack;
    auto enter = [&](const std::string& location) {
        if (!shown.insert(location).second) return;
        auto it = inFolder.find(location);
        if (it != inFolder.end()) stack.push_back({&it->second, 0});
    };
    enter(top);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.objects->size()) {
            stack.pop_back();
            continue;
        }
        const zel::objects::ObjectRecord& o = *(*f.objects)[f.next++];
        int depth = static_cast<int>(stack.size());
        printed.insert(o.handle);
        std::printf("%*s%s (%s%s%s)", 2 * depth, "", zel::transcript::quote(o.title).c_str(), o.className.c_str(),
                    o.objectId.empty() ? "" : " ", o.objectId.c_str());
        if (!o.setup.empty()) std::printf(" %s", o.setup.c_str());
        std::printf("\n");
        if (!o.objectId.empty()) enter(o.objectId);  // may move the stack: f is not used after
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
    std::set<ULONG> printed;
    printObjects(*store, DK_DESKTOP_ID, printed);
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
