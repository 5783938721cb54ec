#include "control/host_tree.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel::hosttree {
namespace {

// Descriptors nftw may hold open at once, one a level.
constexpr int WALK_DESCRIPTORS = 32;

// nftw's callbacks take no argument of their own: the walk's state lives in
// the calling thread.
thread_local uint64_t walkTotal = 0;
thread_local const std::string* walkSkip = nullptr;

int countRegular(const char* path, const struct stat* st, int type, struct FTW* at) {
    if (type != FTW_F || !S_ISREG(st->st_mode)) return 0;
    if (at->level == 1 && *walkSkip == path + at->base) return 0;
    walkTotal += static_cast<uint64_t>(st->st_size);
    return 0;
}

int removeOne(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP || type == FTW_D || type == FTW_DNR)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

}  // namespace

uint64_t regularBytes(const std::string& root, const std::string& skipTop) {
    // The root itself may be a link to the folder; only the links below it
    // are not followed.
    char* real = ::realpath(root.c_str(), nullptr);
    if (!real) return 0;
    walkTotal = 0;
    walkSkip = &skipTop;
    ::nftw(real, countRegular, WALK_DESCRIPTORS, FTW_PHYS);
    std::free(real);
    walkSkip = nullptr;
    return walkTotal;
}

bool makeFolders(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Every folder from the top down; one that exists already is no failure.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (at > 0 && path[at - 1] != '/') ::mkdir(path.substr(0, at).c_str(), 0777);
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void removeTree(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    ::nftw(path.c_str(), removeOne, WALK_DESCRIPTORS, FTW_PHYS | FTW_DEPTH);
}

bool readFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace zel::hosttree
