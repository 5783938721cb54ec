/*
 * Shows this program's windows on its parent's screen through an inherited socket.
 * joinOfferedScreen() checks the descriptor and starts a Guest with two detached threads:
 * publishing() sends pixels and the window list after changes of the window tree, and reading()
 * feeds received input to the window system and answers robot requests. Both threads call
 * publish(), so the publishing_ mutex keeps one frame's packets together; it is taken before
 * screenLock(). A failed send is remembered in resendAll_ for the next frame.
 */
#include "screen_guest.h"

#include "control/exec_hook.h"
#include "control/transcript.h"
#include "screen.h"
#include "screen_link.h"
#include "window/drive.h"
#include "window/observe.h"

#include <zel/dos.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zel::display {
namespace {

namespace ins = win::observe;
namespace drv = win::drive;

constexpr double ROBOT_WAIT = 30.0;
constexpr int SEND_WAIT_MS = 1000;
// The pause after each frame lets a burst of changes go out as one; it caps the publishing thread
// at about 200 frames a second.
constexpr auto LEAST_BETWEEN_FRAMES = std::chrono::milliseconds(5);

// The descriptor, when it is a sequenced-packet socket of our parent's.
int offeredSocket() {
    const char* v = std::getenv(link::ENV);
    // Only the exact number of CHILD_FD will do; a request such as "shared" or another number
    // means no screen was handed over.
    if (!v || std::strcmp(v, std::to_string(exechook::CHILD_FD).c_str()) != 0) return -1;
    int fd = exechook::CHILD_FD;
    struct stat st;
    int type = 0, domain = 0;
    socklen_t len = sizeof type;
    // The variable may have been inherited without the socket, and the number may belong to some
    // other open file, so the descriptor itself is examined.
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_SEQPACKET) return -1;
    // getsockopt() writes the result's length back into len, so it is set again before each call.
    len = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 || domain != AF_UNIX) return -1;
    struct ucred peer {};
    len = sizeof peer;
    // For a socket pair the peer's pid is that of the process that made the pair. A grandchild
    // that inherited both variable and socket is refused here, as its parent is another process.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.pid != ::getppid()) return -1;
    return fd;
}

class Guest {
public:
    Guest(int fd, bool scripted) : fd_(fd), scripted_(scripted) {
        ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
        // Splits the milliseconds into seconds and microseconds: 1000 gives 1 and 0, 1500 would
        // give 1 and 500000.
        struct timeval tv {
            SEND_WAIT_MS / 1000, (SEND_WAIT_MS % 1000) * 1000
        };
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }

    // Both threads use this object without being joined, so it must not be destroyed while the
    // process runs.
    void start() {
        std::thread([this] { publishing(); }).detach();
        std::thread([this] { reading(); }).detach();
    }

private:
    // The top-level windows a person sees, bottom to top, on the canvas.
    static std::vector<link::Window> windowsOf(const Views& views, int height) {
        std::vector<link::Window> out;
        for (const ins::WindowView& v : views) {
            if (v.depth != 0 || !v.visible || v.cls == ins::Class::Desktop) continue;
            link::Window w;
            // Window coordinates count from the bottom, the canvas from the top: at height 480,
            // yTop 300 and yBottom 100 become rows 180 to 380.
            w.rect = {static_cast<int>(v.rc.xLeft), height - static_cast<int>(v.rc.yTop),
                      static_cast<int>(v.rc.xRight), height - static_cast<int>(v.rc.yBottom)};
            if (w.rect.empty()) continue;
            w.top = static_cast<uint32_t>(v.top);
            w.id = v.id;
            w.active = v.active;
            w.title = v.text;
            out.push_back(std::move(w));
        }
        return out;
    }

    void publish() {
        std::lock_guard<std::mutex> lk(publishing_);
        std::vector<std::string> packets;
        {
            // One lock covers the snapshot, the painting and the copying of pixels, so that the
            // window list matches the pixels sent. It is released before the sends, which may
            // block for up to SEND_WAIT_MS each.
            std::lock_guard<std::mutex> sl(screenLock());
            Screen& s = theScreen();
            Views views = ins::snapshot();
            s.update(views);
            // This empties the screen's list. If a send fails, these rectangles cannot be asked
            // for again, which is why resendAll_ exists.
            std::vector<gfx::Rect> damage = s.takeFrontDamage();
            std::vector<link::Window> windows = windowsOf(views, s.height());
            if (resendAll_) {
                damage.clear();
                for (const auto& w : windows) damage.push_back(w.rect);
            }
            // Pixels outside the windows stay here, and where two windows overlap the shared part
            // is sent for each. An empty intersection adds no packet.
            for (const gfx::Rect& d : damage)
                for (const auto& w : windows) link::pixelPackets(s.canvas(), gfx::intersect(d, w.rect), packets);
            // Last, because the server holds new pixels back from its screen until the frame's
            // window list arrives.
            packets.push_back(link::framePacket(windows));
        }
        resendAll_ = false;
        for (const std::string& p : packets) {
            if (::send(fd_, p.data(), p.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(p.size())) {
                resendAll_ = true;  // this frame is lost; the next carries every window whole
                return;
            }
        }
    }

    void publishing() {
        // Taken before the first publish(), so a change made during it still counts as new in the
        // loop.
        uint64_t seen = ins::generation();
        publish();
        for (;;) {
            uint64_t now = ins::waitForChange(seen, 1000);
            if (now == seen) continue;
            seen = now;
            publish();
            std::this_thread::sleep_for(LEAST_BETWEEN_FRAMES);
        }
    }

    void reply(uint32_t serial, link::Result r) {
        std::string p = link::packet(link::ReplyMsg{{link::Kind::Reply, serial}, r});
        ::send(fd_, p.data(), p.size(), MSG_NOSIGNAL);
    }

    // After the robot's input: handled, and what it shows then published.
    void answerPosted(uint32_t serial, const drv::Posted& posted) {
        // This runs on the reading thread, so packets behind the request wait until it is
        // answered, up to ROBOT_WAIT seconds for the idle test alone.
        bool idle = drv::waitIdle(posted.queue, posted.serial, ROBOT_WAIT);
        // Before the reply: packets keep their order on the socket, so the requester has the new
        // frame by the time it sees the answer.
        publish();
        reply(serial, idle ? link::Result::Done : link::Result::TimedOut);
    }

    void handle(const char* data, size_t size) {
        link::Header h;
        if (!link::read(data, size, h)) return;
        switch (h.kind) {
            case link::Kind::Mouse: {
                link::MouseMsg m;
                if (link::read(data, size, m)) ins::postMouse(m.msg, m.x, m.y);
                return;
            }
            case link::Kind::Key: {
                link::KeyMsg k;
                if (link::read(data, size, k)) ins::postKey(k.flags, k.ch, k.vk);
                return;
            }
            case link::Kind::RobotKey: {
                link::KeyMsg k;
                // A packet too short for its kind is dropped without a reply; the server's request
                // then runs into its own time limit.
                if (!link::read(data, size, k)) return;
                drv::Posted posted;
                if (!drv::key(k.flags, k.upFlags, k.ch, k.vk, posted))
                    return reply(h.serial, link::Result::NoTarget);
                return answerPosted(h.serial, posted);
            }
            case link::Kind::RobotClick: {
                link::ClickMsg c;
                if (!link::read(data, size, c)) return;
                drv::Posted posted;
                switch (drv::click(c.x, c.y, 0, c.dbl != 0, posted)) {
                    case drv::Click::Covered: return reply(h.serial, link::Result::NoTarget);
                    case drv::Click::Disabled: return reply(h.serial, link::Result::Disabled);
                    case drv::Click::Posted: return answerPosted(h.serial, posted);
                }
                return;
            }
            case link::Kind::Settle: {
                bool idle = drv::waitSettled(ROBOT_WAIT);
                publish();
                return reply(h.serial, idle ? link::Result::Done : link::Result::TimedOut);
            }
            default: return;  // nothing else comes from the server
        }
    }

    void reading() {
        std::vector<char> buf(link::PACKET_LIMIT);
        for (;;) {
            ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            // Zero means the other end was closed; an error other than an interruption ends the
            // loop as well.
            if (n <= 0) break;
            handle(buf.data(), static_cast<size_t>(n));
        }
        if (scripted_) return;  // its own script still drives it
        std::fprintf(stderr,
                     "%s: the screen it was shown on has gone (the program that started it ended), and nobody can "
                     "see or drive its windows now\n",
                     zel::transcript::program().c_str());
        DosExit(EXIT_PROCESS, 126);
    }

    int fd_;
    bool scripted_;
    std::mutex publishing_;
    bool resendAll_ = false;  // under publishing_
};

}  // namespace

bool joinOfferedScreen() {
    int fd = offeredSocket();
    if (fd < 0) return false;
    const char* script = std::getenv("ZEL_SCRIPT");
    // An empty ZEL_SCRIPT counts as no script, so such a program ends when its screen goes.
    auto* g = new Guest(fd, script && *script);  // lives as long as the process
    g->start();
    return true;
}

}  // namespace zel::display
