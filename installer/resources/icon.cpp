// The program's icon, drawn here pixel by pixel at compile time: a 32 x 32
// diskette (dark body with its cut corner, metal shutter with its slot, a
// white label) with a green arrow pointing down into the label: files on
// their way from the diskette to the drive.
#include "resources/icon.h"

#include "resources/tk32dlg.h"

#include <array>

namespace {

constexpr int side = 32;
constexpr ULONG clear = 0x00000000;
constexpr ULONG edge = 0xFF101828;
constexpr ULONG body = 0xFF2B3A67;
constexpr ULONG shutter = 0xFFB8C0CC;
constexpr ULONG shutterShade = 0xFF8A94A3;
constexpr ULONG paper = 0xFFF4F4EE;
constexpr ULONG ruling = 0xFF9AA8C4;
constexpr ULONG arrow = 0xFF2E9E44;
constexpr ULONG arrowEdge = 0xFF1B6A2C;

constexpr bool InBody(int x, int y) {
    if (x < 2 || x > 29 || y < 2 || y > 29) return false;
    return !(x - 26 > y - 2);  // the cut corner at the top right
}

constexpr ULONG PixelAt(int x, int y) {
    if (!InBody(x, y)) return clear;
    if (!InBody(x - 1, y) || !InBody(x + 1, y) || !InBody(x, y - 1) || !InBody(x, y + 1)) return edge;
    // The shutter and its slot.
    if (x >= 9 && x <= 21 && y >= 2 && y <= 11) {
        if (x >= 16 && x <= 19 && y >= 4 && y <= 9) return body;
        return x == 21 || y == 11 ? shutterShade : shutter;
    }
    // The label with its ruling and the arrow.
    if (x >= 6 && x <= 25 && y >= 15 && y <= 28) {
        int dx = x - 15;  // the arrow's axis runs between columns 15 and 16
        if (x >= 14 && x <= 17 && y >= 14 && y <= 21) return x == 14 || x == 17 ? arrowEdge : arrow;
        int half = 27 - y;  // the head narrows from 6 pixels wide at row 22 to 1 at row 27
        if (y >= 22 && y <= 27 && dx >= -half && dx <= half + 1) {
            return dx == -half || dx == half + 1 ? arrowEdge : arrow;
        }
        if ((y == 18 || y == 21 || y == 24) && x >= 8 && x <= 23) return ruling;
        return paper;
    }
    return body;
}

constexpr std::array<ULONG, side * side> Draw() {
    std::array<ULONG, side * side> pixels{};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) pixels[y * side + x] = PixelAt(x, y);
    return pixels;
}

constexpr std::array<ULONG, side * side> iconPixels = Draw();

}  // namespace

const RESICON iconTable[] = {
    {ID_ICON, side, side, iconPixels.data()},
};
const ULONG iconTableCount = sizeof iconTable / sizeof iconTable[0];
