/*
 * Keeps a framebuffer in step with the window tree by hashing what each window's picture depends
 * on and repainting only where a hash or the overlay changed. update() chooses the snapshot and
 * compose() compares it with last_, gathers damage, then paints the windows and the overlay inside
 * each damaged rectangle. The same rectangles pile up in front_ until takeFrontDamage() collects
 * them. Screen takes no lock itself, so users of theScreen() hold screenLock() around their calls,
 * as writeScreenshot() does.
 */
#include "screen.h"

#include "graphics/colors.h"
#include "graphics/png.h"

#include <zel/win.h>

#include <atomic>

namespace zel::display {

using win::observe::Class;
using win::observe::WindowView;

namespace {

struct Hasher {
    uint64_t h = 1469598103934665603ULL;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ULL;
        }
    }
    template <class T>
    void add(const T& v) {
        // Hashes the raw bytes of the value, so T must be a plain value: a pointer would count by
        // its address and padding would count as content.
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
        // The length goes in first, so that "ab","c" (2, 1) and "a","bc" (1, 2) hash differently.
        add(s.size());
        bytes(s.data(), s.size());
    }
};

// Everything of a window that its picture depends on.
uint64_t hashOf(const WindowView& v, const gfx::Rect& visible, size_t order, const WindowView* owner) {
    Hasher x;
    x.add(v.cls);
    x.add(v.style);
    x.add(v.id);
    x.add(v.text);
    x.add(v.rc);
    x.add(visible);
    x.add(order);
    x.add(v.enabled);
    x.add(v.focus);
    x.add(v.active);
    x.add(v.frameFlags);
    x.add(v.iconId);
    x.add(v.hmod);
    x.add(v.checked);
    x.add(v.isDefault);
    x.add(v.pressed);
    x.add(v.hilite);
    x.add(v.selection);
    x.add(v.dropped);
    x.add(v.menuMode);
    x.add(v.fill);
    for (const std::string& s : v.items) x.add(s);
    for (const auto& m : v.menuItems) {
        x.add(m.style);
        x.add(m.attr);
        x.add(m.text);
        x.add(m.selected);
        x.add(m.rc);
        x.add(m.hasSubmenu);
    }
    // a dropped list shows its drop-down list's entries
    if (owner && v.cls == Class::List) {
        x.add(owner->selection);
        for (const std::string& s : owner->items) x.add(s);
    }
    return x.h;
}

bool touches(const gfx::Rect& a, const gfx::Rect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

void addDamage(std::vector<gfx::Rect>& list, const gfx::Rect& r) {
    if (r.empty()) return;
    gfx::Rect cur = r;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (touches(list[i], cur)) {
                cur = gfx::unite(cur, list[i]);
                list.erase(list.begin() + static_cast<long>(i));
                merged = true;
                break;
            }
        }
    }
    list.push_back(cur);
    if (list.size() > 16) {
        gfx::Rect all;
        for (const gfx::Rect& k : list) all = gfx::unite(all, k);
        list = {all};
    }
}

// The windows as the screen shows them: while the overlay holds the keys,
// none of the screen's own is the active one.
Views asShown(Views views, bool keyboardAway) {
    if (keyboardAway)
        for (WindowView& v : views) v.active = false;
    return views;
}

Screen::Screen(int width, int height) : fb_(width, height, gfx::sysColor(SYSCLR_BACKGROUND)) {}

std::vector<gfx::Rect> Screen::update() {
    // Read before the snapshot: a change that falls between the two leaves an older number here,
    // so the next call looks again instead of missing it.
    uint64_t g = win::observe::generation();
    // This empties the overlay's list, so whatever it returns has to reach compose(); the early
    // return below requires it to be empty.
    std::vector<gfx::Rect> extra = overlay_ ? overlay_->takeDamage() : std::vector<gfx::Rect>{};
    bool away = overlay_ && overlay_->holdsKeyboard();
    if (painted_ && g == generation_ && extra.empty() && away == keyboardAway_) return {};
    // views_ is kept up only while there is an overlay; without one a fresh snapshot is needed.
    if (!painted_ || g != generation_ || !overlay_ || away != keyboardAway_) {
        generation_ = g;
        keyboardAway_ = away;
        return compose(asShown(win::observe::snapshot(), away), std::move(extra));
    }
    // only the overlay changed: the windows under it are as last painted
    return compose(views_, std::move(extra));
}

std::vector<gfx::Rect> Screen::update(const Views& views) {
    if (overlay_ && overlay_->holdsKeyboard()) return compose(asShown(views, true), overlay_->takeDamage());
    return compose(views, overlay_ ? overlay_->takeDamage() : std::vector<gfx::Rect>{});
}

void Screen::setOverlay(Overlay* overlay) {
    overlay_ = overlay;
    painted_ = false;
}

std::vector<gfx::Rect> Screen::compose(const Views& views, std::vector<gfx::Rect> extra) {
    std::vector<gfx::Rect> rects = visibleRects(views, fb_.width(), fb_.height());
    std::unordered_map<HWND, const WindowView*> byHwnd;
    for (const WindowView& v : views) byHwnd[v.hwnd] = &v;
    std::unordered_map<HWND, Seen> now;
    std::unordered_map<HWND, size_t> siblingOrder;  // from the bottom
    std::vector<gfx::Rect> damage;
    for (size_t i = 0; i < views.size(); ++i) {
        const WindowView& v = views[i];
        // Counted before the empty test, so hidden siblings hold a place too. The number is
        // hashed, which is how a mere restacking shows as a change.
        size_t order = siblingOrder[v.parent]++;
        if (rects[i].empty()) continue;
        auto o = byHwnd.find(v.owner);
        Seen s{hashOf(v, rects[i], order, o == byHwnd.end() ? nullptr : o->second), rects[i]};
        auto old = last_.find(v.hwnd);
        if (!painted_ || old == last_.end()) {
            addDamage(damage, s.rect);
        } else if (old->second.hash != s.hash) {
            // Both places need paint: the old one to show what was behind the window, the new one
            // to show the window.
            addDamage(damage, old->second.rect);
            addDamage(damage, s.rect);
        }
        now[v.hwnd] = s;
    }
    for (auto& [h, s] : last_)
        if (!now.count(h)) addDamage(damage, s.rect);
    for (const gfx::Rect& r : extra) addDamage(damage, gfx::intersect(r, {0, 0, fb_.width(), fb_.height()}));
    if (!painted_) damage = {{0, 0, fb_.width(), fb_.height()}};
    for (const gfx::Rect& r : damage) {
        paint(fb_, views, r);
        if (overlay_) overlay_->paint(fb_, r);
    }
    // When update() passed views_ itself, the address test avoids copying it onto itself.
    if (overlay_ && &views != &views_) views_ = views;
    last_ = std::move(now);
    painted_ = true;
    // Gathered across updates, since the front end may ask less often than the screen is painted.
    for (const gfx::Rect& r : damage) addDamage(front_, r);
    return damage;
}

void Screen::repaintAll(const Views& views) {
    painted_ = false;
    update(views);
}

std::vector<gfx::Rect> Screen::takeFrontDamage() {
    std::vector<gfx::Rect> out;
    out.swap(front_);
    return out;
}

Screen& theScreen() {
    static Screen* s = [] {
        // the desktop's rectangle is the machine's screen
        Views v = win::observe::snapshot();
        RECTL rc = v.empty() ? RECTL{0, 0, 640, 480} : v.front().rc;
        // Coordinates start at the bottom left, so the top edge is the height: {0, 0, 640, 480}
        // gives 640 by 480. The size is fixed at the first call.
        return new Screen(static_cast<int>(rc.xRight), static_cast<int>(rc.yTop));  // never destroyed
    }();
    return *s;
}

std::mutex& screenLock() {
    static auto* m = new std::mutex;
    return *m;
}

namespace {
std::atomic<void (*)()> frontWake{nullptr};
}  // namespace

void setFrontWake(void (*wake)()) { frontWake.store(wake); }

void wakeFront() {
    // Loaded once, so the pointer tested is the one called even if another thread replaces it
    // meanwhile.
    if (auto fn = frontWake.load()) fn();
}

bool writeScreenshot(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lk(screenLock());
    Screen& s = theScreen();
    s.update();
    return gfx::writePng(s.canvas(), path, error);
}

}  // namespace zel::display
