// The system colours: what each SYSCLR_* index of the window system stands
// for on the screen, and the further colours of the system's look (bevels,
// inactive title bars, selections, greyed text, the desktop) under indexes
// of their own below them. Values are 0xRRGGBB.
#ifndef ZEL_GRAPHICS_COLORS_H
#define ZEL_GRAPHICS_COLORS_H

#include <zel/gpi.h>
#include <zel/paint.h>

#include <cstdint>

namespace zel::gfx {

// A colour index of the window system (SYSCLR_*, or one of the extra
// indexes in gpi.h), or a plain 0xRRGGBB value when it is not negative.
uint32_t sysColor(LONG index);

}  // namespace zel::gfx

#endif
