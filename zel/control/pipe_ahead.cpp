#include "pipe_ahead.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zel::pipeahead {
namespace {

// A read of at least this many bytes takes what the pipe holds in one host
// call anyway: it goes straight to the host.
constexpr size_t DIRECT_READ = 512;
// The most a copy holds. What the program has read of it stays in the pipe
// until the copy is used up, so a writer finds at most this much less room.
constexpr size_t COPY_LIMIT = 4096;
// A reader waiting in the pipe is woken by every write, and on a virtual
// machine that wake-up costs the writer about as much as the write itself:
// a program writing a line per file it copies (the transfer utility) pays
// it per line. So while bytes keep coming, a reader that finds the pipe
// empty naps for NAP and looks again instead of waiting in it; only once
// the pipe has stayed empty for QUIET does it wait in it as before. It
// learns of new bytes at most NAP late; the end of the pipe at once.
constexpr auto NAP = std::chrono::microseconds(200);
constexpr auto QUIET = std::chrono::milliseconds(2);

}  // namespace

class State {
public:
    ~State();
    std::mutex lock;
    bool direct = false;                // handed over, or the host would not copy: plain reads
    int own = -1;                       // a descriptor of the pipe of this state's own, for settling
    int copyRead = -1, copyWrite = -1;  // the private pipe the copies pass through
    size_t at = 0, end = 0;             // buf[0, end) are the pipe's first bytes, [0, at) given out
    std::chrono::steady_clock::time_point lastBytes{};  // when a read last found bytes
    char buf[COPY_LIMIT];
};

namespace {

// The states that hold a copy, for settleAll. Never destroyed: a thread may
// still read while the host process runs its static destructors.
struct Pending {
    std::mutex lock;
    std::map<State*, std::weak_ptr<State>> states;
};

Pending& pending() {
    static Pending* p = new Pending;
    return *p;
}

void forget(State* s) {
    Pending& p = pending();
    std::lock_guard<std::mutex> g(p.lock);
    p.states.erase(s);
}

// A descriptor >= 3 for fd, close-on-exec; fd itself is closed. -1 on failure.
int high(int fd) {
    if (fd < 0 || fd >= 3) return fd;
    int h = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return h;
}

// With the lock held: what was given out leaves the pipe (it is there: no
// one else reads the pipe while a copy exists), and the copy is dropped.
void settleLocked(State& s) {
    size_t n = s.at;
    while (n > 0) {
        ssize_t r = ::read(s.own, s.buf, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        n -= static_cast<size_t>(r);
    }
    if (s.end > 0) forget(&s);
    s.at = s.end = 0;
}

// With the lock held: the private pipe and the own descriptor, made once.
bool ready(State& s, int fd) {
    if (s.copyRead >= 0) return true;
    int own = high(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    int p[2];
    if (own < 0 || ::pipe2(p, O_CLOEXEC) != 0) {
        if (own >= 0) ::close(own);
        return false;
    }
    p[0] = high(p[0]);
    p[1] = high(p[1]);
    if (p[0] < 0 || p[1] < 0) {
        for (int d : {own, p[0], p[1]})
            if (d >= 0) ::close(d);
        return false;
    }
    s.own = own;
    s.copyRead = p[0];
    s.copyWrite = p[1];
    return true;
}

// With the lock held: copies the pipe's first bytes (as many as it holds, up
// to COPY_LIMIT) into the buffer. 1 when it did, 0 when the pipe holds
// nothing now, -1 when the host will not copy (the pipe is then read
// plainly).
int copyFront(State& s, int fd, const std::shared_ptr<State>& self) {
    if (!ready(s, fd)) return -1;
    ssize_t k;
    do {
        k = ::tee(fd, s.copyWrite, COPY_LIMIT, SPLICE_F_NONBLOCK);
    } while (k < 0 && errno == EINTR);
    if (k == 0 || (k < 0 && errno == EAGAIN)) return 0;  // empty, or every writer gone
    if (k < 0) return -1;
    size_t have = 0;
    while (have < static_cast<size_t>(k)) {
        ssize_t r = ::read(s.copyRead, s.buf + have, static_cast<size_t>(k) - have);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;  // the private pipe keeps a rest: never used again
        have += static_cast<size_t>(r);
    }
    s.end = have;
    Pending& p = pending();
    std::lock_guard<std::mutex> g(p.lock);
    p.states[&s] = self;
    return 1;
}

}  // namespace

State::~State() {
    forget(this);
    for (int d : {own, copyRead, copyWrite})
        if (d >= 0) ::close(d);
}

std::shared_ptr<State> create() { return std::make_shared<State>(); }

namespace {

// With the lock held: takes what the pipe holds now, up to n bytes, without
// waiting. Returns 0 or a host errno; s.direct is set when the host will
// not copy the pipe.
int takeLocked(const std::shared_ptr<State>& state, int fd, char* out, size_t n, size_t& got) {
    State& s = *state;
    while (got < n) {
        if (s.at < s.end) {
            size_t k = std::min(n - got, s.end - s.at);
            std::memcpy(out + got, s.buf + s.at, k);
            s.at += k;
            got += k;
            // A copy used up leaves the pipe at once: what the program has
            // read is gone from it, as it would be after host reads.
            if (s.at == s.end) settleLocked(s);
            continue;
        }
        settleLocked(s);
        if (n - got >= DIRECT_READ) {
            // Only what is there: never waits under the lock.
            int avail = 0;
            if (::ioctl(fd, FIONREAD, &avail) != 0) {
                s.direct = true;
                return 0;
            }
            if (avail <= 0) return 0;
            ssize_t r;
            do {
                r = ::read(fd, out + got, std::min(n - got, static_cast<size_t>(avail)));
            } while (r < 0 && errno == EINTR);
            if (r < 0) return errno;
            got += static_cast<size_t>(r);
            return 0;
        }
        int copied = copyFront(s, fd, state);
        if (copied == 0) return 0;
        if (copied < 0) {
            s.direct = true;
            return 0;
        }
    }
    return 0;
}

}  // namespace

int read(const std::shared_ptr<State>& state, int fd, char* out, size_t n, size_t& got) {
    State& s = *state;
    got = 0;
    if (n == 0) return 0;
    for (;;) {
        bool streaming;
        {
            std::lock_guard<std::mutex> g(s.lock);
            if (s.direct) break;
            if (int err = takeLocked(state, fd, out, n, got)) return err;
            auto now = std::chrono::steady_clock::now();
            if (got > 0) {
                s.lastBytes = now;
                return 0;
            }
            if (s.direct) break;
            streaming = now - s.lastBytes < QUIET;
        }
        // Nothing there yet: wait for bytes, or for the pipe's end, outside
        // the lock; while bytes keep coming, by napping (see NAP).
        struct pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, streaming ? 0 : -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) {
            std::this_thread::sleep_for(NAP);
            continue;
        }
        if (p.revents & POLLNVAL) return EBADF;
        if (!(p.revents & POLLIN)) return 0;  // every writer is gone and nothing is left
    }
    ssize_t r;
    do {
        r = ::read(fd, out, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return errno;
    got = static_cast<size_t>(r);
    return 0;
}

void handOver(State& s) {
    std::lock_guard<std::mutex> g(s.lock);
    settleLocked(s);
    s.direct = true;
}

void settleAll() {
    std::vector<std::shared_ptr<State>> all;
    {
        Pending& p = pending();
        std::lock_guard<std::mutex> g(p.lock);
        if (p.states.empty()) return;
        for (auto& [raw, weak] : p.states)
            if (auto s = weak.lock()) all.push_back(std::move(s));
    }
    for (auto& s : all) {
        std::lock_guard<std::mutex> g(s->lock);
        settleLocked(*s);
    }
}

}  // namespace zel::pipeahead
