// The start of every ZEL program: sets up the process as the system would
// (standard handles, the machine, the transcript), calls the program's
// entry and ends the process through the exit list with its result.
#include "start.h"

#include "control/exitlist.h"
#include "control/handles.h"
#include "control/machine.h"
#include "control/threads.h"
#include "control/transcript.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef ZEL_DEMO_MACHINE
#define ZEL_DEMO_MACHINE ""
#endif

int zel::runtime::runProgram(int argc, char** argv, Entry entry) {
    // A write to a pipe whose reader has gone fails (ERROR_BROKEN_PIPE)
    // instead of ending the program; children are waited for explicitly.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGCHLD, SIG_DFL);

    zel::handles::initStandard();
    zel::threads::current();  // the host's initial thread is thread 1

    const char* arg0 = argc > 0 && argv[0] ? argv[0] : "";
    std::string name = zel::transcript::programNameOf(arg0);

    // A machine named in the environment is used or nothing is: falling
    // back to the demo machine would run the program on the wrong computer.
    const char* fromEnv = std::getenv(zel::ZEL_MACHINE_ENV);
    std::string folder = fromEnv && *fromEnv ? fromEnv : ZEL_DEMO_MACHINE;
    if (!folder.empty() && folder[0] != '/') {
        // The C library sizes the path: a buffer for it on the stack would
        // cost every start a page, probed whether the folder is relative or not.
        if (char* cwd = ::getcwd(nullptr, 0)) {
            folder = std::string(cwd) + "/" + folder;
            std::free(cwd);
        }
    }
    struct stat st;
    std::string file = folder + "/" + zel::MACHINE_FILE;
    if (folder.empty() || ::stat(file.c_str(), &st) != 0) {
        std::fprintf(stderr,
                     "%s: there is no ZEL machine in %s (no %s there).\n"
                     "Make one with `zel new %s`, or `zel demo` for the demo machine, "
                     "or set %s to the folder of a machine.\n",
                     name.c_str(), folder.empty() ? "(no folder given)" : folder.c_str(), zel::MACHINE_FILE,
                     folder.empty() ? "MACHINE" : folder.c_str(), zel::ZEL_MACHINE_ENV);
        return 2;
    }
    std::string error;
    if (!zel::attachMachine(folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // Children started from here find the same machine.
    ::setenv(zel::ZEL_MACHINE_ENV, folder.c_str(), 1);

    zel::transcript::setProgram(arg0);
    std::string event = "start";
    for (int i = 0; i < argc; ++i) event += " " + zel::transcript::quote(argv[i] ? argv[i] : "");
    zel::transcript::line(event);

    int result = entry(argc, argv);
    zel::exitlist::endProcess(static_cast<ULONG>(result));
}
