// The messages between a screen's server and its guests (screen_server.h,
// screen_guest.h): one packet each on a Unix sequenced-packet socket, so a
// message arrives whole or not at all and a reader never has to put pieces
// together. A packet is a small header and fixed-size fields in the host's
// byte order (both ends are processes of one build on one host), then for
// some kinds a tail (pixels, titles).
//
// Guest to server: the pixels of a part of its windows (as many packets as
// a frame needs, each under PACKET_LIMIT), then the frame's end with its
// top-level windows, bottom to top; replies to the server's requests.
// Server to guest: a person's mouse and keys, and the robot's requests
// (a key, a click, "settle"), each answered once the guest has handled it
// and published what it shows then.
#ifndef ZEL_DISPLAY_SCREEN_LINK_H
#define ZEL_DISPLAY_SCREEN_LINK_H

#include "graphics/canvas.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zel::display::link {

// The child's environment names its screen ZEL_SCREEN=FD; a program that
// starts a child asks for it to share its screen with ZEL_SCREEN=shared in
// the child's environment block.
inline constexpr const char* ENV = "ZEL_SCREEN";
inline constexpr const char* ASK = "shared";

// No packet is larger: well under the socket's buffer, so a frame of the
// whole screen goes as some twenty packets.
inline constexpr size_t PACKET_LIMIT = 60 * 1024;

enum class Kind : uint32_t {
    // guest to server
    Pixels = 1,  // Rect, then width * height pixels, rows from the top
    Frame,       // count, then count WindowRecords each followed by its title
    Reply,       // serial, Result
    // server to guest
    Mouse = 16,  // msg, x, y (screen coordinates, origin bottom left)
    Key,         // flags, ch, vk
    RobotKey,    // serial, down flags, up flags, ch, vk
    RobotClick,  // serial, x, y, double
    Settle,      // serial
};

enum class Result : uint32_t { Done, NoTarget, Disabled, TimedOut };

struct Header {
    Kind kind;
    uint32_t serial;
};

struct PixelsHead {
    Header h;
    int32_t x0, y0, x1, y1;  // on the canvas: origin top left
};

struct WindowRecord {
    int32_t x0, y0, x1, y1;  // on the canvas
    uint32_t top;            // observe::Top
    uint32_t id;
    uint32_t active;
    uint32_t titleLength;
};
inline constexpr size_t TITLE_LIMIT = 255;
inline constexpr size_t WINDOW_LIMIT = 128;

struct FrameHead {
    Header h;
    uint32_t count;
};

struct ReplyMsg {
    Header h;
    Result result;
};

struct MouseMsg {
    Header h;
    uint32_t msg;
    int32_t x, y;
};

struct KeyMsg {
    Header h;
    uint16_t flags, upFlags, ch, vk;
};

struct ClickMsg {
    Header h;
    int32_t x, y;
    uint32_t dbl;
};

// A top-level window as a frame names it.
struct Window {
    gfx::Rect rect;  // on the canvas
    uint32_t top = 0;
    uint32_t id = 0;
    bool active = false;
    std::string title;
};

template <class T>
std::string packet(const T& fixed) {
    return std::string(reinterpret_cast<const char*>(&fixed), sizeof fixed);
}

// Reads the fixed part of a packet; false when it is too short.
template <class T>
bool read(const char* data, size_t size, T& out) {
    if (size < sizeof out) return false;
    std::memcpy(&out, data, sizeof out);
    return true;
}

// The packets that carry the pixels of rect r of canvas c: bands of rows.
void pixelPackets(const gfx::Canvas& c, const gfx::Rect& r, std::vector<std::string>& out);
// Copies a Pixels packet into canvas c (clipped to it); false when it is malformed.
bool applyPixels(const char* data, size_t size, gfx::Canvas& c, gfx::Rect& where);

std::string framePacket(const std::vector<Window>& windows);
bool readFrame(const char* data, size_t size, std::vector<Window>& out);

}  // namespace zel::display::link

#endif
