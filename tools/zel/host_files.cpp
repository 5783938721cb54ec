/*
 * Moves whole files between host and memory as raw bytes, and walks a folder tree, handing its
 * visible entries that are not folders to a callback. Nothing is kept between calls, and failures
 * come back as values: nullopt, or false with a message. The walk also returns false, with error
 * left alone, when the callback stops it.
 */
#include "host_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sfs = std::filesystem;

namespace zeltool {

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

bool writeFile(const std::string& path, const std::string& data, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    // One test after close, which flushes, is enough: a failed open, write or flush leaves the
    // stream in a failed state.
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool walkFiles(const sfs::path& root, const std::function<bool(const FoundFile&)>& visit, std::string& error) {
    std::error_code ec;
    for (auto it = sfs::recursive_directory_iterator(root, ec); it != sfs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            // Without this the walk would skip the folder's name but still visit what lies in it.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) continue;
        FoundFile f;
        f.host = it->path();
        f.regular = it->is_regular_file(ec);
        f.relative = it->path().lexically_relative(root).string();
        std::replace(f.relative.begin(), f.relative.end(), '/', '\\');
        if (!visit(f)) return false;
    }
    if (ec) {
        error = root.string() + ": cannot be listed: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace zeltool
