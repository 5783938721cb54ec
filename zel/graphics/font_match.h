// Which font file the host's font configuration gives for a pattern such as
// "DejaVu Sans:pixelsize=12", remembered between program starts.
//
// Starting the font configuration reads some forty configuration files and
// its caches, which is most of a windowed program's start. Its answer only
// changes when the configuration or the installed fonts change, so the
// answer is kept in a small file, with a stamp (inode, size, modification
// time) of everything that could change it:
//
//   - the configuration: /etc/fonts/fonts.conf, /etc/fonts/conf.d, the
//     user's fontconfig folder and file, FONTCONFIG_FILE and FONTCONFIG_PATH;
//   - the installed fonts: the system's and the user's font folders and the
//     system's font cache folder (installing or removing a font rebuilds the
//     cache, which replaces its files there);
//   - the font file itself.
//
// An entry is used only when every stamp is as it was when the answer was
// found; otherwise the configuration is asked again and the entry replaced.
// The file is
//
//   $ZEL_FONT_CACHE, or $XDG_CACHE_HOME/zel/font-match, or
//   $HOME/.cache/zel/font-match
//
// one entry a line, "PATTERN<tab>FILE<tab>INDEX<tab>PIXELS<tab>STAMPS", and
// is replaced by rename, so a reader never sees half of it. Without any of
// those folders (or when the file cannot be written) nothing is remembered
// and every start asks the configuration, as it would without the cache.
#ifndef ZEL_GRAPHICS_FONT_MATCH_H
#define ZEL_GRAPHICS_FONT_MATCH_H

#include <string>

namespace zel::gfx {

struct FontMatch {
    std::string file;      // the font file
    int index = 0;         // the face in it
    double pixels = 10;    // the pattern's pixel size, or the default
};

// The match for pattern: remembered, or asked of the host's configuration
// (and then remembered). False when the configuration finds no file.
bool matchFont(const std::string& pattern, double defaultPixels, FontMatch& out);

// The cache file in use ("" when there is none).
std::string fontCacheFile();

}  // namespace zel::gfx

#endif
