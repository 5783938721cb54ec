// The shared screen's reader of what a program started from the desktop
// sends (a frame's windows, the pixels of its windows): another process's
// bytes. Oracle: a frame read is within the limits and writes back to
// the same windows; pixels land inside the canvas only (the sanitizers see
// any write outside it).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/screen_link.h"

using namespace zel::display;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    std::vector<link::Window> windows;
    if (link::readFrame(p, size, windows)) {
        if (windows.size() > link::WINDOW_LIMIT) std::abort();
        for (const link::Window& w : windows)
            if (w.title.size() > link::TITLE_LIMIT) std::abort();
        std::string again = link::framePacket(windows);
        std::vector<link::Window> reread;
        if (!link::readFrame(again.data(), again.size(), reread) || reread.size() != windows.size()) std::abort();
        for (size_t i = 0; i < windows.size(); ++i) {
            const link::Window &a = windows[i], &b = reread[i];
            if (a.title != b.title || a.top != b.top || a.id != b.id || a.active != b.active ||
                a.rect.x0 != b.rect.x0 || a.rect.y0 != b.rect.y0 || a.rect.x1 != b.rect.x1 || a.rect.y1 != b.rect.y1)
                std::abort();
        }
    }
    static zel::gfx::Canvas canvas(64, 48);
    zel::gfx::Rect where;
    if (link::applyPixels(p, size, canvas, where)) {
        if (where.x0 < 0 || where.y0 < 0 || where.x1 > canvas.width() || where.y1 > canvas.height()) std::abort();
    }
    return 0;
}
