// Small reads of a pipe's read end without a host read for every byte.
//
// A program that reads a pipe a byte at a time (the installer reads the
// transfer utility's lines so) would otherwise make one host call per byte.
// Reading ahead into a buffer would take bytes out of the pipe that another
// reader may be meant to see: a child that is given the read end as its
// standard input after the parent has read part of it must find the rest.
// So the bytes are looked at without being taken: the host's tee copies the
// front of the pipe into a private pipe, from which a small read is served,
// and the bytes given to the program leave the real pipe in one host read
// when the copy is used up. Whenever someone else could read the pipe before
// that, what the program has read is taken out first and the copy dropped:
//   - the read end is put on a standard handle (0, 1 or 2), the only way a
//     child can receive it (DosExecPgm passes no other handle): from then on
//     every read of that pipe goes straight to the host;
//   - the process is about to wait for a child (DosWaitChild, a synchronous
//     DosExecPgm), so that a child writing into a pipe that holds only
//     bytes its parent has already read is never kept waiting for room.
// So every reader sees exactly the bytes it would see if each small read
// were its own host call.
//
// All of a pipe's handles in one process (DosDupHandle's copies) share one
// state, and every taking of bytes out of the pipe by this process happens
// under its lock; a read that must wait for bytes waits outside it.
#ifndef ZEL_CONTROL_PIPE_AHEAD_H
#define ZEL_CONTROL_PIPE_AHEAD_H

#include <cstddef>
#include <memory>

namespace zel::pipeahead {

class State;

// The state of a new pipe's read end; shared by its copies.
std::shared_ptr<State> create();

// Reads up to n bytes from the pipe on fd (one of the pipe's descriptors in
// this process), waiting for at least one; 0 bytes at the end of the pipe.
// Returns 0 or a host errno.
int read(const std::shared_ptr<State>& s, int fd, char* out, size_t n, size_t& got);

// The pipe goes onto a standard handle: what was read leaves it now, and
// reads go straight to the host from now on.
void handOver(State& s);

// Before this process waits for a child: every pipe gives up what was read.
void settleAll();

}  // namespace zel::pipeahead

#endif
