// Starts a program N times, one after the other (posix_spawn, then a wait),
// its output to the null device, and prints the median and the tenth
// percentile of the start-to-end times in milliseconds: "MEDIAN P10".
//
//   start_bench_timer N PROGRAM [ARG...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s N PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    int n = std::atoi(argv[1]);
    if (n < 1) n = 1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        double t0 = nowMs();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[2], &fa, nullptr, argv + 2, environ) != 0) {
            std::fprintf(stderr, "start_bench_timer: cannot start %s\n", argv[2]);
            return 1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        times.push_back(nowMs() - t0);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f %.3f\n", times[times.size() / 2], times[times.size() / 10]);
    return 0;
}
