/*
 * Keeps the process's open handles in one fixed array, where a slot without a value is a free
 * handle. Callers get copies of entries, and the table is touched only under one mutex. Replacing
 * or closing an entry notes the old descriptor under the lock and closes it afterwards, so a slow
 * host close holds up no other handle call.
 */
#include "handles.h"

#include "pipe_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <optional>

namespace zel::handles {
namespace {

std::mutex tableLock;
std::array<std::optional<Entry>, MAX_HANDLES> table;

void closeFd(int fd) {
    if (fd >= 0) ::close(fd);
}

}  // namespace

void initStandard() {
    std::lock_guard<std::mutex> g(tableLock);
    for (int n = 0; n < 3; ++n) {
        if (table[n]) continue;
        // The copy is numbered 3 or higher, so it cannot land on a standard descriptor the host
        // left closed; such a handle stays empty.
        int fd = ::fcntl(n, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) continue;
        Entry e;
        e.kind = Kind::Stream;
        e.fd = fd;
        e.writable = n != 0;
        table[n] = e;
    }
}

HFILE add(const Entry& e) {
    std::lock_guard<std::mutex> g(tableLock);
    for (int h = 3; h < MAX_HANDLES; ++h) {
        if (!table[h]) {
            table[h] = e;
            return static_cast<HFILE>(h);
        }
    }
    return INVALID;
}

bool get(HFILE h, Entry& out) {
    std::lock_guard<std::mutex> g(tableLock);
    if (h >= MAX_HANDLES || !table[h]) return false;
    out = *table[h];
    return true;
}

bool put(HFILE h, const Entry& e) {
    if (h < 3 && e.ahead) pipeahead::handOver(*e.ahead);
    int old = -1;
    {
        std::lock_guard<std::mutex> g(tableLock);
        if (h >= MAX_HANDLES) return false;
        if (table[h]) old = table[h]->fd;
        table[h] = e;
    }
    // An entry put back with the descriptor it already had, say 9 over 9, must keep it open.
    if (old != e.fd) closeFd(old);
    return true;
}

bool close(HFILE h) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> g(tableLock);
        if (h >= MAX_HANDLES || !table[h]) return false;
        fd = table[h]->fd;
        table[h].reset();
    }
    closeFd(fd);
    return true;
}

bool named(HFILE h, int fd, const std::string& hostPath) {
    std::lock_guard<std::mutex> g(tableLock);
    // A different descriptor means h was closed or replaced since the caller read its entry.
    if (h >= MAX_HANDLES || !table[h] || table[h]->fd != fd) return false;
    table[h]->nameless = false;
    table[h]->hidden.clear();
    table[h]->hostPath = hostPath;
    return true;
}

bool take(HFILE h, Entry& out) {
    std::lock_guard<std::mutex> g(tableLock);
    if (h >= MAX_HANDLES || !table[h]) return false;
    out = std::move(*table[h]);
    // Moving the entry out leaves the slot occupied; only the reset frees the handle.
    table[h].reset();
    return true;
}

int standardFd(int n) {
    std::lock_guard<std::mutex> g(tableLock);
    if (n < 0 || n > 2 || !table[n]) return -1;
    return table[n]->fd;
}

}  // namespace zel::handles
