/*
 * Packs canvas pixels and window lists into packets and unpacks them again. pixelPackets() pairs
 * with applyPixels(), framePacket() with readFrame(); the readers check the sizes a packet claims
 * against the bytes received before they use its tail.
 */
#include "screen_link.h"

#include <algorithm>

namespace zel::display::link {

void pixelPackets(const gfx::Canvas& c, const gfx::Rect& area, std::vector<std::string>& out) {
    gfx::Rect r = gfx::intersect(area, {0, 0, c.width(), c.height()});
    if (r.empty()) return;
    size_t row = static_cast<size_t>(r.width()) * sizeof(uint32_t);
    // Rows that fit in one packet: a 640 pixel row takes 2560 bytes, and 61416 / 2560 gives 23, so
    // 480 rows make 21 packets. At least 1, so that the loop advances.
    int band = static_cast<int>(std::max<size_t>(1, (PACKET_LIMIT - sizeof(PixelsHead)) / row));
    for (int y = r.y0; y < r.y1; y += band) {
        PixelsHead h{{Kind::Pixels, 0}, r.x0, y, r.x1, std::min(r.y1, y + band)};
        std::string p = packet(h);
        p.reserve(p.size() + row * static_cast<size_t>(h.y1 - h.y0));
        for (int k = h.y0; k < h.y1; ++k)
            p.append(reinterpret_cast<const char*>(c.pixels() + static_cast<size_t>(k) * c.width() + r.x0), row);
        out.push_back(std::move(p));
    }
}

bool applyPixels(const char* data, size_t size, gfx::Canvas& c, gfx::Rect& where) {
    PixelsHead h;
    if (!read(data, size, h) || h.x1 < h.x0 || h.y1 < h.y0) return false;
    size_t w = static_cast<size_t>(h.x1) - static_cast<size_t>(h.x0);
    size_t rows = static_cast<size_t>(h.y1) - static_cast<size_t>(h.y0);
    // The limits keep the product at 2^34 or less, so it cannot wrap in 64 bits. A 10 by 2 part
    // must bring exactly 80 bytes.
    if (w > 65536 || rows > 65536 || size - sizeof h != w * rows * sizeof(uint32_t)) return false;
    const char* px = data + sizeof h;
    where = gfx::intersect({h.x0, h.y0, h.x1, h.y1}, {0, 0, c.width(), c.height()});
    // Clipping may cut the left or top, so the source skips as much: with h.x0 at -3, each row
    // starts 3 pixels in.
    for (int y = where.y0; y < where.y1; ++y)
        std::memcpy(c.pixels() + static_cast<size_t>(y) * c.width() + where.x0,
                    px + ((static_cast<size_t>(y - h.y0) * w) + static_cast<size_t>(where.x0 - h.x0)) * 4,
                    static_cast<size_t>(where.width()) * 4);
    return true;
}

std::string framePacket(const std::vector<Window>& windows) {
    size_t n = std::min(windows.size(), WINDOW_LIMIT);
    // the topmost windows matter most: a frame that has too many drops the bottom ones
    FrameHead h{{Kind::Frame, 0}, static_cast<uint32_t>(n)};
    std::string p = packet(h);
    for (size_t i = windows.size() - n; i < windows.size(); ++i) {
        const Window& w = windows[i];
        // Cut by bytes, so that titleLength stays within what readFrame() accepts.
        std::string title = w.title.substr(0, TITLE_LIMIT);
        WindowRecord r{w.rect.x0, w.rect.y0, w.rect.x1,          w.rect.y1,
                       w.top,     w.id,      w.active ? 1u : 0u, static_cast<uint32_t>(title.size())};
        p += packet(r);
        p += title;
    }
    return p;
}

bool readFrame(const char* data, size_t size, std::vector<Window>& out) {
    FrameHead h;
    if (!read(data, size, h) || h.count > WINDOW_LIMIT) return false;
    out.clear();
    size_t at = sizeof h;
    for (uint32_t i = 0; i < h.count; ++i) {
        WindowRecord r;
        // at never passes size, so size - at cannot wrap. On false, out may already hold some
        // windows and must not be used.
        if (!read(data + at, size - at, r) || r.titleLength > TITLE_LIMIT) return false;
        at += sizeof r;
        if (size - at < r.titleLength) return false;
        Window w;
        w.rect = {r.x0, r.y0, r.x1, r.y1};
        w.top = r.top;
        w.id = r.id;
        w.active = r.active != 0;
        w.title.assign(data + at, r.titleLength);
        at += r.titleLength;
        out.push_back(std::move(w));
    }
    // Bytes left over mean the count and the content disagree, and the frame is refused.
    return at == size;
}

}  // namespace zel::display::link
