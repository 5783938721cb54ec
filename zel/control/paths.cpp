// ZEL paths onto host paths: drive, case-insensitive lookup; what a lookup may
// see of the host is the confinement rule (confinement.h).
#include "control/paths.h"

#include "control/confinement.h"
#include "control/current_dir.h"
#include "control/drives.h"
#include "control/fs.h"
#include "control/machine.h"
#include "control/machine_snapshot.h"

#include <zel/dos.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zel::paths {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool validNameChar(unsigned char c) {
    if (c < 0x20) return false;
    switch (c) {
        case '<': case '>': case '|': case '"': case ':': case '*': case '?': return false;
        default: return true;
    }
}

FolderStamp stampFrom(const struct stat& st) {
    FolderStamp s;
    s.valid = true;
    s.ino = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

FolderStamp stampOf(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return FolderStamp{};
    return stampFrom(st);
}

long long nowNs() {
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

constexpr long long RACY_NS = 2000000000LL;  // coarser than any host clock tick of a folder time
constexpr size_t MAX_CACHED_FOLDERS = 256;

// A folder's names by their folded spelling; each folded key lists the
// host spellings in byte order.
struct Listing {
    FolderStamp stamp;
    bool trusted = false;
    std::unordered_map<std::string, std::vector<std::string>> names;
};

std::mutex cacheLock;
std::unordered_map<std::string, Listing> cache;

std::string folded(std::string_view n) {
    std::string f(n);
    for (char& c : f) c = fs::fold(c);
    return f;
}

// The listing this process keeps of `folder`, when it is trusted at the
// stamp `now` (the folder's status, just taken); null otherwise. cacheLock
// held.
Listing* currentListing(const std::string& folder, const FolderStamp& now) {
    auto it = cache.find(folder);
    if (it == cache.end() || !it->second.trusted || !(it->second.stamp == now)) return nullptr;
    return &it->second;
}

// The host spellings a listing holds of `name`, in byte order; null when it
// holds none.
const std::vector<std::string>* spellingsOf(const Listing& l, const std::string& name) {
    auto hit = l.names.find(folded(name));
    return hit == l.names.end() || hit->second.empty() ? nullptr : &hit->second;
}

// The host spelling of `name` in `folder` that differs at most in letter
// case (the smallest in byte order when several do); false when none does.
// now: the folder's stamp, just taken. The folder is read unless a current
// listing of it is kept.
bool findFolded(const std::string& folder, const FolderStamp& now, const std::string& name,
                std::string& hostName) {
    if (!now.valid) return false;
    std::lock_guard<std::mutex> g(cacheLock);
    Listing* kept = currentListing(folder, now);
    if (!kept) {
        Listing l;
        l.stamp = now;
        DIR* dp = ::opendir(folder.c_str());
        if (!dp) return false;
        while (dirent* e = ::readdir(dp)) {
            std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            l.names[folded(n)].emplace_back(n);
        }
        ::closedir(dp);
        for (auto& [k, v] : l.names) std::sort(v.begin(), v.end());
        l.trusted = nowNs() - now.mtimeNs > RACY_NS;
        if (cache.size() >= MAX_CACHED_FOLDERS) cache.clear();
        kept = &cache.insert_or_assign(folder, std::move(l)).first->second;
    }
    const std::vector<std::string>* spellings = spellingsOf(*kept, name);
    if (!spellings) return false;
    hostName = spellings->front();
    return true;
}

// True when a current listing of `folder` (at the stamp `now`) holds no
// spelling of `name`: then the name is not there, and the host need not be
// asked (paths.h says when a listing is trusted).
bool knownAbsent(const std::string& folder, const FolderStamp& now, const std::string& name) {
    if (!now.valid) return false;
    std::lock_guard<std::mutex> g(cacheLock);
    const Listing* kept = currentListing(folder, now);
    return kept && !spellingsOf(*kept, name);
}

// Finds `name` in host folder `dir`, whose status is dirStatus, when its
// exact spelling is absent: any spelling that differs only in letter case;
// hostName receives the host's spelling of what was found. What a ZEL
// program may see of it is the drive's confinement rule.
confinement::Sight lookupFolded(const std::string& dir, const struct stat& dirStatus, const std::string& name,
                                bool atRoot, confinement::RootReal& rootReal, std::string& hostName,
                                struct stat& st, bool& link) {
    if (!findFolded(dir, stampFrom(dirStatus), name, hostName)) return confinement::Sight::Absent;
    return confinement::sightOf(dir, hostName, atRoot, rootReal, st, &link);
}

}  // namespace

Resolved resolve(std::string_view zelPath) { return resolve(*machineSnapshot(), zelPath); }

namespace {

// The first half of a resolution, which asks the host nothing: the drive,
// the components by name (".." taken away), the ZEL spelling and its
// limits. False with r.error set when the path cannot name anything.
bool spell(const MachineConfig& m, std::string_view zelPath, Resolved& r, std::vector<std::string>& parts) {
    if (zelPath.size() > MAX_PATH_CHARS) {
        r.error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    std::string_view rest = zelPath;
    int d = curdir::drive(m);
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!isLetter(rest[0])) {
            r.error = ERROR_INVALID_DRIVE;
            return false;
        }
        d = fs::fold(rest[0]) - 'A';
        rest.remove_prefix(2);
    }
    r.drive = d;
    if (d < 0 || d >= 26 || m.drives[d].kind == DriveKind::None) {
        r.error = ERROR_INVALID_DRIVE;
        return false;
    }

    // A path that does not start at the root starts at the drive's current
    // directory (current_dir.h).
    std::string relative;
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
        std::string here = curdir::directory(d);
        if (!here.empty()) {
            relative = here + "\\" + std::string(rest);
            rest = relative;
        }
    }
    // Components by name: "." stays, ".." goes up but never above the root.
    size_t i = 0;
    while (i <= rest.size()) {
        size_t j = rest.find_first_of("\\/", i);
        if (j == std::string_view::npos) j = rest.size();
        std::string_view part = rest.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        for (unsigned char c : part) {
            if (!validNameChar(c)) {
                r.error = ERROR_INVALID_NAME;
                return false;
            }
        }
        if (part.size() > MAX_NAME_CHARS) {
            r.error = ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        parts.emplace_back(part);
    }
    r.zelPath = std::string(1, static_cast<char>('A' + d)) + ":\\";
    for (size_t k = 0; k < parts.size(); ++k) r.zelPath += (k ? "\\" : "") + parts[k];
    if (r.zelPath.size() > MAX_PATH_CHARS) {
        r.error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    return true;
}

}  // namespace

bool namesPlainFile(const MachineConfig& m, std::string_view zelPath) {
    Resolved r;
    std::vector<std::string> parts;
    if (!spell(m, zelPath, r, parts) || parts.empty()) return false;
    std::string host = driveRoot(m, r.drive);
    if (host.empty()) return false;
    for (const std::string& part : parts) host += "/" + part;
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool namesPlainFile(std::string_view zelPath) { return namesPlainFile(*machineSnapshot(), zelPath); }

namespace {

// The folder of a normalised ZEL path, as spelt ("D:\A\B" of "D:\A\B\C").
std::string_view folderSpelling(const std::string& zelPath) {
    return std::string_view(zelPath).substr(0, zelPath.rfind('\\'));
}

Resolved resolveFrom(const MachineConfig& m, std::string_view zelPath, const Resolved* earlier,
                     bool askLast = true);

}  // namespace

Resolved resolve(const MachineConfig& m, std::string_view zelPath) { return resolveFrom(m, zelPath, nullptr); }

Resolved resolveFolderOf(const MachineConfig& m, std::string_view zelPath) {
    return resolveFrom(m, zelPath, nullptr, false);
}

Resolved resolve(const MachineConfig& m, std::string_view zelPath, const Resolved& earlier) {
    return resolveFrom(m, zelPath, &earlier);
}

namespace {

Resolved resolveFrom(const MachineConfig& m, std::string_view zelPath, const Resolved* earlier, bool askLast) {
    Resolved r;
    std::vector<std::string> parts;
    if (!spell(m, zelPath, r, parts)) return r;
    int d = r.drive;

    r.root = driveRoot(m, d);
    if (r.root.empty()) {
        r.error = drives::notReady(d);
        return r;
    }
    // The root is asked about only when nothing below it answered: a name
    // found in it proves it is there and a folder.
    struct stat dirStatus {};
    bool dirKnown = false;
    auto rootReady = [&] {
        dirKnown = ::stat(r.root.c_str(), &dirStatus) == 0 && S_ISDIR(dirStatus.st_mode);
        return dirKnown;
    };
    if (parts.empty()) {
        if (!rootReady()) {
            r.error = drives::notReady(d);
            return r;
        }
        r.hostPath = r.root;
        r.exists = true;
        r.isDir = true;
        r.status = dirStatus;
        return r;
    }

    using confinement::Sight;
    confinement::RootReal rootReal(r.root);
    std::string dir = r.root;
    size_t first = 0;
    if (earlier && earlier->error == 0 && earlier->folderKnown && earlier->drive == d && earlier->root == r.root &&
        parts.size() >= 2 && folderSpelling(earlier->zelPath) == folderSpelling(r.zelPath)) {
        dir = earlier->hostPath.substr(0, earlier->hostPath.rfind('/'));
        dirStatus = earlier->folderStatus;
        dirKnown = true;
        first = parts.size() - 1;
    }
    for (size_t k = first; k < parts.size(); ++k) {
        bool last = k + 1 == parts.size();
        const std::string& part = parts[k];
        // The last name is not looked for when the caller will look for it
        // itself (resolveFolderOf), nor when a current listing of its folder
        // says it is not there: most often the file a call is about to make.
        // Not from a listing at the root, where a name may be taken that no
        // listing holds (the label file).
        if (last && (!askLast || (k > 0 && dirKnown && knownAbsent(dir, stampFrom(dirStatus), part)))) {
            // The folder is known to be there when a name was found in it
            // (or it is the root, then asked about).
            if (k == 0 && !dirKnown && !rootReady()) {
                r.error = drives::notReady(d);
                return r;
            }
            r.hostPath = dir + "/" + part;
            r.folderStatus = dirStatus;
            r.folderKnown = dirKnown;
            break;
        }
        std::string hostName = part;
        struct stat st;
        bool link = false;
        Sight sight = confinement::sightOf(dir, part, k == 0, rootReal, st, &link);
        // A folder the host will not let us search hides what it holds: the
        // answer is that access is denied, not that the name is not there.
        if (sight == Sight::Absent && errno == EACCES) {
            r.error = ERROR_ACCESS_DENIED;
            return r;
        }
        if (k == 0 && sight != Sight::Visible && !rootReady()) {
            r.error = drives::notReady(d);
            return r;
        }
        if (sight == Sight::Absent)
            sight = lookupFolded(dir, dirStatus, part, k == 0, rootReal, hostName, st, link);
        if (!last) {
            if (sight != Sight::Visible || !S_ISDIR(st.st_mode)) {
                r.error = ERROR_PATH_NOT_FOUND;
                return r;
            }
            dir += "/" + hostName;
            dirStatus = st;
            dirKnown = true;
            continue;
        }
        r.hostPath = dir + "/" + (sight == Sight::Absent ? part : hostName);
        r.exists = sight == Sight::Visible;
        r.isDir = r.exists && S_ISDIR(st.st_mode);
        r.reserved = sight == Sight::Hidden;
        if (r.exists) {
            r.status = st;
            r.isLink = link;
        }
        r.folderStatus = dirStatus;
        r.folderKnown = dirKnown;
    }
    return r;
}

}  // namespace

FolderChange::FolderChange(const std::string& hostPath, const Resolved& resolved) {
    size_t cut = hostPath.rfind('/');
    folder_ = cut == std::string::npos ? std::string(".") : hostPath.substr(0, cut ? cut : 1);
    name_ = cut == std::string::npos ? hostPath : hostPath.substr(cut + 1);
    if (resolved.folderKnown && resolved.hostPath == hostPath) {
        before_ = stampFrom(resolved.folderStatus);
        return;
    }
    // Without a listing of the folder there is nothing to keep current; one
    // read meanwhile by another thread is dropped at the commit (it has no
    // stamp to compare with), so the status is not asked for.
    {
        std::lock_guard<std::mutex> g(cacheLock);
        if (!cache.count(folder_)) return;
    }
    before_ = stampOf(folder_);
}

FolderChange::FolderChange(const std::string& hostPath) : FolderChange(hostPath, Resolved{}) {}

namespace {

void setName(Listing& l, const std::string& name, bool exists) {
    std::vector<std::string>& spellings = l.names[folded(name)];
    auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    bool present = at != spellings.end() && *at == name;
    if (exists && !present) spellings.insert(at, name);
    if (!exists && present) spellings.erase(at);
}

}  // namespace

template <typename Update>
void FolderChange::finishChange(Update update) {
    committed_ = true;
    {
        std::lock_guard<std::mutex> g(cacheLock);
        if (!cache.count(folder_)) return;
    }
    FolderStamp after = stampOf(folder_);
    std::lock_guard<std::mutex> g(cacheLock);
    auto it = cache.find(folder_);
    if (it == cache.end()) return;
    Listing& l = it->second;
    if (!before_.valid || !after.valid || !(l.stamp == before_)) {
        // Something else changed the folder too: read it again next time.
        cache.erase(it);
        return;
    }
    update(l);
    l.stamp = after;
    l.trusted = true;
}

void FolderChange::commit(bool exists) {
    finishChange([&](Listing& l) { setName(l, name_, exists); });
}

void FolderChange::commitRename(const std::string& newName) {
    finishChange([&](Listing& l) {
        setName(l, name_, false);
        setName(l, newName, true);
    });
}

FolderChange::~FolderChange() {
    if (committed_) return;
    // A change that did not complete may still have touched the folder.
    std::lock_guard<std::mutex> g(cacheLock);
    cache.erase(folder_);
}

}  // namespace zel::paths
