#include "font_match.h"

#include "font_cache_path.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zel::gfx {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string stampOf(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_ino) + "." + std::to_string(st.st_size) + "." +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Everything whose change could change the configuration's answer.
std::string configurationStamps() {
    std::string home = env("HOME");
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    std::string data = env("XDG_DATA_HOME");
    if (data.empty() && !home.empty()) data = home + "/.local/share";
    const std::vector<std::string> paths = {
        "/etc/fonts/fonts.conf",
        "/etc/fonts/conf.d",
        config.empty() ? "" : config + "/fontconfig",
        config.empty() ? "" : config + "/fontconfig/fonts.conf",
        home.empty() ? "" : home + "/.fonts.conf",
        env("FONTCONFIG_FILE"),
        "/usr/share/fonts",
        "/usr/local/share/fonts",
        data.empty() ? "" : data + "/fonts",
        home.empty() ? "" : home + "/.fonts",
        "/var/cache/fontconfig",
    };
    std::string out = "env=" + env("FONTCONFIG_FILE") + ";" + env("FONTCONFIG_PATH") + ";" + env("FONTCONFIG_SYSROOT");
    for (const std::string& p : paths) out += " " + stampOf(p);
    return out;
}

std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

bool askConfiguration(const std::string& pattern, double defaultPixels, FontMatch& out) {
    if (!FcInit()) return false;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return false;
    double pixels = defaultPixels;
    FcPatternGetDouble(pat, FC_PIXEL_SIZE, 0, &pixels);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    std::string path;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (path.empty()) return false;
    out = FontMatch{path, index, pixels};
    return true;
}

}  // namespace

std::string fontCacheFile() { return fontCacheFileFromEnvironment(); }

bool matchFont(const std::string& pattern, double defaultPixels, FontMatch& out) {
    const std::string cacheFile = fontCacheFile();
    // A pattern with a tab or a line end cannot be an entry's key.
    const bool cacheable = !cacheFile.empty() && pattern.find_first_of("\t\r\n") == std::string::npos;
    const std::string stamps = cacheable ? configurationStamps() : "";

    std::vector<std::string> kept;
    if (cacheable) {
        std::ifstream in(cacheFile);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f = split(line, '\t');
            if (f.size() != 6) continue;  // not an entry: dropped at the next write
            if (f[0] != pattern) {
                kept.push_back(line);
                continue;
            }
            if (f[4] == stamps && f[5] == stampOf(f[1])) {
                char* end = nullptr;
                long index = std::strtol(f[2].c_str(), &end, 10);
                double pixels = std::strtod(f[3].c_str(), nullptr);
                if (*end == '\0' && pixels > 0) {
                    out = FontMatch{f[1], static_cast<int>(index), pixels};
                    return true;
                }
            }
        }
    }

    if (!askConfiguration(pattern, defaultPixels, out)) return false;
    if (!cacheable) return true;

    std::ostringstream text;
    for (const std::string& line : kept) text << line << '\n';
    char pixels[32];
    std::snprintf(pixels, sizeof pixels, "%.17g", out.pixels);
    text << pattern << '\t' << out.file << '\t' << out.index << '\t' << pixels << '\t' << stamps << '\t'
         << stampOf(out.file) << '\n';
    size_t cut = cacheFile.find_last_of('/');
    if (cut != std::string::npos && cut > 0) {
        // Its folder, and the one above it ($HOME/.cache), where missing.
        std::string folder = cacheFile.substr(0, cut);
        size_t up = folder.find_last_of('/');
        if (up != std::string::npos && up > 0) ::mkdir(folder.substr(0, up).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    // One temporary file per writer (threads of a process too).
    static std::atomic<unsigned> writes{0};
    std::string temp = cacheFile + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(writes++);
    {
        std::ofstream f(temp, std::ios::trunc);
        f << text.str();
        if (!f.good()) {
            ::unlink(temp.c_str());
            return true;
        }
    }
    if (std::rename(temp.c_str(), cacheFile.c_str()) != 0) ::unlink(temp.c_str());
    return true;
}

}  // namespace zel::gfx

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's default suppressions for every program that links the
// graphics library (every program with windows does): host libraries that
// lose a few bytes once per process, outside our reach: the font
// configuration library while it parses its configuration files, and the
// message bus library that the host window system's library starts.
// Nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
#endif
