/*
 * Receives guest programs' pixels and windows, lays them over the screen and routes input to them.
 * prepareChild() makes a socket pair for a child that asks, and childStarted() gives the kept end
 * to addGuest(). The serve() thread reads the guests' packets into their canvases, window lists
 * and damage_, which the screen fetches through takeDamage() and paint(). Robot calls go through
 * request(), which waits on changed_ until that thread files the reply. m_ guards this state;
 * guests_ runs bottom to top, and id 0 in active_ or capture_ means no guest.
 */
#include "screen_server.h"

#include "control/exec_hook.h"
#include "window/observe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace zel::display {

namespace {

// The right and bottom edges are outside: a rectangle 0..10 holds 0 to 9, so neighbours do not
// both claim a point.
bool inside(const gfx::Rect& r, int x, int y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

// Compares places only. A changed title or active flag alone adds no damage; a changed look
// arrives as pixels.
bool sameWindows(const link::Window& a, const link::Window& b) {
    return a.rect.x0 == b.rect.x0 && a.rect.y0 == b.rect.y0 && a.rect.x1 == b.rect.x1 && a.rect.y1 == b.rect.y1;
}

}  // namespace

ScreenServer::ScreenServer(int width, int height) : width_(width), height_(height) {
    // Made before the thread starts, since serve() polls it from its first round.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { serve(); });
}

// The order matters: the flag is set under the lock, poke() ends a poll() that has no time limit,
// and the descriptors are closed only after join(), when the thread has stopped using them.
ScreenServer::~ScreenServer() {
    {
        std::lock_guard<std::mutex> lk(m_);
        stop_ = true;
    }
    poke();
    thread_.join();
    for (auto& g : guests_) ::close(g->fd);
    if (wake_ >= 0) ::close(wake_);
}

void ScreenServer::poke() {
    // An eventfd takes 8 byte writes and adds them up, so several pokes before a read cause a
    // single wake-up.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

// Takes over fd, which is closed when the guest is removed or the server is destroyed. The final
// poke() makes serve() rebuild its poll list; without it the guest would go unread until something
// else woke the thread.
void ScreenServer::addGuest(int fd, pid_t pid) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lk(m_);
        auto g = std::make_unique<Guest>();
        // Guests are named by id wherever the lock is let go, since raising and removing shift
        // their indices.
        g->id = nextId_++;
        g->fd = fd;
        g->pid = pid;
        // As large as the screen, so that a pixel has the same coordinates here and on the
        // screen's canvas.
        g->pixels.resize(width_, height_);
        guests_.push_back(std::move(g));
    }
    poke();
}

size_t ScreenServer::guests() {
    std::lock_guard<std::mutex> lk(m_);
    return guests_.size();
}

// --- the server's thread ------------------------------------------------------

void ScreenServer::serve() {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (;;) {
        // Rebuilt each round to take in guests added or removed. fds and ids run in parallel; slot
        // 0 is the wake-up descriptor.
        fds.assign(1, pollfd{wake_, POLLIN, 0});
        ids.assign(1, 0);
        {
            std::lock_guard<std::mutex> lk(m_);
            if (stop_) return;
            for (auto& g : guests_) {
                fds.push_back({g->fd, POLLIN, 0});
                ids.push_back(g->id);
            }
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        // Reading sets the counter back to 0; otherwise poll() would return at once in each round.
        if (fds[0].revents) {
            uint64_t n;
            [[maybe_unused]] ssize_t r = ::read(wake_, &n, sizeof n);
        }
        bool shown = false;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            std::unique_lock<std::mutex> lk(m_);
            size_t at = 0;
            // Looked up again by id, because the order of guests_ may have changed since the lock
            // was released for poll().
            Guest* g = findLocked(ids[i], &at);
            if (!g) continue;
            if (!readGuest(*g)) removeLocked(at);
            shown = true;
        }
        if (shown) {
            // Wakes callers waiting in request(): a reply may have been filed, or their guest
            // removed. The lock is no longer held here.
            changed_.notify_all();
            wakeFront();
        }
    }
}

// With the lock held: every packet the guest has sent so far.
bool ScreenServer::readGuest(Guest& g) {
    static thread_local std::vector<char> buf(link::PACKET_LIMIT + 4096);
    for (;;) {
        // With MSG_TRUNC the result is the packet's full length even if it did not fit, which is
        // what the size test below relies on.
        ssize_t n = ::recv(g.fd, buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
        if (n == 0) return false;
        // Nothing more to read, or an interruption, keeps the guest; another error has serve()
        // remove it.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        // a packet larger than any the guest may send is no message of ours
        if (static_cast<size_t>(n) > buf.size()) continue;
        handle(g, buf.data(), static_cast<size_t>(n));
    }
}

void ScreenServer::handle(Guest& g, const char* data, size_t size) {
    link::Header h;
    if (!link::read(data, size, h)) return;
    switch (h.kind) {
        case link::Kind::Pixels: {
            gfx::Rect where;
            // The pixels are stored at once, but their damage waits in fresh until a Frame tells
            // which windows they belong to.
            if (link::applyPixels(data, size, g.pixels, where)) addDamage(g.fresh, where);
            return;
        }
        case link::Kind::Frame: {
            std::vector<link::Window> now;
            // A malformed frame changes nothing: the previous windows and the waiting damage stay.
            if (!link::readFrame(data, size, now)) return;
            for (auto& w : now) w.rect = gfx::intersect(w.rect, {0, 0, width_, height_});
            auto has = [](const std::vector<link::Window>& list, const link::Window& w) {
                return std::any_of(list.begin(), list.end(),
                                   [&](const link::Window& o) { return sameWindows(o, w); });
            };
            // A moved window is found by both loops: going from x 0..10 to 5..15, its old place is
            // damaged here and its new one below.
            for (const auto& w : g.windows)
                if (!has(now, w)) addDamage(damage_, w.rect);
            for (const auto& w : now)
                if (!has(g.windows, w)) addDamage(damage_, w.rect);
            for (const gfx::Rect& r : g.fresh)
                for (const auto& w : now) addDamage(damage_, gfx::intersect(r, w.rect));
            g.fresh.clear();
            // Worked out before the old list is replaced on the next line, which would lose the
            // answer.
            bool first = g.windows.empty() && !now.empty();
            g.windows = std::move(now);
            // A program's first window comes up active, above the others; a
            // program that shows none has no keys.
            if (first) {
                size_t at = 0;
                // Raising moves the pointer that owns the guest, not the guest itself, so the
                // reference g stays valid.
                if (findLocked(g.id, &at)) raiseLocked(at);
                active_ = g.id;
            } else if (g.windows.empty() && active_ == g.id) {
                activateTopLocked();
            }
            return;
        }
        case link::Kind::Reply: {
            link::ReplyMsg r;
            // Filed under the serial that request() wrote into the packet, so that each caller
            // finds its own answer.
            if (link::read(data, size, r)) replies_[r.h.serial] = r.result;
            return;
        }
        default: return;  // nothing else comes from a guest
    }
}

void ScreenServer::damageWindowsLocked(const Guest& g) {
    for (const auto& w : g.windows) addDamage(damage_, w.rect);
}

void ScreenServer::removeLocked(size_t index) {
    // Kept alive until the end of the method, because its windows and id are needed after it has
    // left the list. activateTopLocked() must come after the erase, or it could choose this same
    // guest.
    std::unique_ptr<Guest> g = std::move(guests_[index]);
    guests_.erase(guests_.begin() + static_cast<long>(index));
    damageWindowsLocked(*g);
    ::close(g->fd);
    if (capture_ == g->id) capture_ = 0;
    if (active_ == g->id) activateTopLocked();
}

// The keys go to the guest now on top that shows a window, else to the owner.
void ScreenServer::activateTopLocked() {
    active_ = 0;
    for (auto it = guests_.rbegin(); it != guests_.rend(); ++it)
        if (!(*it)->windows.empty()) {
            active_ = (*it)->id;
            return;
        }
}

void ScreenServer::raiseLocked(size_t index) {
    // Already on top: nothing moves and nothing needs repainting.
    if (index + 1 == guests_.size()) return;
    std::unique_ptr<Guest> g = std::move(guests_[index]);
    guests_.erase(guests_.begin() + static_cast<long>(index));
    damageWindowsLocked(*g);
    guests_.push_back(std::move(g));
}

// Returns null for an id that is gone. The pointer and index hold only while m_ stays locked, and
// raiseLocked() makes the index stale even then.
ScreenServer::Guest* ScreenServer::findLocked(int id, size_t* index) {
    for (size_t i = 0; i < guests_.size(); ++i)
        if (guests_[i]->id == id) {
            if (index) *index = i;
            return guests_[i].get();
        }
    return nullptr;
}

ScreenServer::Guest* ScreenServer::atLocked(int x, int y, size_t* index) {
    // Counts down from the top guest, so the one seen at the point wins. The order within a
    // guest's own windows does not matter, as the answer is the guest.
    for (size_t i = guests_.size(); i-- > 0;)
        for (const auto& w : guests_[i]->windows)
            if (inside(w.rect, x, y)) {
                if (index) *index = i;
                return guests_[i].get();
            }
    return nullptr;
}

bool ScreenServer::sendLocked(Guest& g, const std::string& packet) {
    // a guest that does not take its input in time loses it
    return ::send(g.fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
           static_cast<ssize_t>(packet.size());
}

// --- composing ------------------------------------------------------------------

std::vector<gfx::Rect> ScreenServer::takeDamage() {
    std::lock_guard<std::mutex> lk(m_);
    std::vector<gfx::Rect> out;
    // Hands the list over and leaves it empty, so each change is reported once.
    out.swap(damage_);
    return out;
}

void ScreenServer::paint(gfx::Canvas& canvas, const gfx::Rect& area) {
    // Called with the screen's lock held, so the order is that lock, then m_. Code holding m_ must
    // not take the screen's lock.
    std::lock_guard<std::mutex> lk(m_);
    // Bottom to top, so that a higher guest's pixels overwrite those of one below.
    for (const auto& g : guests_) {
        for (const auto& w : g->windows) {
            gfx::Rect k = gfx::intersect(gfx::intersect(area, w.rect), {0, 0, canvas.width(), canvas.height()});
            k = gfx::intersect(k, {0, 0, g->pixels.width(), g->pixels.height()});
            for (int y = k.y0; y < k.y1; ++y)
                std::memcpy(canvas.pixels() + static_cast<size_t>(y) * canvas.width() + k.x0,
                            g->pixels.pixels() + static_cast<size_t>(y) * g->pixels.width() + k.x0,
                            static_cast<size_t>(k.width()) * 4);
        }
    }
}

// --- a person's input -------------------------------------------------------------

bool ScreenServer::routeMouse(ULONG msg, LONG x, LONG y) {
    // A press goes to the guest under it and captures the mouse; what follows goes to that guest
    // until the release, even outside its windows. False leaves the event to this program's own
    // windows.
    std::unique_lock<std::mutex> lk(m_);
    Guest* to = nullptr;
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        size_t at = 0;
        // Mouse y counts up from the bottom row and canvas rows down from the top: at height 480,
        // y 0 is row 479.
        to = atLocked(static_cast<int>(x), height_ - 1 - static_cast<int>(y), &at);
        if (!to) {
            // A press outside the guests' windows gives the keys back to this program.
            active_ = capture_ = 0;
            return false;
        }
        raiseLocked(at);
        // Raising made the index stale; the guest is now the last one.
        to = guests_.back().get();
        active_ = capture_ = to->id;
    } else {
        to = capture_ ? findLocked(capture_) : nullptr;
        // Cleared only after the guest was looked up, so the release itself still reaches it.
        if (msg == WM_BUTTON1UP) capture_ = 0;
        if (!to) return false;
    }
    sendLocked(*to, link::packet(link::MouseMsg{
                        {link::Kind::Mouse, 0}, msg, static_cast<int32_t>(x), static_cast<int32_t>(y)}));
    // Released first, since painting the screen comes back to takeDamage() and paint(), which lock
    // m_.
    lk.unlock();
    wakeFront();
    return true;
}

bool ScreenServer::routeKey(USHORT flags, USHORT ch, USHORT vk) {
    std::lock_guard<std::mutex> lk(m_);
    Guest* to = active_ ? findLocked(active_) : nullptr;
    if (!to) return false;
    // The up flags are 0 here; only the robot's RobotKey message, which stands for a press and a
    // release, fills them.
    sendLocked(*to, link::packet(link::KeyMsg{{link::Kind::Key, 0}, flags, 0, ch, vk}));
    return true;
}

// --- the robot ----------------------------------------------------------------------

std::vector<ScreenServer::Shown> ScreenServer::windows() {
    std::lock_guard<std::mutex> lk(m_);
    std::vector<Shown> out;
    // Both loops run backwards, so the topmost window comes first.
    for (auto g = guests_.rbegin(); g != guests_.rend(); ++g)
        for (auto w = (*g)->windows.rbegin(); w != (*g)->windows.rend(); ++w) {
            Shown s{(*g)->id, *w, {}};
            // Back to coordinates from the bottom: at height 480, canvas rows 180 to 380 give a
            // bottom of 100 and a top of 300.
            s.rc = {w->rect.x0, height_ - w->rect.y1, w->rect.x1, height_ - w->rect.y0};
            out.push_back(std::move(s));
        }
    return out;
}

bool ScreenServer::keysToGuest() {
    std::lock_guard<std::mutex> lk(m_);
    return active_ && findLocked(active_);
}

bool ScreenServer::pointTaken(LONG x, LONG y) {
    std::lock_guard<std::mutex> lk(m_);
    return atLocked(static_cast<int>(x), height_ - 1 - static_cast<int>(y), nullptr) != nullptr;
}

void ScreenServer::ownerActivated() {
    std::lock_guard<std::mutex> lk(m_);
    active_ = 0;
}

// The packet must begin with a Header, into which the serial is written. Not to be called on the
// server's own thread, which has to read the reply, nor with m_ held, as it locks m_ itself.
ScreenServer::Outcome ScreenServer::request(int guest, std::string packet, double secs) {
    std::unique_lock<std::mutex> lk(m_);
    Guest* g = findLocked(guest);
    if (!g) return Outcome::Gone;
    uint32_t serial = nextSerial_++;
    link::Header h;
    std::memcpy(&h, packet.data(), sizeof h);
    h.serial = serial;
    std::memcpy(packet.data(), &h, sizeof h);
    // A packet that cannot be sent counts as timed out at once, without waiting secs.
    if (!sendLocked(*g, packet)) return Outcome::TimedOut;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
    for (;;) {
        // Looked for before the test whether the guest still exists, so one that answered and then
        // ended still gives its result.
        auto r = replies_.find(serial);
        if (r != replies_.end()) {
            link::Result result = r->second;
            replies_.erase(r);
            switch (result) {
                case link::Result::Done: return Outcome::Done;
                case link::Result::NoTarget: return Outcome::NoTarget;
                case link::Result::Disabled: return Outcome::Disabled;
                case link::Result::TimedOut: return Outcome::TimedOut;
            }
            return Outcome::Done;
        }
        // a guest that ended while it handled the request (a key that closed it) is done with it
        if (!findLocked(guest)) return Outcome::Gone;
        // Waiting releases m_, which lets the server's thread file the reply. At the time limit
        // both conditions are tested once more: a reply or an ending that came just then sends the
        // loop round again to report it.
        if (changed_.wait_until(lk, until) == std::cv_status::timeout && !replies_.count(serial) &&
            findLocked(guest))
            return Outcome::TimedOut;
    }
}

ScreenServer::Outcome ScreenServer::key(USHORT down, USHORT up, USHORT ch, USHORT vk, double secs) {
    int to;
    {
        std::lock_guard<std::mutex> lk(m_);
        // Only the id is taken out, as request() locks m_ again. If the guest ends in between,
        // request() returns Gone.
        to = active_;
    }
    if (!to) return Outcome::NoTarget;
    return request(to, link::packet(link::KeyMsg{{link::Kind::RobotKey, 0}, down, up, ch, vk}), secs);
}

ScreenServer::Outcome ScreenServer::click(int guest, LONG x, LONG y, bool dbl, double secs) {
    {
        std::lock_guard<std::mutex> lk(m_);
        size_t at = 0;
        if (!findLocked(guest, &at)) return Outcome::Gone;
        // As with a person's press, the guest comes to the top and gets the keys, but the mouse is
        // not captured.
        raiseLocked(at);
        active_ = guest;
    }
    wakeFront();
    return request(
        guest,
        link::packet(link::ClickMsg{
            {link::Kind::RobotClick, 0}, static_cast<int32_t>(x), static_cast<int32_t>(y), dbl ? 1u : 0u}),
        secs);
}

ScreenServer::Outcome ScreenServer::settle(int guest, double secs) {
    return request(guest, link::packet(link::Header{link::Kind::Settle, 0}), secs);
}

// --- the process's server --------------------------------------------------------------

namespace {

// Guards the pointer only; the server has its own lock for its state.
std::mutex serverLock;
ScreenServer* server = nullptr;  // never destroyed: guests may come until the process ends

// The robot's view of the server (window/observe.h).
std::vector<win::observe::SharedWindow> sharedWindows() {
    std::vector<win::observe::SharedWindow> out;
    if (ScreenServer* s = theServer())
        for (auto& w : s->windows())
            out.push_back({w.window.title, static_cast<win::observe::Top>(w.window.top),
                           static_cast<USHORT>(w.window.id), w.rc, w.guest});
    return out;
}

int outcome(ScreenServer::Outcome o) {
    switch (o) {
        case ScreenServer::Outcome::Done:
        // A guest that ended during a request counts as done, since the request may be what closed
        // it.
        case ScreenServer::Outcome::Gone: return win::observe::SHARED_DONE;
        case ScreenServer::Outcome::NoTarget: return win::observe::SHARED_NO_TARGET;
        case ScreenServer::Outcome::Disabled: return win::observe::SHARED_DISABLED;
        case ScreenServer::Outcome::TimedOut: return win::observe::SHARED_TIMED_OUT;
    }
    return win::observe::SHARED_DONE;
}

// The entries are bound by position, so their order must follow the fields of SharedScreen. With
// no server, a key or click finds no target, while settling is done at once.
const win::observe::SharedScreen robotHooks{
    &sharedWindows,
    [] { return theServer() && theServer()->keysToGuest(); },
    [](LONG x, LONG y) { return theServer() && theServer()->pointTaken(x, y); },
    [] {
        if (ScreenServer* s = theServer()) s->ownerActivated();
    },
    [](USHORT down, USHORT up, USHORT ch, USHORT vk, double secs) {
        ScreenServer* s = theServer();
        return s ? outcome(s->key(down, up, ch, vk, secs)) : win::observe::SHARED_NO_TARGET;
    },
    [](int guest, LONG x, LONG y, bool dbl, double secs) {
        ScreenServer* s = theServer();
        return s ? outcome(s->click(guest, x, y, dbl, secs)) : win::observe::SHARED_NO_TARGET;
    },
    [](int guest, double secs) {
        ScreenServer* s = theServer();
        return s ? outcome(s->settle(guest, secs)) : win::observe::SHARED_DONE;
    },
};

ScreenServer& startServer() {
    std::lock_guard<std::mutex> lk(serverLock);
    if (!server) {
        // Taken while serverLock is held, so theServer() must not be called by a thread holding
        // the screen's lock: the two could wait for each other. It covers setOverlay(), whose
        // fields update() reads.
        std::lock_guard<std::mutex> sl(screenLock());
        Screen& s = theScreen();
        server = new ScreenServer(s.width(), s.height());
        s.setOverlay(server);
        win::observe::setSharedScreen(&robotHooks);
    }
    return *server;
}

bool asksForScreen(const std::string& entry) { return entry == std::string(link::ENV) + "=" + link::ASK; }

// The child's end of each socket pair handed out, with the server's end.
std::mutex pendingLock;
std::map<int, int> pending;

// Changes the child's environment in place and returns the child's end of a new socket pair, or -1
// for no share. Whenever no share results, a ZEL_SCREEN entry is erased, so the child does not
// look for a screen that is not there.
int prepareChild(std::vector<std::string>& env) {
    auto it = std::find_if(env.begin(), env.end(), [](const std::string& e) {
        // Compares the name with its equals sign, 11 characters, so a longer name such as
        // ZEL_SCREENS does not match.
        return e.compare(0, std::strlen(link::ENV) + 1, std::string(link::ENV) + "=") == 0;
    });
    if (it == env.end()) return -1;
    // Only a child that asks gets a share; one that merely inherited our own
    // ZEL_SCREEN (a guest's) gets none.
    if (!asksForScreen(*it)) {
        env.erase(it);
        return -1;
    }
    int sv[2];
    // Close-on-exec on both ends keeps other programs started meanwhile from inheriting them and
    // holding the connection open.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        env.erase(it);
        return -1;
    }
    // never the child's own number, so that passing it on clears close-on-exec
    int child = ::fcntl(sv[1], F_DUPFD_CLOEXEC, exechook::CHILD_FD + 1);
    ::close(sv[1]);
    if (child < 0) {
        ::close(sv[0]);
        env.erase(it);
        return -1;
    }
    *it = std::string(link::ENV) + "=" + std::to_string(exechook::CHILD_FD);
    std::lock_guard<std::mutex> lk(pendingLock);
    pending[child] = sv[0];
    return child;
}

// Ends what prepareChild() began. The child's end is closed in this process either way; if it
// stayed open, the server would not see the connection close when the child ends.
void childStarted(int child, pid_t pid) {
    int own;
    {
        std::lock_guard<std::mutex> lk(pendingLock);
        own = pending[child];
        pending.erase(child);
    }
    ::close(child);
    // The server is started here, with the first child that really runs; if the start failed, the
    // kept end has no use and is closed.
    if (pid > 0)
        startServer().addGuest(own, pid);
    else
        ::close(own);
}

const exechook::Hook execHook{&prepareChild, &childStarted};

}  // namespace

// Null until a first sharing child has started, so callers must test the result.
ScreenServer* theServer() {
    std::lock_guard<std::mutex> lk(serverLock);
    return server;
}

// Only registers the hooks; no socket or thread is made until a child asks for a share.
void offerScreen() { exechook::set(&execHook); }

}  // namespace zel::display
