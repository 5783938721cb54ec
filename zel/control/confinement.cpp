// Drive confinement (see confinement.h).
#include "control/confinement.h"

#include "control/fs.h"
#include "control/machine.h"

#include <cstdlib>

namespace zel::confinement {
namespace {

std::string_view withoutTrailingSeparators(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    return p;
}

}  // namespace

Place placeOf(std::string_view path, std::string_view root) {
    if (path.empty() || root.empty()) return Place::Outside;
    path = withoutTrailingSeparators(path);
    root = withoutTrailingSeparators(root);
    if (path == root) return Place::Root;
    // Below the root: its whole spelling, then a separator. For the root "/"
    // that is any path that begins with the separator.
    std::string_view stem = root == "/" ? std::string_view() : root;
    if (path.size() <= stem.size() || path.compare(0, stem.size(), stem) != 0 || path[stem.size()] != '/')
        return Place::Outside;
    return Place::Below;
}

std::string realPath(const std::string& path) {
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return "";
    std::string out = r;
    std::free(r);
    return out;
}

bool leadsInside(const std::string& path, const std::string& rootReal) {
    return placeOf(realPath(path), rootReal) != Place::Outside;
}

Sight sightOf(const std::string& folder, std::string_view name, bool atRoot, const std::string& rootReal,
              struct stat& st) {
    // Before the host is asked: the name is taken even where no label was
    // written, so that nobody can create one.
    if (atRoot && fs::sameName(name, LABEL_FILE)) return Sight::Hidden;
    std::string host = folder + "/" + std::string(name);
    if (::lstat(host.c_str(), &st) != 0) return Sight::Absent;
    if (!S_ISLNK(st.st_mode)) return Sight::Visible;
    if (!leadsInside(host, rootReal) || ::stat(host.c_str(), &st) != 0) return Sight::Hidden;
    return Sight::Visible;
}

}  // namespace zel::confinement
