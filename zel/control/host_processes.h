// The host's processes as /proc shows them: who is whose child. DosKillProcess
// collects a process tree with it, DosCwait finds a child by its 16-bit id.
#ifndef ZEL_CONTROL_HOST_PROCESSES_H
#define ZEL_CONTROL_HOST_PROCESSES_H

#include <sys/types.h>

#include <vector>

namespace zel::hostproc {

// Every process id /proc lists now, in its order.
std::vector<pid_t> processIds();

// The parent of process pid, from /proc/PID/stat. False when the process is
// gone or its record cannot be read. A process that has ended stays there,
// with its parent, until that parent collects it.
bool parentOf(pid_t pid, pid_t& parent);

}  // namespace zel::hostproc

#endif
