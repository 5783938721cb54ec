/*
 * Turns an icon file into 32-bit pixels. readIconFile fetches the bytes and closes the file before
 * handing them to decodeIcon, which checks the header and the length before it touches out, so a
 * rejected picture leaves the caller's IconPicture as it was.
 */
#include "icon_file.h"

namespace deskshell {
namespace {

constexpr ULONG MAX_ICON_FILE = 64 * 1024;
constexpr LONG MAX_SIDE = 64;

// The system's 16 colours, by index.
constexpr ULONG PALETTE[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

unsigned word(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

}  // namespace

bool decodeIcon(const std::string& b, IconPicture& out) {
    constexpr size_t HEADER = 8;
    if (b.size() < HEADER || b[0] != 'Z' || b[1] != 'I' || word(b, 6) != 4) return false;
    LONG cx = static_cast<LONG>(word(b, 2)), cy = static_cast<LONG>(word(b, 4));
    // A width divisible by 8 makes cx * cy a multiple of 8, so both divisions below are exact and
    // each mask row begins on a byte.
    if (cx < 8 || cy < 8 || cx > MAX_SIDE || cy > MAX_SIDE || cx % 8) return false;
    size_t count = static_cast<size_t>(cx) * static_cast<size_t>(cy);
    size_t colours = HEADER, mask = colours + count / 2;
    if (b.size() < mask + count / 8) return false;
    out.cx = cx;
    out.cy = cy;
    out.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // For i = 9 this takes the low half of colour byte 4 and bit 6 of mask byte 1. A clear
        // pixel becomes 0, alpha included.
        unsigned char pair = static_cast<unsigned char>(b[colours + i / 2]);
        unsigned index = i % 2 ? pair & 0x0F : pair >> 4;
        bool clear = (static_cast<unsigned char>(b[mask + i / 8]) >> (7 - i % 8)) & 1;
        out.pixels[i] = clear ? 0 : 0xFF000000u | PALETTE[index];
    }
    return true;
}

bool readIconFile(const std::string& zelPath, IconPicture& out) {
    HFILE h = 0;
    ULONG action = 0;
    if (DosOpen(zelPath.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
        return false;
    std::string bytes(MAX_ICON_FILE, '\0');
    ULONG got = 0;
    APIRET rc = DosRead(h, bytes.data(), MAX_ICON_FILE, &got);
    DosClose(h);
    if (rc != NO_ERROR) return false;
    bytes.resize(got);
    return decodeIcon(bytes, out);
}

}  // namespace deskshell
