// The floor of FERRIX.EXE's work on this host: the same host work a run does
// for one folder, made by a plain host program without the platform, so
// without what the platform checks at each call (the machine file's stamp,
// every folder of a path looked at for the drive's confinement, the
// case-insensitive lookup of each name, the folder listings kept current).
// What it still does, as the utility does: lists the folder (one status a
// file, for its size), opens each file and reads it (whole when small),
// unpacks a packed one with the same decoder into a file that has no name
// until it is whole, copies an ordinary one in the kernel with its mode
// bits and times into a nameless file too, names each new file (a link, so
// no file ever carries its name half-written), and writes one progress line
// per file to standard output.
//
//   ferrix_bench_floor SOURCE_FOLDER TARGET_FOLDER
#include "packed_format.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t SMALL = 64u << 10;

int fail(const std::string& what) {
    std::fprintf(stderr, "ferrix_bench_floor: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A nameless file of folder `dir` (open as dirFd) linked to `name`.
bool link(int fd, int dirFd, const std::string& name) {
    if (::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_FOLDER TARGET_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string source = argv[1], target = argv[2];
    int srcDir = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int dstDir = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (srcDir < 0 || dstDir < 0) return fail("open folders");
    struct Listed {
        std::string name;
        off_t size;
    };
    std::vector<Listed> files;
    DIR* d = ::fdopendir(::dup(srcDir));
    if (!d) return fail("list " + source);
    while (dirent* e = ::readdir(d)) {
        struct stat st;
        if (e->d_name[0] == '.' || ::fstatat(srcDir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) files.push_back({e->d_name, st.st_size});
    }
    ::closedir(d);
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });

    zel::packed::Decoder decoder;
    std::unique_ptr<uint8_t[]> buf(new uint8_t[SMALL + 1]);
    for (const Listed& f : files) {
        int in = ::openat(srcDir, f.name.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (in < 0 || ::fstat(in, &st) != 0) return fail(f.name);
        size_t want = static_cast<size_t>(f.size) <= SMALL ? static_cast<size_t>(f.size) : zel::packed::MAGIC_SIZE;
        ssize_t got = ::read(in, buf.get(), want);
        if (got < 0) return fail(f.name);
        std::string line = "-" + source + "/" + f.name + "\r\n";
        if (!writeAll(1, reinterpret_cast<const uint8_t*>(line.data()), line.size())) return fail("stdout");
        bool packed = zel::packed::hasMagic(buf.get(), static_cast<size_t>(got));
        if (packed && static_cast<size_t>(f.size) > SMALL) {
            std::fprintf(stderr, "ferrix_bench_floor: %s: a big packed file (not in the tree)\n", f.name.c_str());
            return 1;
        }
        int out = ::openat(dstDir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, packed ? 0666 : st.st_mode & 07777);
        if (out < 0) return fail("create in " + target);
        if (packed) {
            if (decoder.unpack(buf.get(), static_cast<size_t>(got)) != zel::packed::Status::Ok) {
                std::fprintf(stderr, "ferrix_bench_floor: %s: damaged\n", f.name.c_str());
                return 1;
            }
            if (!writeAll(out, decoder.data(), decoder.size())) return fail("write " + f.name);
        } else {
            loff_t at = 0;
            while (at < st.st_size)
                if (::copy_file_range(in, &at, out, nullptr, 256u << 10, 0) <= 0) return fail("copy " + f.name);
            struct timespec times[2] = {st.st_atim, st.st_mtim};
            ::futimens(out, times);
        }
        if (!link(out, dstDir, f.name)) return fail("name " + f.name);
        ::close(out);
        ::close(in);
    }
    std::printf(" %zu file(s) transferred.\r\n", files.size());
    return 0;
}
