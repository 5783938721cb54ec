// Looks at what an X server really shows: finds the ZEL window on the
// display in DISPLAY, reads the server's framebuffer (the XWD file an X
// server started with -fbdir keeps up to date) at the window's place, and
// waits until the window's screen part is the robot's screenshot pixel for
// pixel. Then writes what the window showed (screen and strip) to OUT.png
// and closes the window as a person would (the window manager's close
// request), so the program's own close path runs.
//
// Usage: xvfb_probe FRAMEBUFFER.xwd SHOT.png OUT.png [SECONDS]
// Exit code 0 when the window showed the screenshot, 1 otherwise (with the
// reason on standard error).
#include "graphics/canvas.h"
#include "graphics/png.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zel::gfx::Canvas;

// The parts of an XWD header this reader needs (every field is a 32-bit
// big-endian number).
struct XwdHeader {
    uint32_t headerSize, version, format, depth, width, height, xoffset, byteOrder, bitmapUnit, bitOrder, bitmapPad,
        bitsPerPixel, bytesPerLine, visualClass, redMask, greenMask, blueMask, bitsPerRgb, colormapEntries, ncolors;
};

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The channel of pixel value v under mask, as 0..255.
uint32_t channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t max = mask >> shift;
    return ((v & mask) >> shift) * 255 / max;
}

// Reads the rectangle (x, y, w, h) of the screen from an XWD file of a
// TrueColor ZPixmap (what a 24- or 32-bit X screen gives).
bool readXwd(const std::string& path, int x, int y, int w, int h, Canvas& out, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return err = "cannot open " + path, false;
    std::vector<unsigned char> buf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (buf.size() < 100) return err = path + " is too short for an XWD header", false;
    uint32_t f[20];
    for (int i = 0; i < 20; ++i) f[i] = be32(buf.data() + 4 * i);
    XwdHeader hd;
    std::memcpy(&hd, f, sizeof hd);
    if (hd.version != 7 || hd.format != 2 /* ZPixmap */)
        return err = path + ": not an XWD version 7 ZPixmap", false;
    if (hd.bitsPerPixel != 32 && hd.bitsPerPixel != 24)
        return err = path + ": " + std::to_string(hd.bitsPerPixel) + " bits per pixel is not handled", false;
    if (x < 0 || y < 0 || uint32_t(x + w) > hd.width || uint32_t(y + h) > hd.height)
        return err = "the window (" + std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(x) +
                     "," + std::to_string(y) + ") is not wholly on the " + std::to_string(hd.width) + "x" +
                     std::to_string(hd.height) + " screen",
               false;
    size_t data = size_t(hd.headerSize) + size_t(hd.ncolors) * 12;
    size_t bpp = hd.bitsPerPixel / 8;
    if (data + size_t(hd.bytesPerLine) * hd.height > buf.size()) return err = path + " is truncated", false;
    out.resize(w, h);
    for (int r = 0; r < h; ++r) {
        const unsigned char* row = buf.data() + data + size_t(hd.bytesPerLine) * (y + r) + bpp * x;
        for (int c = 0; c < w; ++c) {
            const unsigned char* p = row + bpp * c;
            uint32_t v = 0;
            for (size_t b = 0; b < bpp; ++b)
                v |= uint32_t(p[b]) << (hd.byteOrder == 0 /* LSBFirst */ ? 8 * b : 8 * (bpp - 1 - b));
            out.pixels()[size_t(r) * w + c] =
                channel(v, hd.redMask) << 16 | channel(v, hd.greenMask) << 8 | channel(v, hd.blueMask);
        }
    }
    return true;
}

// Windows come and go while the probe looks (SDL makes short-lived ones of
// its own): a request about one that has just gone fails, and the probe
// looks again, instead of ending the process as Xlib's default handler does.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window whose name begins with "ZEL" and that is mapped.
Window findZelWindow(Display* d) {
    Window root = DefaultRootWindow(d), parent, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && XFetchName(d, kids[i], &name) &&
            name && std::strncmp(name, "ZEL", 3) == 0)
            found = kids[i];
        if (name) XFree(name);
    }
    if (kids) XFree(kids);
    return found;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "xvfb_probe: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return fail("usage: xvfb_probe FRAMEBUFFER.xwd SHOT.png OUT.png [SECONDS]");
    std::string fb = argv[1], shotPath = argv[2], outPath = argv[3];
    double secs = argc > 4 ? std::atof(argv[4]) : 60;
    auto until = Clock::now() + std::chrono::milliseconds(long(secs * 1000));
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };

    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    Display* d = display.get();
    if (!d)
        return fail(std::string("cannot open the X display ") +
                    (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY unset)"));
    XSetErrorHandler(&ignoreXError);

    // The robot writes its screenshot through a rename: once it is there,
    // it is whole.
    Canvas shot;
    std::string err;
    while (!zel::gfx::readPng(shotPath, shot, err)) {
        if (Clock::now() >= until) return fail("the robot's screenshot never came: " + err);
        pause();
    }

    Window w = 0;
    Canvas seen;
    long differ = -1;
    std::string firstDiff;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    for (;; pause()) {
        if (!w) w = findZelWindow(d);
        if (!w) {
            if (Clock::now() >= until) return fail("no ZEL window appeared on the display");
            continue;
        }
        XWindowAttributes a;
        Window child;
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable ||
            !XTranslateCoordinates(d, w, a.root, 0, 0, &wx, &wy, &child)) {
            w = 0;  // gone (SDL may make its window anew): look for it again
            continue;
        }
        ww = a.width;
        wh = a.height;
        if (ww < shot.width() || wh != shot.height()) {
            if (Clock::now() >= until)
                return fail("the window is " + std::to_string(ww) + "x" + std::to_string(wh) +
                            ", not a 1:1 picture of the " + std::to_string(shot.width()) + "x" +
                            std::to_string(shot.height()) + " screen beside the strip");
            continue;
        }
        if (readXwd(fb, wx, wy, ww, wh, seen, err)) {
            differ = 0;
            firstDiff.clear();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (seen.at(x, y) != shot.at(x, y) && differ++ == 0) {
                        char b[96];
                        std::snprintf(b, sizeof b, "first at %d,%d: window %06X, screenshot %06X", x, y,
                                      seen.at(x, y), shot.at(x, y));
                        firstDiff = b;
                    }
            if (differ == 0) break;
        }
        if (Clock::now() >= until) break;
    }
    if (seen.width() > 0 && !zel::gfx::writePng(seen, outPath, err)) return fail(err);
    if (differ < 0) return fail("cannot read the framebuffer: " + err);
    if (differ > 0)
        return fail("the window at " + std::to_string(wx) + "," + std::to_string(wy) + " never showed the robot's screenshot: " +
                    std::to_string(differ) + " pixels differ, " + firstDiff + " (what it showed is in " + outPath + ")");

    // Close it as a window manager would.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    std::printf("the window at %d,%d showed the robot's %dx%d screenshot\n", wx, wy, shot.width(), shot.height());
    return 0;
}
