// PROBE.EXE: a ZEL program that shows how `zel run` started it.
//   PROBE env             prints its argument 0 and the ZEL_ variables
//   PROBE exit N          ends with exit code N
//   PROBE signal N        ends by signal N
//   PROBE linger MS FILE  leaves a descendant that writes FILE after MS ms
#include <zel/zel.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int ZelMain(int argc, char* argv[]) {
    std::string what = argc > 1 ? argv[1] : "env";
    if (what == "env") {
        std::printf("argv0=%s\n", argv[0]);
        for (int i = 2; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
        for (const char* name : {"ZEL_MACHINE", "ZEL_DISPLAY", "ZEL_TRANSCRIPT", "ZEL_SCRIPT", "ZEL_FONT_CACHE"}) {
            const char* v = std::getenv(name);
            std::printf("%s=%s\n", name, v ? v : "(unset)");
        }
        return 0;
    }
    if (what == "exit" && argc > 2) return std::atoi(argv[2]);
    if (what == "signal" && argc > 2) {
        std::fflush(stdout);
        ::signal(std::atoi(argv[2]), SIG_DFL);
        ::raise(std::atoi(argv[2]));
        return 99;
    }
    if (what == "linger" && argc > 3) {
        // Child and grandchild: the grandchild is orphaned at once, so only a
        // subreaper (zel run) can still wait for it.
        pid_t p = ::fork();
        if (p == 0) {
            if (::fork() == 0) {
                ::usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
                FILE* f = std::fopen(argv[3], "w");
                if (f) std::fclose(f);
                ::_exit(0);
            }
            ::_exit(0);
        }
        return 0;
    }
    return 2;
}
