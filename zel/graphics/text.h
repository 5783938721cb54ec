// Text on a canvas through FreeType, in the system font: the same face, size
// and advances that layout and word wrapping use (font.h), so what is drawn
// is as wide as what was measured. Characters are bytes (Latin-1).
//
// A "~" in a text drawn with mnemonics marks the next character: it is
// underlined and the "~" itself is not drawn.
#ifndef ZEL_GRAPHICS_TEXT_H
#define ZEL_GRAPHICS_TEXT_H

#include "canvas.h"

#include <string>
#include <string_view>

namespace zel::gfx {

// The text without its "~" marks; *index (when given) is the position of
// the marked character in the result, -1 when none is marked.
std::string stripMnemonic(std::string_view text, int* index = nullptr);

// Line height and ascender of the system font, in pixels.
int lineHeight();
int ascender();

// Draws one line; yTop is the top of the line box (the baseline lies an
// ascender below). Returns the width drawn. With mnemonics, "~" marks the
// underlined character; the width is that of the text without the marks.
int drawText(Canvas& c, int x, int yTop, std::string_view text, uint32_t color, bool mnemonics = false);
int mnemonicTextWidth(std::string_view text);

// Text at another pixel size of the same family (the big letters of the
// system icons); bold picks the family's bold face where there is one.
void drawTextSized(Canvas& c, int x, int yTop, std::string_view text, uint32_t color, int pixels, bool bold);
int textWidthSized(std::string_view text, int pixels, bool bold);

}  // namespace zel::gfx

#endif
