// Where the font-match cache lives (font_match.h): $ZEL_FONT_CACHE, or
// $XDG_CACHE_HOME/zel/font-match, or $HOME/.cache/zel/font-match; "" when
// none of them is set.
//
// Header-only so that `zel run` can name the file for every program of the
// run (it sets ZEL_FONT_CACHE when the caller has not) without loading the
// graphics library: a program started with an environment block of its
// own, as the desktop starts the programs of its objects, keeps only the
// ZEL_ variables, and without HOME it would find no cache and ask the font
// configuration at every start.
#ifndef ZEL_GRAPHICS_FONT_CACHE_PATH_H
#define ZEL_GRAPHICS_FONT_CACHE_PATH_H

#include <cstdlib>
#include <string>

namespace zel::gfx {

inline std::string fontCacheFileFromEnvironment() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    std::string file = env("ZEL_FONT_CACHE");
    if (!file.empty()) return file;
    std::string cache = env("XDG_CACHE_HOME");
    if (cache.empty() && !env("HOME").empty()) cache = env("HOME") + "/.cache";
    return cache.empty() ? "" : cache + "/zel/font-match";
}

}  // namespace zel::gfx

#endif
