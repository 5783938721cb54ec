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

// What other programs show on this screen (screen_server.h): composed over
// this program's own windows wherever the screen is painted. Both calls come
// with the screen's lock held.
class Overlay {
public:
    virtual ~Overlay() = default;
    // The parts of the screen where what it shows changed since the last call.
    virtual std::vector<gfx::Rect> takeDamage() = 0;
    // Paints what it shows inside area over the canvas.
    virtual void paint(gfx::Canvas& canvas, const gfx::Rect& area) = 0;
    // Whether the keys go to one of its windows: the screen's own windows
    // are then drawn as none of them active, so that only the window with
    // the keyboard looks active.
    virtual bool holdsKeyboard() { return false; }
};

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

    // Composes the overlay above this program's windows from the next update
    // on (null: none). It must outlive the screen or be removed first.
    void setOverlay(Overlay* overlay);

private:
    struct Seen {
        uint64_t hash = 0;
        gfx::Rect rect;
    };
    std::vector<gfx::Rect> compose(const Views& views, std::vector<gfx::Rect> extra);

    gfx::Canvas fb_;
    Overlay* overlay_ = nullptr;
    Views views_;  // with an overlay: the last snapshot, to paint under what it takes away
    std::unordered_map<HWND, Seen> last_;
    bool painted_ = false;
    uint64_t generation_ = 0;
    bool keyboardAway_ = false;  // the overlay held the keys when last painted
    std::vector<gfx::Rect> front_;
};

// Merges overlapping rectangles; when many remain, their union.
void addDamage(std::vector<gfx::Rect>& list, const gfx::Rect& r);

// The process's screen, of the machine's size, and the lock that guards it.
Screen& theScreen();
std::mutex& screenLock();

// Wakes the front end, when there is one, to show what changed on the screen
// without a change of the window tree (an overlay's). The front end sets it.
void setFrontWake(void (*wake)());
void wakeFront();

// Brings the screen up to date and writes it to a PNG file.
bool writeScreenshot(const std::string& path, std::string& error);

}  // namespace zel::display

#endif
