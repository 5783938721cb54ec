// One descriptor more than the standard handles for a child that a part of
// the platform above the control program asks for: the display hands a
// program started from the desktop its share of the desktop's screen that
// way (zel/display/screen_server.h). The control program knows nothing of
// what the descriptor is; without a hook every descriptor but 0, 1 and 2 is
// closed in a child, as before.
#ifndef ZEL_CONTROL_EXEC_HOOK_H
#define ZEL_CONTROL_EXEC_HOOK_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace zel::exechook {

// The descriptor number the child finds it under.
inline constexpr int CHILD_FD = 3;

struct Hook {
    // Before a start, with the child's environment ("NAME=VALUE"), which it
    // may change: a descriptor the child gets as CHILD_FD, or -1 for none.
    int (*prepare)(std::vector<std::string>& env);
    // After the start, with that descriptor (the hook's to close) and the
    // child's process id, 0 when the start failed.
    void (*started)(int fd, pid_t pid);
};

// One hook per process; null removes it. The hook must outlive its use.
void set(const Hook* hook);

}  // namespace zel::exechook

#endif
