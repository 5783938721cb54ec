// The screen of the machine: one framebuffer of the machine's screen size,
// painted from snapshots of the window tree. Each update compares the new
// snapshot with the last one, window by window, and repaints only the parts
// of the screen where something shown changed (a window that appeared,
// went, moved, was restacked or changed how it looks), composing the
// windows there in z-order over the desktop.
#ifndef ZEL_DISPLAY_SCREEN_H
#define ZEL_DISPLAY_SCREEN_H

#include "graphics/canvas.h"
#include "painter.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zel::display {

class Screen {
public:
    Screen(int width, int height);

    // Brings the framebuffer up to date with the window tree; returns the
    // parts repainted (none when nothing changed).
    std::vector<gfx::Rect> update();
    // The same from a given snapshot (tests and benchmarks).
    std::vector<gfx::Rect> update(const Views& views);
    // Repaints the whole screen from a snapshot.
    void repaintAll(const Views& views);

    const gfx::Canvas& canvas() const { return fb_; }
    int width() const { return fb_.width(); }
    int height() const { return fb_.height(); }

    // What changed since the front end last asked (update() collects it).
    std::vector<gfx::Rect> takeFrontDamage();

private:
    struct Seen {
        uint64_t hash = 0;
        gfx::Rect rect;
    };
    gfx::Canvas fb_;
    std::unordered_map<HWND, Seen> last_;
    bool painted_ = false;
    uint64_t generation_ = 0;
    std::vector<gfx::Rect> front_;
};

// Merges overlapping rectangles; when many remain, their union.
void addDamage(std::vector<gfx::Rect>& list, const gfx::Rect& r);

// The process's screen, of the machine's size, and the lock that guards it.
Screen& theScreen();
std::mutex& screenLock();

// Brings the screen up to date and writes it to a PNG file.
bool writeScreenshot(const std::string& path, std::string& error);

}  // namespace zel::display

#endif
