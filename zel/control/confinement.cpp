// Drive confinement (see confinement.h).
#include "control/confinement.h"

#include "control/fs.h"
#include "control/machine.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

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

namespace {

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the folder `target` (its status) is `folder` or one of the
// folders above it as the path `folder` reaches them, up to the drive's root:
// each step up the spelling is asked of the host, so a folder reached
// through a link counts as what it is.
bool enclosesFolder(const struct stat& target, const std::string& folder, const std::string& rootReal) {
    struct stat root;
    if (::stat(rootReal.c_str(), &root) != 0) return true;  // the drive is gone: nothing is followed
    if (sameEntry(target, root)) return true;
    std::string at = folder;
    while (!at.empty()) {
        struct stat st;
        if (::stat(at.c_str(), &st) != 0) return true;
        if (sameEntry(st, target)) return true;
        if (sameEntry(st, root)) return false;
        size_t cut = at.rfind('/');
        if (cut == std::string::npos || cut == 0) break;
        at.resize(cut);
    }
    return false;
}

// The link `host`, an entry of `folder` (already lstat'ed): visible when it
// leads inside and not back to a folder that encloses it.
Sight followLink(const std::string& folder, const std::string& host, const std::string& rootReal,
                 struct stat& st) {
    if (!leadsInside(host, rootReal) || ::stat(host.c_str(), &st) != 0) return Sight::Hidden;
    if (S_ISDIR(st.st_mode) && enclosesFolder(st, folder, rootReal)) return Sight::Hidden;
    return Sight::Visible;
}

struct KnownRoot {
    std::string real;
    dev_t dev = 0;
    ino_t ino = 0;
};

constexpr size_t MAX_KNOWN_ROOTS = 64;

std::mutex knownLock;
std::unordered_map<std::string, KnownRoot> known;

}  // namespace

std::string rootRealPath(const std::string& root) {
    {
        std::lock_guard<std::mutex> g(knownLock);
        auto it = known.find(root);
        if (it != known.end()) {
            const KnownRoot& k = it->second;
            if (k.real == root) return k.real;
            struct stat rs, ks;
            if (::stat(root.c_str(), &rs) == 0 && ::stat(k.real.c_str(), &ks) == 0 && sameEntry(rs, ks) &&
                rs.st_dev == k.dev && rs.st_ino == k.ino)
                return k.real;
        }
    }
    KnownRoot k;
    k.real = realPath(root);
    struct stat st;
    if (k.real.empty() || ::stat(k.real.c_str(), &st) != 0) return "";
    k.dev = st.st_dev;
    k.ino = st.st_ino;
    std::lock_guard<std::mutex> g(knownLock);
    if (known.size() >= MAX_KNOWN_ROOTS) known.clear();
    known.insert_or_assign(root, k);
    return k.real;
}

Sight sightOf(const std::string& folder, std::string_view name, bool atRoot, const std::string& rootReal,
              struct stat& st) {
    // Before the host is asked: the name is taken even where no label was
    // written, so that nobody can create one.
    if (atRoot && fs::sameName(name, LABEL_FILE)) return Sight::Hidden;
    std::string host = folder + "/" + std::string(name);
    if (::lstat(host.c_str(), &st) != 0) return Sight::Absent;
    if (!S_ISLNK(st.st_mode)) return Sight::Visible;
    return followLink(folder, host, rootReal, st);
}

Sight sightOf(const std::string& folder, std::string_view name, bool atRoot, RootReal& rootReal, struct stat& st,
              bool* link) {
    if (link) *link = false;
    if (atRoot && fs::sameName(name, LABEL_FILE)) return Sight::Hidden;
    std::string host = folder + "/" + std::string(name);
    if (::lstat(host.c_str(), &st) != 0) return Sight::Absent;
    if (!S_ISLNK(st.st_mode)) return Sight::Visible;
    if (link) *link = true;
    return followLink(folder, host, rootReal.get(), st);
}

Sight sightAt(int dirFd, const std::string& folder, std::string_view name, bool atRoot, RootReal& rootReal,
              struct stat& st) {
    if (atRoot && fs::sameName(name, LABEL_FILE)) return Sight::Hidden;
    std::string entry(name);
    if (::fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Sight::Absent;
    if (!S_ISLNK(st.st_mode)) return Sight::Visible;
    return followLink(folder, folder + "/" + entry, rootReal.get(), st);
}

}  // namespace zel::confinement
