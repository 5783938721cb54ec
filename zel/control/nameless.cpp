// Files made under no name and named once whole (nameless.h).
#include "control/nameless.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <random>

namespace zel::nameless {
namespace {

constexpr const char* HIDDEN_PREFIX = ".zel-copy.";
constexpr int HIDDEN_TRIES = 100;

std::atomic<bool> hiddenOnly{false};

// Whether this process can name a nameless file: through /proc/self/fd, read
// once (a process does not lose /proc while it runs).
bool canLink() {
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc;
}

// A name beside the target that nothing has: ".zel-copy." and six letters,
// at random.
std::string hiddenCandidate(const std::string& folder) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    uint64_t bits = random();
    std::string name = folder + "/" + HIDDEN_PREFIX;
    for (int i = 0; i < 6; ++i, bits /= sizeof letters - 1) name += letters[bits % (sizeof letters - 1)];
    return name;
}

std::string folderOf(const std::string& hostPath) {
    size_t cut = hostPath.rfind('/');
    return cut == std::string::npos ? std::string(".") : hostPath.substr(0, cut ? cut : 1);
}

std::string fdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A process that may link a descriptor itself (it holds the host's
// capability to search any folder, as one run by root does) saves the walk
// through /proc: about 3 us a file here. The first refusal (ENOENT, the
// host's answer without the capability) is remembered.
std::atomic<bool> linkByDescriptor{true};

int linkAs(int fd, const std::string& target) {
    if (linkByDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM) return errno;
        // ENOENT may also mean the target's folder is gone: asked once more
        // through /proc, which tells.
        linkByDescriptor.store(false, std::memory_order_relaxed);
    }
    return ::linkat(AT_FDCWD, fdPath(fd).c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace

int create(const std::string& folder, mode_t mode, int& fd, std::string& hidden, bool hiddenName) {
    hidden.clear();
    if (!hiddenName && !hiddenOnly.load(std::memory_order_relaxed) && canLink()) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0) return 0;
        // A file system that has no nameless files answers one of these
        // (an old host, which knows no O_TMPFILE, takes it for a folder).
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    }
    for (int attempt = 0; attempt < HIDDEN_TRIES; ++attempt) {
        std::string name = hiddenCandidate(folder);
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            hidden = std::move(name);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int name(int fd, std::string& hidden, const std::string& target, bool replace) {
    if (!hidden.empty()) {
        int rc = replace ? ::rename(hidden.c_str(), target.c_str())
                         : ::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc != 0) return errno;
        hidden.clear();
        return 0;
    }
    int err = linkAs(fd, target);
    if (err != EEXIST || !replace) return err;
    // Over a file: linked under a hidden name first, then renamed over it,
    // so the target is never missing.
    for (int attempt = 0; attempt < HIDDEN_TRIES; ++attempt) {
        std::string beside = hiddenCandidate(folderOf(target));
        if (int failed = linkAs(fd, beside)) {
            if (failed == EEXIST) continue;
            return failed;
        }
        if (::rename(beside.c_str(), target.c_str()) != 0) {
            int err = errno;
            ::unlink(beside.c_str());
            return err;
        }
        return 0;
    }
    return EEXIST;
}

void discard(std::string& hidden) {
    if (!hidden.empty()) ::unlink(hidden.c_str());
    hidden.clear();
}

void useOnly(Way way) {
    hiddenOnly.store(way == Way::HiddenNames, std::memory_order_relaxed);
    linkByDescriptor.store(way == Way::Best, std::memory_order_relaxed);
}

}  // namespace zel::nameless
