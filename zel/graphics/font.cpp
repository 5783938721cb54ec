/*
 * Finds a font file by pattern, reads its measurements through FreeType and keeps them as plain
 * numbers, so that no FreeType object outlives the load. systemFont does this once per process and
 * falls back to fixed figures; textWidth adds up its advances, and wrapText breaks lines by
 * textWidth.
 */
#include "font.h"

#include "font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zel::gfx {
namespace {

constexpr int DEFAULT_PIXELS = 10;

// The figures agree with each other: ascent 9 and descent 3 make the 12-pixel line, and 10 pixels
// at 96 dpi are 7.5 points, stored as 75 tenths. The empty file name marks that no font was read.
void fallback(SystemFont& f) {
    FONTMETRICS& m = f.metrics;
    std::memset(&m, 0, sizeof m);
    std::snprintf(m.szFamilyname, FACESIZE, "%s", "System");
    std::snprintf(m.szFacename, FACESIZE, "%s", "System");
    m.lEmHeight = 10;
    m.lMaxAscender = 9;
    m.lMaxDescender = 3;
    m.lMaxBaselineExt = 12;
    m.lXHeight = 5;
    m.lAveCharWidth = 5;
    m.lMaxCharInc = 5;
    m.lEmInc = 5;
    m.sXDeviceRes = m.sYDeviceRes = 96;
    m.sFirstChar = 32;
    m.sLastChar = 255;
    m.sNominalPointSize = 75;
    m.fsType = FM_TYPE_FIXED;
    f.advance.fill(5);
    f.file.clear();
    f.pixelSize = 10;
}

// Scales font design units to whole pixels, rounding to nearest: 1536 units of 2048 at 10 pixels
// are 7.5, giving 8.
LONG px(FT_Long units, FT_UShort upem, int pixels) {
    return static_cast<LONG>(std::lround(static_cast<double>(units) * pixels / upem));
}

}  // namespace

// out is written only on success, by the last step. Every earlier exit must release what is open
// by then, the face before the library.
bool loadFont(const std::string& pattern, SystemFont& out) {
    FontMatch found;
    if (!matchFont(pattern, DEFAULT_PIXELS, found)) return false;
    const std::string& path = found.file;
    const int index = found.index;
    const double pixels = found.pixels;

    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), index, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    int size = static_cast<int>(std::lround(pixels));
    if (size < 6) size = 6;
    // Fonts made only of bitmaps are refused, because the metrics below are scaled from design
    // units.
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, size)) {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return false;
    }
    SystemFont f;
    f.file = path;
    f.pixelSize = size;
    FONTMETRICS& m = f.metrics;
    std::memset(&m, 0, sizeof m);
    std::snprintf(m.szFamilyname, FACESIZE, "%s", face->family_name ? face->family_name : "");
    // The style joins the face name unless it is the plain one: "DejaVu Sans Bold", but just
    // "DejaVu Sans" for Book.
    std::snprintf(m.szFacename, FACESIZE, "%s%s%s", face->family_name ? face->family_name : "",
                  face->style_name && std::strcmp(face->style_name, "Book") &&
                          std::strcmp(face->style_name, "Regular")
                      ? " "
                      : "",
                  face->style_name && std::strcmp(face->style_name, "Book") &&
                          std::strcmp(face->style_name, "Regular")
                      ? face->style_name
                      : "");
    FT_UShort upem = face->units_per_EM ? face->units_per_EM : 2048;
    m.lEmHeight = size;
    m.lMaxAscender = px(face->ascender, upem, size);
    // FreeType gives depths below the baseline as negative numbers; the metrics hold them as
    // positive ones.
    m.lMaxDescender = px(-face->descender, upem, size);
    m.lMaxBaselineExt = m.lMaxAscender + m.lMaxDescender;
    m.lInternalLeading = m.lMaxBaselineExt - m.lEmHeight;
    m.lExternalLeading = std::max<LONG>(0, px(face->height, upem, size) - m.lMaxBaselineExt);
    m.lUnderscorePosition = px(-face->underline_position, upem, size);
    m.lUnderscoreSize = std::max<LONG>(1, px(face->underline_thickness, upem, size));
    m.sXDeviceRes = m.sYDeviceRes = 96;
    // Tenths of a point at 96 dpi: 12 pixels give 90.
    m.sNominalPointSize = static_cast<SHORT>(std::lround(size * 72.0 * 10 / 96));
    m.sMinimumPointSize = m.sMaximumPointSize = m.sNominalPointSize;
    m.sFirstChar = 32;
    m.sLastChar = 255;
    m.sDefaultChar = '?';
    m.sBreakChar = ' ';
    m.fsDefn = FM_DEFN_OUTLINE;
    m.fsType = FT_IS_FIXED_WIDTH(face) ? FM_TYPE_FIXED : 0;
    m.usWeightClass = 5;
    m.usWidthClass = 5;

    LONG maxInc = 0;
    for (int c = 0; c < 256; ++c) {
        int adv = 0;
        // Control codes keep width 0. FreeType's advance is in 64ths of a pixel, so adding 32
        // before the shift rounds it: 371 becomes 403 >> 6 = 6.
        if (c >= 32 && FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) == 0)
            adv = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        f.advance[c] = adv;
        maxInc = std::max<LONG>(maxInc, adv);
    }
    m.lMaxCharInc = maxInc;
    m.lEmInc = maxInc;
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0) {
        m.lXHeight = static_cast<LONG>((face->glyph->metrics.horiBearingY + 32) >> 6);
        m.lLowerCaseAscent = m.lMaxAscender;
        m.lLowerCaseDescent = m.lMaxDescender;
    }
    // The average width: the font's own figure where it has one, otherwise
    // the mean advance of the lower-case letters and the blank.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0) {
        m.lAveCharWidth = px(os2->xAvgCharWidth, upem, size);
        m.usWeightClass = static_cast<USHORT>(os2->usWeightClass / 100);
        m.usWidthClass = os2->usWidthClass;
        m.lStrikeoutSize = px(os2->yStrikeoutSize, upem, size);
        m.lStrikeoutPosition = px(os2->yStrikeoutPosition, upem, size);
    } else {
        // The mean of 27 widths, with 13 added to round: a sum of 150 gives 163 / 27 = 6.
        int sum = f.advance[' '];
        for (int c = 'a'; c <= 'z'; ++c) sum += f.advance[c];
        m.lAveCharWidth = (sum + 13) / 27;
    }
    if (m.lAveCharWidth < 1) m.lAveCharWidth = 1;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    out = f;
    return true;
}

// The static initializer runs once, even with several threads, so ZEL_FONT counts only as it
// stands at the first call. An empty value is treated as unset.
const SystemFont& systemFont() {
    static const SystemFont* font = [] {
        auto* f = new SystemFont;  // lives as long as the process
        const char* env = std::getenv("ZEL_FONT");
        std::string pattern = env && *env ? env : "DejaVu Sans";
        if (!loadFont(pattern, *f)) {
            std::fprintf(stderr, "zel: no font found for \"%s\"; using plain 5 x 12 metrics\n",
                         pattern.c_str());
            fallback(*f);
        }
        return f;
    }();
    return *font;
}

int textWidth(std::string_view text) {
    const SystemFont& f = systemFont();
    int w = 0;
    // The byte must be unsigned: 0xE4 has to index 228, not a negative place.
    for (unsigned char c : text) w += f.advance[c];
    return w;
}

std::vector<std::string> wrapText(std::string_view text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Using <= lets empty text, or text ending in a line feed, still yield a last empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        // Lay out one paragraph word by word.
        std::string line;
        size_t i = 0;
        bool any = false;
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
            std::string trial = line.empty() ? std::string(word) : line + " " + std::string(word);
            // At 5 pixels a character and width 40, "one two" (35) stays together and "six"
            // (making 55) starts a new line. The test for an empty line keeps an overlong word
            // from pushing out a blank line before it.
            if (!line.empty() && textWidth(trial) > width) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = trial;
            }
            any = true;
            if (sp == std::string_view::npos) break;
            i = sp + 1;
        }
        if (any || para.empty()) lines.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace zel::gfx
