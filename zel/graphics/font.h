// The system font: the face that the host's font configuration finds for
// the family in ZEL_FONT (default "DejaVu Sans", at 10 pixels to the em
// unless the pattern names a pixelsize), read through FreeType. Its metrics
// give the window system its line height and its dialog units; its advances
// give text widths for layout and word wrapping.
#ifndef ZEL_GRAPHICS_FONT_H
#define ZEL_GRAPHICS_FONT_H

#include <zel/gpi.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zel::gfx {

struct SystemFont {
    FONTMETRICS metrics{};
    std::array<int, 256> advance{};  // pixels, for each byte (Latin-1)
    std::string file;                // the font file, "" when no font was found
    int pixelSize = 10;
};

// Loaded on first use. When no font can be read the metrics are those of a
// plain 5 x 12 cell, so that layout still works.
const SystemFont& systemFont();

// Loads a font for a fontconfig pattern such as "DejaVu Sans:pixelsize=12";
// false when none is found or it cannot be read.
bool loadFont(const std::string& pattern, SystemFont& out);

int textWidth(std::string_view text);
// Splits text into lines no wider than width: at line feeds (a carriage
// return before one is dropped) and between words; a word wider than the
// line stands on a line of its own.
std::vector<std::string> wrapText(std::string_view text, int width);

}  // namespace zel::gfx

#endif
