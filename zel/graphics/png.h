// PNG files of a canvas (8-bit RGB, through libpng).
#ifndef ZEL_GRAPHICS_PNG_H
#define ZEL_GRAPHICS_PNG_H

#include "canvas.h"

#include <string>

namespace zel::gfx {

// Writes the canvas to path (through a temporary file renamed over it, so a
// reader never sees half a picture). False with a message in error when the
// file cannot be written.
bool writePng(const Canvas& c, const std::string& path, std::string& error);

// Reads an 8-bit RGB or RGBA PNG file back (for tests and tools).
bool readPng(const std::string& path, Canvas& out, std::string& error);

}  // namespace zel::gfx

#endif
