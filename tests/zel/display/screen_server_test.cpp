// The screen's server with guests on real socket pairs: a guest here is the
// test's end of the pair (or a child process holding it), speaking the
// link's packets by hand, so that what the server does with each is seen.
#include "display/screen.h"
#include "display/screen_link.h"
#include "display/screen_server.h"
#include "graphics/colors.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace zel::display;
namespace ins = zel::win::observe;

namespace {

constexpr int W = 200, H = 100;
constexpr uint32_t RED = 0xFF0000, BLUE = 0x0000FF;

// Until cond holds, at most five seconds.
bool eventually(const std::function<bool()>& cond) {
    for (int i = 0; i < 500; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return cond();
}

// The test's end of a guest's socket.
struct FakeGuest {
    int fd = -1;
    ~FakeGuest() {
        if (fd >= 0) ::close(fd);
    }
    // One frame: each window filled with its colour, all of it sent.
    void show(const std::vector<std::pair<zel::gfx::Rect, uint32_t>>& windows, const std::string& title = "") {
        zel::gfx::Canvas c(W, H);
        std::vector<std::string> packets;
        std::vector<link::Window> list;
        for (auto& [r, colour] : windows) {
            c.fill(r, colour);
            link::pixelPackets(c, r, packets);
            link::Window w;
            w.rect = r;
            w.top = static_cast<uint32_t>(ins::Top::Frame);
            w.id = 1;
            w.title = title;
            list.push_back(w);
        }
        packets.push_back(link::framePacket(list));
        for (const std::string& p : packets) send(p);
    }
    void send(const std::string& p) const {
        ASSERT_EQ(::send(fd, p.data(), p.size(), MSG_NOSIGNAL), (ssize_t)p.size());
    }
    // The next packet from the server within a second; empty when none.
    std::string next() const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1) return {};
        std::string buf(link::PACKET_LIMIT, '\0');
        ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return buf;
    }
};

class Server : public ::testing::Test {
protected:
    ScreenServer server{W, H};
    Screen screen{W, H};
    Views desk;

    void SetUp() override {
        ins::WindowView d;
        d.hwnd = 1;
        d.cls = ins::Class::Desktop;
        d.rc = {0, 0, W, H};
        d.visible = d.enabled = true;
        desk.push_back(d);
        screen.setOverlay(&server);
    }
    void TearDown() override { screen.setOverlay(nullptr); }

    // A guest on a new socket pair; pid: the process that holds its end.
    void join(FakeGuest& g, pid_t pid = 1) {
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv), 0);
        server.addGuest(sv[0], pid);
        g.fd = sv[1];
    }
    // The composed screen's pixel at canvas point x, y.
    uint32_t at(int x, int y) {
        screen.update(desk);
        return screen.canvas().at(x, y) & 0xFFFFFF;
    }
    size_t shown() { return server.windows().size(); }
};

TEST_F(Server, ComposesGuestsAboveTheOwnerAndRoutesInputToTheLayerAtThePoint) {
    uint32_t background = at(150, 90);
    FakeGuest a, b;
    join(a);
    join(b);
    b.show({{{40, 20, 100, 60}, BLUE}}, "B");
    ASSERT_TRUE(eventually([&] { return shown() == 1; }));
    a.show({{{10, 10, 60, 50}, RED}}, "A");
    ASSERT_TRUE(eventually([&] { return shown() == 2; }));
    // the window that came up last is on top, and its program has the keys
    EXPECT_EQ(at(20, 15), RED);
    EXPECT_EQ(at(50, 30), RED);
    EXPECT_EQ(at(90, 55), BLUE);
    EXPECT_EQ(at(150, 90), background);
    EXPECT_EQ(server.windows().front().window.title, "A");
    EXPECT_TRUE(server.keysToGuest());
    EXPECT_TRUE(server.routeKey(KC_CHAR, 'x', 0));
    link::KeyMsg k;
    std::string p = a.next();
    ASSERT_TRUE(link::read(p.data(), p.size(), k));
    EXPECT_EQ(k.h.kind, link::Kind::Key);
    EXPECT_EQ(k.ch, 'x');

    // a press on B's window (screen point: origin bottom left) raises B and
    // gives it the press, the move and the release; the keys follow it
    ASSERT_TRUE(server.routeMouse(WM_BUTTON1DOWN, 90, H - 1 - 55));
    EXPECT_TRUE(server.routeMouse(WM_MOUSEMOVE, 190, 5));  // dragged off its window: still B's
    EXPECT_TRUE(server.routeMouse(WM_BUTTON1UP, 190, 5));
    EXPECT_FALSE(server.routeMouse(WM_MOUSEMOVE, 90, H - 1 - 55));  // no button down: nobody's
    EXPECT_EQ(at(50, 30), BLUE);
    EXPECT_EQ(at(20, 15), RED);
    for (ULONG msg : {ULONG(WM_BUTTON1DOWN), ULONG(WM_MOUSEMOVE), ULONG(WM_BUTTON1UP)}) {
        link::MouseMsg m;
        p = b.next();
        ASSERT_TRUE(link::read(p.data(), p.size(), m));
        EXPECT_EQ(m.msg, msg);
        if (msg == WM_BUTTON1DOWN) {
            EXPECT_EQ(m.y, H - 1 - 55);  // the coordinates are the screen's
        }
    }
    EXPECT_TRUE(server.routeKey(KC_CHAR, 'y', 0));
    EXPECT_FALSE(b.next().empty());

    // a press where no guest shows a window is the owner's, and so are the keys
    EXPECT_TRUE(server.pointTaken(50, H - 1 - 30));
    EXPECT_FALSE(server.pointTaken(150, H - 1 - 90));
    EXPECT_FALSE(server.routeMouse(WM_BUTTON1DOWN, 150, H - 1 - 90));
    EXPECT_FALSE(server.routeMouse(WM_BUTTON1UP, 150, H - 1 - 90));
    EXPECT_FALSE(server.keysToGuest());
    EXPECT_FALSE(server.routeKey(KC_CHAR, 'z', 0));

    // a window that moves leaves the owner's screen behind it
    b.show({{{120, 60, 160, 90}, BLUE}}, "B");
    ASSERT_TRUE(eventually([&] { return at(90, 55) == background; }));
    EXPECT_EQ(at(130, 70), BLUE);
    EXPECT_EQ(at(50, 30), RED);
}

// Only the window with the keyboard looks active: the owner's active frame
// (here minimized, its title highlighted under its icon) looks inactive while
// a guest has the keys, and active again once the owner takes them back.
TEST_F(Server, TheOwnersActiveWindowLooksInactiveWhileAGuestHasTheKeys) {
    ins::WindowView f;
    f.hwnd = 2;
    f.parent = desk[0].hwnd;
    f.cls = ins::Class::Frame;
    f.style = WS_VISIBLE | WS_MINIMIZED;
    f.text = "Owner";
    f.rc = {120, 20, 190, 80};
    f.visible = f.enabled = f.active = true;
    desk.push_back(f);
    const uint32_t highlight = zel::gfx::sysColor(SYSCLR_ACTIVETITLE) & 0xFFFFFF;
    auto highlighted = [&] {
        screen.update(desk);
        size_t n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += (screen.canvas().at(x, y) & 0xFFFFFF) == highlight;
        return n;
    };
    // the icon's picture has the colour too: what counts is the difference
    desk.back().active = false;
    size_t inactive = highlighted();
    desk.back().active = true;
    EXPECT_GT(highlighted(), inactive);
    FakeGuest g;
    join(g);
    g.show({{{10, 10, 60, 50}, RED}}, "G");
    ASSERT_TRUE(eventually([&] { return shown() == 1 && server.keysToGuest(); }));
    EXPECT_EQ(highlighted(), inactive);
    server.ownerActivated();
    EXPECT_GT(highlighted(), inactive);
}

TEST_F(Server, AGuestThatEndsOrIsKilledLeavesTheScreenAndTheKeysGoBack) {
    uint32_t background = at(20, 15);
    FakeGuest quits, stays;
    join(stays);
    stays.show({{{150, 10, 190, 40}, BLUE}}, "Stays");
    join(quits);
    int fd = quits.fd;
    quits.fd = -1;
    // the guest is a process of its own that shows a window and waits
    zel::gfx::Canvas c(W, H);
    c.fill({10, 10, 60, 50}, RED);
    std::vector<std::string> packets;
    link::pixelPackets(c, {10, 10, 60, 50}, packets);
    link::Window w;
    w.rect = {10, 10, 60, 50};
    w.title = "Killed";
    packets.push_back(link::framePacket({w}));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const std::string& p : packets) ::send(fd, p.data(), p.size(), MSG_NOSIGNAL);
        for (;;) ::pause();
    }
    ::close(fd);
    ASSERT_TRUE(eventually([&] { return shown() == 2 && at(20, 15) == RED; }));
    EXPECT_EQ(server.windows().front().window.title, "Killed");
    EXPECT_TRUE(server.keysToGuest());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(eventually([&] { return server.guests() == 1; }));
    EXPECT_EQ(at(20, 15), background);
    EXPECT_EQ(at(160, 20), BLUE);
    // the keys went to the guest now on top; when it hides its windows, to the owner
    EXPECT_TRUE(server.keysToGuest());
    stays.show({});
    ASSERT_TRUE(eventually([&] { return shown() == 0; }));
    EXPECT_FALSE(server.keysToGuest());
    ::close(stays.fd);
    stays.fd = -1;
    ASSERT_TRUE(eventually([&] { return server.guests() == 0; }));
    EXPECT_EQ(at(160, 20), background);
    EXPECT_FALSE(server.keysToGuest());
    EXPECT_FALSE(server.routeKey(KC_CHAR, 'x', 0));
}

TEST_F(Server, TheRobotsRequestsWaitForTheGuestsAnswerABoundedTime) {
    FakeGuest g;
    join(g);
    g.show({{{10, 10, 60, 50}, RED}}, "G");
    ASSERT_TRUE(eventually([&] { return shown() == 1; }));
    int id = server.windows().front().guest;
    // answered: the guest handles the key, shows what it shows then, and replies
    std::thread answer([&] {
        std::string p = g.next();
        link::KeyMsg k;
        if (!link::read(p.data(), p.size(), k) || k.h.kind != link::Kind::RobotKey) return;
        g.show({{{10, 10, 60, 50}, BLUE}}, "G");
        g.send(link::packet(link::ReplyMsg{{link::Kind::Reply, k.h.serial}, link::Result::NoTarget}));
    });
    EXPECT_EQ(server.key(KC_VIRTUALKEY, KC_VIRTUALKEY | KC_KEYUP, 0, VK_F4, 5), ScreenServer::Outcome::NoTarget);
    answer.join();
    // the frame before the answer is on the screen when the answer is in
    EXPECT_EQ(at(20, 15), BLUE);
    // never answered: the request gives up after its time
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(server.settle(id, 0.2), ScreenServer::Outcome::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    // a guest that ends while it handles the request is done with it
    std::thread ends([&] {
        g.next();
        g.next();
        ::close(g.fd);
        g.fd = -1;
    });
    EXPECT_EQ(server.click(id, 20, 20, false, 5), ScreenServer::Outcome::Gone);
    ends.join();
    EXPECT_EQ(server.settle(id, 1), ScreenServer::Outcome::Gone);
}

TEST_F(Server, AGuestThatReadsNothingNeverHoldsTheServerUp) {
    FakeGuest g;
    join(g);
    g.show({{{10, 10, 60, 50}, RED}}, "G");
    ASSERT_TRUE(eventually([&] { return shown() == 1; }));
    // far more input than the socket holds: what does not fit is dropped
    for (int i = 0; i < 100000; ++i) server.routeKey(KC_CHAR, 'x', 0);
    EXPECT_EQ(server.key(KC_CHAR, KC_CHAR | KC_KEYUP, 'x', 0, 0.2), ScreenServer::Outcome::TimedOut);
    // and what it sends still shows
    g.show({{{10, 10, 60, 50}, BLUE}}, "G");
    EXPECT_TRUE(eventually([&] { return at(20, 15) == BLUE; }));
}

TEST_F(Server, MalformedPacketsChangeNothing) {
    FakeGuest g;
    join(g);
    g.show({{{10, 10, 60, 50}, RED}}, "G");
    ASSERT_TRUE(eventually([&] { return shown() == 1; }));
    std::string frame = link::framePacket({link::Window{{0, 0, W, H}, 1, 1, false, "Big"}});
    link::PixelsHead px{{link::Kind::Pixels, 0}, 0, 0, W, H};
    std::string bad[] = {
        "x",                                                            // shorter than a header
        frame.substr(0, frame.size() - 1),                              // a title cut short
        frame + "?",                                                    // a byte too many
        link::packet(px) + std::string(16, '\0'),                       // fewer pixels than its rectangle
        link::packet(link::FrameHead{{link::Kind::Frame, 0}, 100000}),  // too many windows
        link::packet(link::Header{link::Kind::Mouse, 0}),               // a kind only the server sends
    };
    for (const std::string& p : bad) g.send(p);
    g.show({{{10, 10, 60, 50}, BLUE}}, "After");
    ASSERT_TRUE(
        eventually([&] { return !server.windows().empty() && server.windows().front().window.title == "After"; }));
    EXPECT_EQ(shown(), 1u);
    EXPECT_EQ(at(20, 15), BLUE);
    EXPECT_EQ(at(100, 80), at(150, 90));  // no pixel of the bad packets landed
}

// The pixels of a rectangle go in bands of rows that each fit a packet, and
// come back where they were; a rectangle partly off the canvas is clipped.
TEST(Link, PixelsRoundTripInPacketsUnderTheLimit) {
    struct Case {
        int w, h;
        zel::gfx::Rect r;
        size_t packets;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}, 21},  // 2,560 bytes a row: 23 rows a packet
        {640, 480, {5, 7, 6, 8}, 1},        {1600, 1200, {0, 0, 1600, 1}, 1},
        {200, 100, {150, 50, 260, 160}, 1},  // clipped to 50 x 50
        {200, 100, {300, 0, 400, 10}, 0},    // off the canvas: nothing
    };
    for (const Case& c : cases) {
        zel::gfx::Canvas src(c.w, c.h), dst(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) src.pixels()[y * c.w + x] = static_cast<uint32_t>(y * 7919 + x);
        std::vector<std::string> packets;
        link::pixelPackets(src, c.r, packets);
        EXPECT_EQ(packets.size(), c.packets) << c.w << "x" << c.h;
        for (const std::string& p : packets) {
            EXPECT_LE(p.size(), link::PACKET_LIMIT);
            zel::gfx::Rect where;
            ASSERT_TRUE(link::applyPixels(p.data(), p.size(), dst, where));
        }
        zel::gfx::Rect k = zel::gfx::intersect(c.r, {0, 0, c.w, c.h});
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                bool in = x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
                ASSERT_EQ(dst.at(x, y), in ? src.at(x, y) : 0u) << x << "," << y;
            }
    }
}

}  // namespace
