// One screen shared by several processes. The process that owns the screen
// (the desktop) serves it: each program it starts asking for a share of it
// (ZEL_SCREEN=shared in the child's environment block, screen_link.h) gets
// one end of a socket pair of its own as an inherited descriptor, so no
// other process can join, and becomes a guest (screen_guest.h). A guest runs
// its window system on a framebuffer of the machine's screen size, as a
// headless program does, and after each change sends the pixels that changed
// inside its top-level windows and then the windows themselves (rectangles
// in z-order, titles). Pixels go in the packets themselves rather than in
// shared memory: a whole 640x480 screen is 21 packets and goes across in
// about 0.3 ms, less than a full repaint of the screen (bench/screen,
// BM_SharedScreenFrame), and a packet that arrives is whole, so no frame is
// ever read while it is written.
//
// The server composes the guests' windows over its own (guests above the
// owner's windows, the most recently activated guest on top) wherever its
// screen is painted, so its real window and its screenshots show them, and
// routes input: a press goes to the topmost layer with a window at the point
// (coordinates are the same: all share one screen) and activates it, the
// moves and the release follow the press, keys go to the active layer.
//
// It never blocks on a guest: its sockets are read without waiting, input
// that a guest does not take in time is dropped, and a guest whose socket
// closes (it ended, crashed or was killed) leaves the screen at once. The
// robot's requests to a guest (a key, a click, a settle) wait a bounded time
// for the guest's reply.
#ifndef ZEL_DISPLAY_SCREEN_SERVER_H
#define ZEL_DISPLAY_SCREEN_SERVER_H

#include "screen.h"
#include "screen_link.h"

#include <zel/win.h>

#include <sys/types.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zel::display {

class ScreenServer : public Overlay {
public:
    ScreenServer(int width, int height);
    ~ScreenServer() override;
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    // A guest on the server's end of its socket pair (taken over), started
    // as process pid.
    void addGuest(int fd, pid_t pid);
    size_t guests();

    std::vector<gfx::Rect> takeDamage() override;
    void paint(gfx::Canvas& canvas, const gfx::Rect& area) override;
    bool holdsKeyboard() override { return keysToGuest(); }

    // A person's mouse (at a screen point, origin bottom left) and keys;
    // true when a guest took it, false when it is the owner's.
    bool routeMouse(ULONG msg, LONG x, LONG y);
    bool routeKey(USHORT flags, USHORT ch, USHORT vk);

    // --- for the robot ---
    struct Shown {
        int guest = 0;
        link::Window window;
        RECTL rc{};  // on the screen
    };
    // The guests' top-level windows, topmost first.
    std::vector<Shown> windows();
    // Whether the keys go to a guest now.
    bool keysToGuest();
    // Whether a guest's window is at the screen point.
    bool pointTaken(LONG x, LONG y);
    // The owner's own window was clicked: the keys go to it.
    void ownerActivated();

    enum class Outcome { Done, NoTarget, Disabled, TimedOut, Gone };
    // A key pressed and released in the active guest.
    Outcome key(USHORT down, USHORT up, USHORT ch, USHORT vk, double secs);
    // A click at a screen point in a guest, which comes to the top.
    Outcome click(int guest, LONG x, LONG y, bool dbl, double secs);
    // Until the guest's threads that show windows wait for input and it has
    // published what it shows then.
    Outcome settle(int guest, double secs);

private:
    struct Guest {
        int id = 0;
        int fd = -1;
        pid_t pid = 0;
        gfx::Canvas pixels;
        std::vector<link::Window> windows;  // bottom to top
        std::vector<gfx::Rect> fresh;       // pixels come since the last frame
    };

    void serve();
    bool readGuest(Guest& g);  // false when its socket closed
    void handle(Guest& g, const char* data, size_t size);
    void removeLocked(size_t index);
    void raiseLocked(size_t index);
    void activateTopLocked();
    void damageWindowsLocked(const Guest& g);
    Guest* findLocked(int id, size_t* index = nullptr);
    // The topmost guest with a window at canvas point x, y.
    Guest* atLocked(int x, int y, size_t* index);
    bool sendLocked(Guest& g, const std::string& packet);
    Outcome request(int guest, std::string packet, double secs);
    void poke();

    const int width_, height_;
    std::mutex m_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Guest>> guests_;  // bottom to top
    std::vector<gfx::Rect> damage_;
    std::map<uint32_t, link::Result> replies_;
    uint32_t nextSerial_ = 1;
    int nextId_ = 1;
    int active_ = 0;   // the guest the keys go to; 0: the owner
    int capture_ = 0;  // the guest a pressed button went down on
    int wake_ = -1;    // eventfd: a new guest, or stop
    bool stop_ = false;
    std::thread thread_;
};

// The process's server: started on the first child that asks for a share of
// this process's screen, composed over theScreen() from then on.
ScreenServer* theServer();

// Offers this process's screen to the children that ask for it (the control
// program's exec hook); the display calls it once its screen is started.
void offerScreen();

}  // namespace zel::display

#endif
