/*
 * Draws and measures single-line text with glyphs that FreeType renders ahead of drawing. render()
 * fills a GlyphSet of bitmaps from a font file; systemGlyphs() keeps the one for the system font
 * and sizedGlyphs() one for each other size and weight asked for. drawWith() then blends a set's
 * bitmaps onto the canvas, moving a pen by the advances. The sets are built on first use and kept
 * until the process ends, so references to them stay valid.
 */
#include "text.h"

#include "font_match.h"

#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace zel::gfx {
namespace {

// left and top place the bitmap relative to the pen and the baseline; alpha holds w * h coverage
// bytes, top row first, without padding.
struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, advance = 0;
    std::vector<uint8_t> alpha;
};

// All 256 glyphs of one face at one size, rendered once.
struct GlyphSet {
    std::array<Glyph, 256> glyphs{};
    int ascender = 0;
    bool ok = false;
};

// Any failure before the glyph loop leaves out.ok false, which makes drawWith() draw boxes
// instead.
void render(const std::string& file, int index, int pixels, GlyphSet& out) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return;
    FT_Face face;
    if (FT_New_Face(lib, file.c_str(), index, &face) == 0) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0) {
            // FreeType measures in 1/64 pixel; adding 32 before the shift rounds to the nearest
            // pixel, so 750 (11.7 pixels) becomes 12.
            out.ascender = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
            for (int ch = 32; ch < 256; ++ch) {
                // A character that cannot be loaded keeps its empty bitmap, and the others are
                // still rendered.
                if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
                FT_GlyphSlot g = face->glyph;
                Glyph& gl = out.glyphs[ch];
                gl.left = g->bitmap_left;
                gl.top = g->bitmap_top;
                gl.w = static_cast<int>(g->bitmap.width);
                gl.h = static_cast<int>(g->bitmap.rows);
                gl.advance = static_cast<int>((g->advance.x + 32) >> 6);
                gl.alpha.resize(static_cast<size_t>(gl.w) * gl.h);
                // FreeType's rows lie pitch bytes apart, which can be more than the width, so they
                // are copied byte by byte into packed rows.
                for (int y = 0; y < gl.h; ++y)
                    for (int x = 0; x < gl.w; ++x)
                        gl.alpha[static_cast<size_t>(y) * gl.w + x] =
                            g->bitmap.buffer[y * g->bitmap.pitch + x];
            }
            out.ok = true;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

const GlyphSet& systemGlyphs() {
    static const GlyphSet* set = [] {
        auto* s = new GlyphSet;  // lives as long as the process
        const SystemFont& f = systemFont();
        if (!f.file.empty()) render(f.file, 0, f.pixelSize, *s);
        // Advances follow the layout's, whatever the renderer rounds to.
        for (int ch = 0; ch < 256; ++ch) s->glyphs[ch].advance = f.advance[ch];
        // The baseline too: FreeType rounds its ascender up, which would
        // put every line a pixel below the box that layout gave it and cut
        // the descenders off at the box's bottom.
        s->ascender = static_cast<int>(f.metrics.lMaxAscender);
        return s;
    }();
    return *set;
}

std::string findFace(bool bold) {
    const SystemFont& f = systemFont();
    if (!bold) return f.file;
    std::string pattern = std::string(f.metrics.szFamilyname) + ":bold";
    FontMatch found;
    return matchFont(pattern, f.pixelSize, found) ? found.file : f.file;
}

// The lock covers the lookup and the rendering, so two threads never build the same set. Entries
// are never removed, so the reference outlives the lock. A set that could not be rendered is kept
// too, and its file is not tried again.
const GlyphSet& sizedGlyphs(int pixels, bool bold) {
    static std::mutex m;
    static auto* sets = new std::map<std::pair<int, bool>, std::unique_ptr<GlyphSet>>;
    std::lock_guard<std::mutex> lk(m);
    auto& slot = (*sets)[{pixels, bold}];
    if (!slot) {
        slot = std::make_unique<GlyphSet>();
        std::string file = findFace(bold);
        if (!file.empty()) render(file, 0, pixels, *slot);
    }
    return *slot;
}

int drawWith(const GlyphSet& set, Canvas& c, int x, int yTop, std::string_view text, uint32_t color) {
    int baseline = yTop + set.ascender;
    int pen = x;
    // unsigned char makes bytes from 128 up index the upper half of the table instead of going
    // negative.
    for (unsigned char ch : text) {
        const Glyph& g = set.glyphs[ch];
        if (set.ok) {
            for (int gy = 0; gy < g.h; ++gy)
                for (int gx = 0; gx < g.w; ++gx)
                    c.blend(pen + g.left + gx, baseline - g.top + gy, color,
                            g.alpha[static_cast<size_t>(gy) * g.w + gx]);
        } else if (ch > ' ') {
            // No font could be read: a box stands for each character.
            c.outline({pen, baseline - set.ascender + 2, pen + std::max(1, g.advance - 1), baseline}, color);
        }
        pen += g.advance;
    }
    return pen - x;
}

}  // namespace

// "Save ~as" gives "Save as" and index 5. With several marks the first one counts, and a "~" at
// the very end is kept as text. The last byte is therefore always copied, so an index other than
// -1 always points at a character of the result.
std::string stripMnemonic(std::string_view text, int* index) {
    std::string out;
    int at = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size()) {
            if (at < 0) at = static_cast<int>(out.size());
            continue;
        }
        out += text[i];
    }
    if (index) *index = at;
    return out;
}

int lineHeight() { return static_cast<int>(systemFont().metrics.lMaxBaselineExt); }
int ascender() { return systemGlyphs().ascender; }

int mnemonicTextWidth(std::string_view text) { return textWidth(stripMnemonic(text)); }

int drawText(Canvas& c, int x, int yTop, std::string_view text, uint32_t color, bool mnemonics) {
    const GlyphSet& set = systemGlyphs();
    if (!mnemonics) return drawWith(set, c, x, yTop, text, color);
    int at = -1;
    std::string plain = stripMnemonic(text, &at);
    int w = drawWith(set, c, x, yTop, plain, color);
    if (at >= 0) {
        // The underline starts where the text before the marked character ends, measured without
        // the marks.
        int ux = x + textWidth(std::string_view(plain).substr(0, static_cast<size_t>(at)));
        int uw = set.glyphs[static_cast<unsigned char>(plain[static_cast<size_t>(at)])].advance;
        c.hline(ux, ux + std::max(1, uw - 1), yTop + set.ascender + 1, color);
    }
    return w;
}

void drawTextSized(Canvas& c, int x, int yTop, std::string_view text, uint32_t color, int pixels, bool bold) {
    drawWith(sizedGlyphs(pixels, bold), c, x, yTop, text, color);
}

// Adds up the same advances that drawWith() moves its pen by, so the result is the distance drawn.
int textWidthSized(std::string_view text, int pixels, bool bold) {
    const GlyphSet& set = sizedGlyphs(pixels, bold);
    int w = 0;
    for (unsigned char ch : text) w += set.glyphs[ch].advance;
    return w;
}

}  // namespace zel::gfx
