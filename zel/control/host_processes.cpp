// The host's processes as /proc shows them (see host_processes.h).
#include "control/host_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel::hostproc {

std::vector<pid_t> processIds() {
    std::vector<pid_t> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        long p = std::strtol(e->d_name, &end, 10);
        if (p <= 0 || !end || *end) continue;
        out.push_back(static_cast<pid_t>(p));
    }
    ::closedir(d);
    return out;
}

bool parentOf(pid_t pid, pid_t& parent) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Far more than the fields up to the parent's take.
    char buf[512];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return false;
    buf[n] = 0;
    // "pid (name) state ppid ...": the name may hold anything, blanks and
    // ')' included, so the fields are read after its last ')'.
    const char* close = std::strrchr(buf, ')');
    if (!close) return false;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(close + 1, " %c %ld", &state, &ppid) != 2) return false;
    parent = static_cast<pid_t>(ppid);
    return true;
}

}  // namespace zel::hostproc
