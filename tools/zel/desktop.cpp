// zel desktop: the desktop of a machine as a tree, or (--window) drawn on
// the machine's screen by the desktop shell (programs/desktop), which runs
// as the ZEL program \ZEL\DESKTOP.EXE of the boot drive: each run puts the
// build's shell there first, as `zel new` puts the command processor.
#include "commands.h"

#include "control/machine.h"
#include "control/transcript.h"
#include "objects/store.h"

#include <zel/desktop.h>

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <unistd.h>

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

// The desktop shell of the build, beside zel.
constexpr const char* SHELL_PROGRAM = "desktop";

struct DesktopWindowOptions {
    std::string machine;
    bool headless = false;
    std::string script;
    std::string transcript;
    std::string programScript;  // the script of every program the desktop starts
};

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

int cmdDesktopWindow(const DesktopWindowOptions& o) {
    auto m = loadMachineFor("desktop", o.machine);
    if (!m) return 1;
    std::string boot = zel::driveRoot(*m, m->boot - 'A');
    std::string shell = binDir() + "/" + SHELL_PROGRAM;
    namespace sfs = std::filesystem;
    std::error_code ec;
    if (boot.empty() || !sfs::is_directory(boot, ec))
        return complain("desktop", "the boot drive of " + o.machine + " is not usable");
    if (!sfs::is_regular_file(shell, ec))
        return complain("desktop", shell + " is missing; build the project first");
    sfs::path target = sfs::path(boot) / "ZEL" / "DESKTOP.EXE";
    sfs::create_directories(target.parent_path(), ec);
    // Written beside the target and renamed over it: a desktop of this
    // machine that is still running (or still ending) holds the old file
    // open for running, which the host refuses to overwrite ("text file
    // busy") but lets a rename replace; the running one keeps its copy.
    sfs::path fresh = target;
    fresh += ".new-" + std::to_string(::getpid());
    sfs::copy_file(shell, fresh, sfs::copy_options::overwrite_existing, ec);
    if (!ec)
        sfs::permissions(fresh,
                         sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                             sfs::perms::others_read | sfs::perms::others_exec,
                         ec);
    if (!ec) sfs::rename(fresh, target, ec);
    if (ec) {
        std::error_code ignored;
        sfs::remove(fresh, ignored);
        return complain("desktop", "cannot copy " + shell + " to " + target.string() + ": " + ec.message());
    }
    // The shell hands the program script to each program it starts (and a
    // stale one from the caller's environment reaches nobody).
    if (o.programScript.empty())
        ::unsetenv("ZEL_PROGRAM_SCRIPT");
    else
        ::setenv("ZEL_PROGRAM_SCRIPT", absolutePath(o.programScript).c_str(), 1);
    RunOptions r;
    r.machine = o.machine;
    r.headless = o.headless;
    r.script = o.script;
    r.transcript = o.transcript;
    r.program = std::string(1, m->boot) + ":\\ZEL\\DESKTOP.EXE";
    return cmdRun(r);
}

Subcommand addDesktopCommand(CLI::App& app) {
    auto o = std::make_shared<DesktopWindowOptions>();
    auto window = std::make_shared<bool>(false);
    CLI::App* c =
        app.add_subcommand("desktop", "Print the desktop's folders and objects as a tree (--window: draw it)");
    c->add_option("MACHINE", o->machine, "The machine folder")->required();
    c->add_flag("--window", *window,
                "Show the desktop on the machine's screen: double click opens a folder or starts a program");
    c->add_flag("--headless", o->headless, "With --window: show no window (a script drives the desktop)");
    c->add_option("--script", o->script, "With --window: drive the desktop with this robot script");
    c->add_option("--transcript", o->transcript, "With --window: append the run's transcript to this file");
    c->add_option("--program-script", o->programScript,
                  "With --window: drive every program the desktop starts with this robot script");
    return {c, [o, window] {
                if (!*window &&
                    (o->headless || !o->script.empty() || !o->transcript.empty() || !o->programScript.empty())) {
                    complain("desktop",
                             "--headless, --script, --transcript and --program-script go with --window");
                    return 2;
                }
                return *window ? cmdDesktopWindow(*o) : cmdDesktop(o->machine);
            }};
}

}  // namespace zeltool
