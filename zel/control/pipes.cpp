// Anonymous pipes and handle duplication.
//
// Every descriptor made here is close-on-exec and numbered 3 or above, so it
// never lands on the host's own 0, 1 or 2: what a child inherits is decided
// by DosExecPgm from the handle table alone.
#include "handles.h"
#include "pipe_ahead.h"
#include "threads.h"

#include <zel/dos.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

using zel::handles::Entry;
using zel::handles::Kind;

APIRET hostError(int err) {
    switch (err) {
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        default: return ERROR_GEN_FAILURE;
    }
}

// A descriptor >= 3 for the same open file, close-on-exec.
int dupHigh(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

}  // namespace

using zel::threads::checkpoint;
namespace handles = zel::handles;

extern "C" APIRET APIENTRY DosCreatePipe(PHFILE phfRead, PHFILE phfWrite, ULONG cb) {
    checkpoint();
    if (!phfRead || !phfWrite) return ERROR_INVALID_PARAMETER;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return hostError(errno);
    // Keep both ends off 0, 1 and 2 even when the host has those closed.
    for (int& fd : fds) {
        if (fd >= 3) continue;
        int high = dupHigh(fd);
        int err = errno;
        ::close(fd);
        fd = high;
        if (fd < 0) {
            for (int other : fds)
                if (other >= 0) ::close(other);
            return hostError(err);
        }
    }
    // The host's pipe buffer (64 KB) already holds more than programs ask for
    // by default; a larger request is passed on, and a refusal of it is not
    // an error (a pipe's size is only a hint).
    if (cb > 65536) ::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(cb > 0x7FFFFFFF ? 0x7FFFFFFF : cb));

    Entry r;
    r.kind = Kind::PipeRead;
    r.fd = fds[0];
    r.ahead = zel::pipeahead::create();
    Entry w;
    w.kind = Kind::PipeWrite;
    w.fd = fds[1];
    w.writable = true;
    HFILE hr = handles::add(r);
    if (hr == handles::INVALID) {
        ::close(fds[0]);
        ::close(fds[1]);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    HFILE hw = handles::add(w);
    if (hw == handles::INVALID) {
        handles::close(hr);
        ::close(fds[1]);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    *phfRead = hr;
    *phfWrite = hw;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosDupHandle(HFILE hFile, PHFILE phfNew) {
    checkpoint();
    if (!phfNew) return ERROR_INVALID_PARAMETER;
    Entry e;
    if (!handles::get(hFile, e)) return ERROR_INVALID_HANDLE;
    // A nameless file goes when its handle is closed (DosClose): one handle
    // of it only, until it is named.
    if (e.nameless) return ERROR_ACCESS_DENIED;
    HFILE target = *phfNew;
    if (target != handles::INVALID && target >= static_cast<HFILE>(handles::MAX_HANDLES))
        return ERROR_INVALID_HANDLE;
    if (target == hFile) return NO_ERROR;  // a handle duplicated onto itself stays as it is

    Entry copy = e;
    if (e.fd >= 0) {
        copy.fd = dupHigh(e.fd);
        if (copy.fd < 0) return hostError(errno);
    }
    if (target == handles::INVALID) {
        HFILE h = handles::add(copy);
        if (h == handles::INVALID) {
            if (copy.fd >= 0) ::close(copy.fd);
            return ERROR_TOO_MANY_OPEN_FILES;
        }
        *phfNew = h;
        return NO_ERROR;
    }
    // Onto a fixed handle (0, 1 and 2 included): whatever it held is closed,
    // unless it is a nameless file, which only DosClose ends.
    Entry there;
    if (handles::get(target, there) && there.nameless) {
        if (copy.fd >= 0) ::close(copy.fd);
        return ERROR_ACCESS_DENIED;
    }
    handles::put(target, copy);
    return NO_ERROR;
}
