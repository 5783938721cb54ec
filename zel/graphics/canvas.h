// A framebuffer and the drawing it offers: filled and outlined rectangles,
// bevels, dotted focus rectangles, lines, circles and polygons with soft
// edges, and images with alpha. Pixels are 0xRRGGBB, rows from the top
// (y = 0 is the top row), unlike the window system's coordinates; every
// drawing call is clipped to the canvas's clip rectangle.
#ifndef ZEL_GRAPHICS_CANVAS_H
#define ZEL_GRAPHICS_CANVAS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel::gfx {

// Half-open: x0 <= x < x1, y0 <= y < y1.
struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    Rect inset(int d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
    bool operator==(const Rect&) const = default;
};
Rect intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both (an empty one adds nothing).
Rect unite(const Rect& a, const Rect& b);

struct PointF {
    double x, y;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, uint32_t fill = 0);
    void resize(int width, int height, uint32_t fill = 0);

    int width() const { return w_; }
    int height() const { return h_; }
    const uint32_t* pixels() const { return px_.data(); }
    uint32_t* pixels() { return px_.data(); }
    uint32_t at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

    // The clip rectangle, always inside the canvas.
    void setClip(const Rect& r);
    void resetClip() { clip_ = {0, 0, w_, h_}; }
    const Rect& clip() const { return clip_; }

    void fill(const Rect& r, uint32_t c);
    void pixel(int x, int y, uint32_t c);
    // Mixes c into the pixel with the weight alpha (0..255).
    void blend(int x, int y, uint32_t c, int alpha);
    void hline(int x0, int x1, int y, uint32_t c);  // x0 <= x < x1
    void vline(int x, int y0, int y1, uint32_t c);  // y0 <= y < y1
    // A one-pixel outline just inside r.
    void outline(const Rect& r, uint32_t c);
    // Every other pixel of the outline, as focus rectangles are drawn.
    void dotted(const Rect& r, uint32_t c);
    // A 3-D edge `depth` pixels deep just inside r: `light` on the top and
    // left, `dark` on the bottom and right (swap them for a sunken edge).
    void bevel(const Rect& r, uint32_t light, uint32_t dark, int depth = 1);
    void line(PointF a, PointF b, double width, uint32_t c);
    void fillCircle(double cx, double cy, double r, uint32_t c);
    void fillPolygon(const std::vector<PointF>& pts, uint32_t c);
    // An image of srcW x srcH pixels 0xAARRGGBB (rows from the top), scaled
    // to dst with the nearest pixel and mixed by its alpha.
    void image(const Rect& dst, const uint32_t* argb, int srcW, int srcH);
    // Copies the part r of another canvas of the same size.
    void copyFrom(const Canvas& other, const Rect& r);

private:
    // Coverage-weighted fill of the shape inside(x, y) over box, sampling
    // each pixel 4 x 4 times.
    template <class Inside>
    void fillShape(Rect box, uint32_t c, Inside inside);

    int w_ = 0, h_ = 0;
    std::vector<uint32_t> px_;
    Rect clip_{};
};

}  // namespace zel::gfx

#endif
