/*
 * Drawing comes down to a few ways of writing into one row-major pixel array. Rectangles, straight
 * lines and bevels end in fill, which writes solid runs; dotted sets single pixels; lines, circles
 * and polygons go through fillShape, which turns coverage into a weight for blend, and image uses
 * the alpha of its source as that weight. The clip rectangle is cut to the canvas when it is set,
 * so the writers test against it alone and need no further bounds check.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace zel::gfx {

// Rectangles that do not overlap give the all-zero rectangle instead of one with crossed edges, so
// the result can be looped over or compared directly.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.empty()) return {};
    return r;
}

Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Canvas::Canvas(int width, int height, uint32_t fill) { resize(width, height, fill); }

// The old picture is not kept: every pixel becomes fill, and the clip returns to the whole canvas
// because the old one could reach outside the new size. Negative sizes count as 0.
void Canvas::resize(int width, int height, uint32_t fill) {
    w_ = std::max(0, width);
    h_ = std::max(0, height);
    px_.assign(static_cast<size_t>(w_) * h_, fill);
    resetClip();
}

void Canvas::setClip(const Rect& r) { clip_ = intersect(r, {0, 0, w_, h_}); }

void Canvas::fill(const Rect& r, uint32_t c) {
    Rect k = intersect(r, clip_);
    for (int y = k.y0; y < k.y1; ++y) {
        uint32_t* row = px_.data() + static_cast<size_t>(y) * w_;
        std::fill(row + k.x0, row + k.x1, c);
    }
}

void Canvas::pixel(int x, int y, uint32_t c) {
    if (x < clip_.x0 || x >= clip_.x1 || y < clip_.y0 || y >= clip_.y1) return;
    px_[static_cast<size_t>(y) * w_ + x] = c;
}

// Each channel is the weighted mean of new and old, with 127 added to round to nearest: 255 over 0
// at alpha 128 gives (32640 + 127) / 255 = 128.
void Canvas::blend(int x, int y, uint32_t c, int alpha) {
    if (alpha <= 0) return;
    if (x < clip_.x0 || x >= clip_.x1 || y < clip_.y0 || y >= clip_.y1) return;
    uint32_t& d = px_[static_cast<size_t>(y) * w_ + x];
    if (alpha >= 255) {
        d = c;
        return;
    }
    auto mix = [&](int shift) {
        int s = (c >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        return static_cast<uint32_t>((s * alpha + t * (255 - alpha) + 127) / 255) << shift;
    };
    d = mix(16) | mix(8) | mix(0);
}

void Canvas::hline(int x0, int x1, int y, uint32_t c) { fill({x0, y, x1, y + 1}, c); }
void Canvas::vline(int x, int y0, int y1, uint32_t c) { fill({x, y0, x + 1, y1}, c); }

void Canvas::outline(const Rect& r, uint32_t c) {
    if (r.empty()) return;
    hline(r.x0, r.x1, r.y0, c);
    hline(r.x0, r.x1, r.y1 - 1, c);
    vline(r.x0, r.y0, r.y1, c);
    vline(r.x1 - 1, r.y0, r.y1, c);
}

// The pattern counts from the rectangle's own corner, so it moves with the rectangle. At an even
// width the right column still starts with a set pixel: at width 4 the top row has offsets 0 and
// 2, and the column adds 3.
void Canvas::dotted(const Rect& r, uint32_t c) {
    if (r.empty()) return;
    for (int x = r.x0; x < r.x1; ++x) {
        if (((x - r.x0) & 1) == 0) {
            pixel(x, r.y0, c);
            pixel(x, r.y1 - 1, c);
        }
    }
    for (int y = r.y0; y < r.y1; ++y) {
        if (((y - r.y0) & 1) == 0) {
            pixel(r.x0, y, c);
            pixel(r.x1 - 1, y, c);
        }
    }
}

// Each pass draws one ring, a pixel further in. The light lines stop one pixel short, leaving the
// top right and bottom left corners to the dark ones.
void Canvas::bevel(const Rect& r, uint32_t light, uint32_t dark, int depth) {
    for (int i = 0; i < depth; ++i) {
        Rect k = r.inset(i);
        if (k.empty()) return;
        hline(k.x0, k.x1 - 1, k.y0, light);
        vline(k.x0, k.y0, k.y1 - 1, light);
        hline(k.x0, k.x1, k.y1 - 1, dark);
        vline(k.x1 - 1, k.y0, k.y1, dark);
    }
}

template <class Inside>
void Canvas::fillShape(Rect box, uint32_t c, Inside inside) {
    // Clipping first means that inside is tested only for pixels that can be written.
    box = intersect(box, clip_);
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
            // Eight of 16 samples give alpha 127; all 16 give 255, which blend stores unmixed.
            if (hits) blend(x, y, c, hits * 255 / 16);
        }
    }
}

void Canvas::line(PointF a, PointF b, double width, uint32_t c) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double hw = width / 2;
    Rect box{static_cast<int>(std::floor(std::min(a.x, b.x) - hw)), static_cast<int>(std::floor(std::min(a.y, b.y) - hw)),
             static_cast<int>(std::ceil(std::max(a.x, b.x) + hw)) + 1,
             static_cast<int>(std::ceil(std::max(a.y, b.y) + hw)) + 1};
    fillShape(box, c, [&](double x, double y) {
        // t is the nearest point along the segment, 0 at a and 1 at b. Clamping it rounds the
        // ends, and a segment of no length becomes a dot.
        double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        double px = a.x + t * dx - x, py = a.y + t * dy - y;
        return px * px + py * py <= hw * hw;
    });
}

void Canvas::fillCircle(double cx, double cy, double r, uint32_t c) {
    Rect box{static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)),
             static_cast<int>(std::ceil(cx + r)) + 1, static_cast<int>(std::ceil(cy + r)) + 1};
    fillShape(box, c, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
}

void Canvas::fillPolygon(const std::vector<PointF>& pts, uint32_t c) {
    if (pts.size() < 3) return;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Rect box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)) + 1,
             static_cast<int>(std::ceil(y1)) + 1};
    fillShape(box, c, [&](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const PointF &p = pts[i], &q = pts[j];
            // Counts the edges crossed to the right of the sample; an odd count is inside, so
            // areas covered twice stay empty. The uneven comparison counts a shared corner once
            // and skips level edges, which would divide by zero.
            if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) in = !in;
        }
        return in;
    });
}

void Canvas::image(const Rect& dst, const uint32_t* argb, int srcW, int srcH) {
    if (!argb || srcW <= 0 || srcH <= 0 || dst.empty()) return;
    Rect k = intersect(dst, clip_);
    for (int y = k.y0; y < k.y1; ++y) {
        // Measured from dst and not from the clipped part, so clipping does not shift the picture.
        // Four source rows over eight give 0, 0, 1, 1, 2, 2, 3, 3.
        int sy = (y - dst.y0) * srcH / dst.height();
        for (int x = k.x0; x < k.x1; ++x) {
            int sx = (x - dst.x0) * srcW / dst.width();
            uint32_t p = argb[static_cast<size_t>(sy) * srcW + sx];
            blend(x, y, p & 0xFFFFFF, static_cast<int>(p >> 24));
        }
    }
}

// Ignores the clip rectangle, and does nothing when the sizes differ, since both rows are found
// with the same width.
void Canvas::copyFrom(const Canvas& other, const Rect& r) {
    if (other.w_ != w_ || other.h_ != h_) return;
    Rect k = intersect(r, {0, 0, w_, h_});
    for (int y = k.y0; y < k.y1; ++y) {
        const uint32_t* src = other.px_.data() + static_cast<size_t>(y) * w_;
        std::copy(src + k.x0, src + k.x1, px_.data() + static_cast<size_t>(y) * w_ + k.x0);
    }
}

}  // namespace zel::gfx
