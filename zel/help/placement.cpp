#include "help/placement.h"

#include <algorithm>

namespace zel::help {
namespace {

long long overlap(const RECTL& a, const RECTL& b) {
    long long w = std::min(a.xRight, b.xRight) - std::max(a.xLeft, b.xLeft);
    long long h = std::min(a.yTop, b.yTop) - std::max(a.yBottom, b.yBottom);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

RECTL placeBeside(const RECTL& screen, const RECTL& asker, const std::vector<RECTL>& buttons, LONG cx, LONG cy) {
    LONG sw = screen.xRight - screen.xLeft, sh = screen.yTop - screen.yBottom;
    LONG maxX = screen.xLeft + std::max<LONG>(sw - cx, 0), maxY = screen.yBottom + std::max<LONG>(sh - cy, 0);
    auto clampX = [&](LONG x) { return std::clamp(x, screen.xLeft, maxX); };
    auto clampY = [&](LONG y) { return std::clamp(y, screen.yBottom, maxY); };
    auto rect = [](const POINTL& p, LONG w, LONG h) { return RECTL{p.x, p.y, p.x + w, p.y + h}; };
    if (asker.xRight <= asker.xLeft || asker.yTop <= asker.yBottom)
        return rect({clampX(screen.xLeft + sw / 3), clampY(screen.yBottom + sh / 16)}, cx, cy);
    // beside it, its top level with the asker's top
    LONG topAligned = clampY(asker.yTop - cy);
    LONG leftAligned = clampX(asker.xLeft);
    const POINTL beside[] = {{asker.xRight, topAligned},
                             {asker.xLeft - cx, topAligned},
                             {leftAligned, asker.yTop},
                             {leftAligned, asker.yBottom - cy}};
    for (const POINTL& p : beside)
        if (p.x >= screen.xLeft && p.x + cx <= screen.xRight && p.y >= screen.yBottom && p.y + cy <= screen.yTop)
            return rect(p, cx, cy);
    // No room: of the places along the screen's edges and corners, and
    // those beside the asker pushed onto the screen, the one that covers
    // the least of its buttons and menu bar, then the least of the asker.
    // Low and to the right comes first: of equal places, the one that
    // leaves the top left of the program's window in view.
    std::vector<POINTL> places{{clampX(screen.xLeft + sw / 3), clampY(screen.yBottom + sh / 16)}};
    for (LONG x : {screen.xLeft, maxX, screen.xLeft + (maxX - screen.xLeft) / 2})
        for (LONG y : {maxY, screen.yBottom, screen.yBottom + (maxY - screen.yBottom) / 2}) places.push_back({x, y});
    for (const POINTL& p : beside) places.push_back({clampX(p.x), clampY(p.y)});
    POINTL best = places.front();
    long long bestButtons = -1, bestAsker = 0;
    for (const POINTL& p : places) {
        RECTL r{p.x, p.y, p.x + cx, p.y + cy};
        long long b = 0;
        for (const RECTL& button : buttons) b += overlap(r, button);
        long long a = overlap(r, asker);
        if (bestButtons < 0 || b < bestButtons || (b == bestButtons && a < bestAsker)) {
            best = p;
            bestButtons = b;
            bestAsker = a;
        }
    }
    if (bestButtons <= 0) return rect(best, cx, cy);
    // Every place of that size covers a button: a smaller window then, in
    // the largest band of the screen beside the buttons (above, below, left
    // or right of them all), at the band's far edge from the buttons.
    RECTL u = buttons.front();
    for (const RECTL& b : buttons) {
        u.xLeft = std::min(u.xLeft, b.xLeft);
        u.yBottom = std::min(u.yBottom, b.yBottom);
        u.xRight = std::max(u.xRight, b.xRight);
        u.yTop = std::max(u.yTop, b.yTop);
    }
    const RECTL bands[] = {{screen.xLeft, u.yTop, screen.xRight, screen.yTop},
                           {screen.xLeft, screen.yBottom, screen.xRight, u.yBottom},
                           {screen.xLeft, screen.yBottom, u.xLeft, screen.yTop},
                           {u.xRight, screen.yBottom, screen.xRight, screen.yTop}};
    RECTL chosen = rect(best, cx, cy);
    long long chosenArea = 0;
    for (int i = 0; i < 4; ++i) {
        const RECTL& b = bands[i];
        LONG w = std::min(cx, b.xRight - b.xLeft), h = std::min(cy, b.yTop - b.yBottom);
        if (w <= 0 || h <= 0 || static_cast<long long>(w) * h <= chosenArea) continue;
        LONG x = i == 2 ? b.xLeft : i == 3 ? b.xRight - w : std::clamp(asker.xRight - w, b.xLeft, b.xRight - w);
        LONG y = i == 0 ? b.yTop - h : i == 1 ? b.yBottom : std::clamp(asker.yTop - h, b.yBottom, b.yTop - h);
        chosen = RECTL{x, y, x + w, y + h};
        chosenArea = static_cast<long long>(w) * h;
    }
    return chosen;
}

}  // namespace zel::help
