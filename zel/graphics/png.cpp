/*
 * Converts between a Canvas of 0xRRGGBB pixels and PNG files through libpng. Writing feeds rows to
 * the low-level interface and renames the finished temporary file over the target; reading uses
 * the simplified png_image interface, which decodes the whole picture at once. Both return false
 * with a message in error on failure.
 */
#include "png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace zel::gfx {

bool writePng(const Canvas& c, const std::string& path, std::string& error) {
    if (c.width() <= 0 || c.height() <= 0) {
        error = "the screen is empty";
        return false;
    }
    // The temporary file lies in the target's folder, so the rename stays within one file system;
    // the process id keeps two writing processes apart.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp, so that a libpng error, which jumps back there, skips no destructor.
    std::vector<png_byte> row(static_cast<size_t>(c.width()) * 3);
    volatile bool ok = png && info;
    if (!ok) {
    } else if (setjmp(png_jmpbuf(png))) {
        ok = false;
    } else {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(c.width()), static_cast<png_uint_32>(c.height()), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < c.height(); ++y) {
            for (int x = 0; x < c.width(); ++x) {
                uint32_t p = c.at(x, y);
                // 0x336699 is stored as the bytes 33, 66, 99; each cast keeps the low eight bits.
                row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes what stdio still buffers, so a full disk may show only here, before the
    // rename.
    if (std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    if (!ok) {
        std::remove(tmp.c_str());
        error = "cannot write " + path + " as a PNG file";
    }
    return ok;
}

bool readPng(const std::string& path, Canvas& out, std::string& error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = "cannot read " + path + ": " + img.message;
        return false;
    }
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> buf(static_cast<size_t>(img.width) * img.height);
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        error = "cannot read " + path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    out.resize(static_cast<int>(img.width), static_cast<int>(img.height));
    // The mask drops the alpha byte, leaving 0xRRGGBB.
    for (size_t i = 0; i < buf.size(); ++i) out.pixels()[i] = buf[i] & 0xFFFFFF;
    return true;
}

}  // namespace zel::gfx
