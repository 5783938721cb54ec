// Drive confinement: the one rule for what of the host a ZEL program may
// reach through a drive.
//
// A drive is a host folder, its root, and nothing outside it is reachable:
//
//   - ".." is taken by name (paths::resolve) and stops at the root: "D:\.."
//     and "D:\DIR\..\..\.." are "D:\". No ZEL spelling climbs out.
//   - A host symbolic link is followed only when where it finally leads,
//     every link on the way followed, is the root itself or lies below it.
//     A link that leads anywhere else is absent to ZEL programs: to another
//     drive, to the machine folder or any other ancestor of the root, to a
//     folder whose name only begins with the root's ("/m/drives/DX" beside
//     the root "/m/drives/D") or differs from it in letter case only
//     ("/m/drives/d"). So is a link that leads nowhere (dangling, or a loop
//     of links), and one that leads back to the folder it is in or to any
//     folder above it, the root included: followed, it would make the
//     drive's tree endless, and every walk of it (a search after a search,
//     a tree copy) would go round until the path grows too long. "Above
//     it" is along the path that reaches the link, each folder on it being
//     what the host has there: a link reached through another link is a
//     loop when it leads back to any folder that path has passed through.
//     So one link may be visible by one path and absent by another ("D:\A"
//     holding a link to "D:\B" and "D:\B" one to "D:\A": "D:\A\toB" is
//     followed, "D:\A\toB\toA" is absent). A link down into the tree, or
//     across it to a folder that does not enclose it, is followed.
//   - The label file (LABEL_FILE) at the root is absent in every spelling,
//     whether or not the drive has one. "At the root" is the root reached
//     by name (no link inside the drive leads to the root: it encloses
//     every folder there).
//
// Absent means absent to every call alike: paths::resolve does not find it
// (and reports it as `reserved`, since the name is taken on the host),
// searches do not list it, a tree copy leaves it out. The space accounting
// of capacity drives (drives.cpp) uses placeOf itself: a change counts on a
// drive when its host path lies below the root as written.
//
// Host paths are compared as the host names them: byte for byte, a whole
// component at a time. Letter case counts here although ZEL names ignore
// it, because the host tells folders apart by it.
#ifndef ZEL_CONTROL_CONFINEMENT_H
#define ZEL_CONTROL_CONFINEMENT_H

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <utility>

namespace zel::confinement {

// Where the host path `path` lies against the folder `root`, compared as
// written: no link is followed and "." or ".." are not resolved (callers
// pass real paths, or paths built from the root's own spelling). Trailing
// separators do not count ("/m/D/" is the folder "/m/D"); the root "/"
// holds every absolute path; an empty root, or an empty path, is Outside.
enum class Place {
    Outside,
    Root,   // the root folder itself
    Below,  // something inside it
};
Place placeOf(std::string_view path, std::string_view root);

// The host's real path of `path`: every link followed, "." and ".."
// resolved, no trailing separator. "" when it cannot be followed (nothing
// there, a dangling link or a loop on the way, a folder that cannot be read).
std::string realPath(const std::string& path);

// True when `path`, followed to its end, is the root or lies below it.
// rootReal is realPath of the drive's root ("" holds nothing).
bool leadsInside(const std::string& path, const std::string& rootReal);

// The real path of a drive's root as this process last found it: realPath
// once per root, kept while it still names the root. A root that is its own
// real path (no link, "." or ".." in it: the machine's folders as `zel new`
// makes them) is taken as it is, without asking the host again; any other
// root is kept while its real path and the root itself are the same folder
// on the host (device and inode), and found afresh otherwise. The host can
// make a kept path wrong only by putting a link into the root's own path
// while a program runs; every link below the root is then absent (none can
// lead below a path that holds a link), which is stricter, never looser.
// "" when the root cannot be followed. Safe from any thread.
std::string rootRealPath(const std::string& root);

// rootRealPath of one root, asked only when a lookup first meets a link (a
// walk that meets none never needs it).
class RootReal {
public:
    explicit RootReal(std::string root) : root_(std::move(root)) {}
    const std::string& get() {
        if (!known_) {
            real_ = rootRealPath(root_);
            known_ = true;
        }
        return real_;
    }

private:
    std::string root_, real_;
    bool known_ = false;
};

// What a ZEL program sees of one host entry.
enum class Sight {
    Absent,  // nothing of that name on the host
    Hidden,  // taken on the host but absent to ZEL programs: the label
             // file at the root, a link that leads off the drive or nowhere
    Visible,
};
// The entry `name` of the host folder `folder` (spelled as the host has it)
// on a drive whose root's real path is rootReal; atRoot: folder is the
// drive's root. For a visible entry, st receives the status of what it is,
// a link followed.
Sight sightOf(const std::string& folder, std::string_view name, bool atRoot, const std::string& rootReal,
              struct stat& st);
// The same with the root's real path found only if a link needs it; *link
// (when given) is set when the entry is a link.
Sight sightOf(const std::string& folder, std::string_view name, bool atRoot, RootReal& rootReal, struct stat& st,
              bool* link = nullptr);
// The same for an entry of a folder open as dirFd (a search's folder): the
// entry's status is asked relative to it, which spares the host the walk of
// the folder's path for each entry. For an Absent entry errno holds the
// host's reason (ENOENT: nothing of that name; EACCES: the folder may be
// listed but not searched).
Sight sightAt(int dirFd, const std::string& folder, std::string_view name, bool atRoot, RootReal& rootReal,
              struct stat& st);

}  // namespace zel::confinement

#endif
