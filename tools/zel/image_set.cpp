/*
 * Builds diskette images by running mtools as child processes, then checks the result by parsing
 * the image itself. runHostTool starts one program and collects what it prints; formatImage uses
 * it for mformat and compares the geometry made with the one asked for. formattedRoom measures an
 * empty image this way for the planner, and writeImage formats, copies a folder in with mcopy and
 * parses the image again. A step that fails returns false with the reason in error, and the steps
 * after it are not run.
 */
#include "image_set.h"

#include "control/diskette_image.h"
#include "host_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

namespace geometry = zel::geometry;

// mtools reads no configuration of the user's that could change a format
// (a drive letter's settings are given by -i), and writes short names only:
// the set's names are 8.3 already, and an entry for a long name would take
// root entries the plan did not count.
std::vector<std::string> toolEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view v = *e;
        // The user's own settings are dropped, so that the three added below are the only mtools
        // variables the child sees.
        if (v.rfind("MTOOLS", 0) == 0 || v.rfind("MTOOLSRC=", 0) == 0) continue;
        env.emplace_back(v);
    }
    env.emplace_back("MTOOLS_NO_VFAT=1");
    env.emplace_back("MTOOLS_SKIP_CHECK=1");
    env.emplace_back("MTOOLSRC=/dev/null");
    return env;
}

// The serial number of a set's diskette: the same for the same label and
// format, so that a set is the same every time it is built.
std::string serialOf(const std::string& label, const geometry::Diskette& g) {
    // A 32-bit FNV-1a hash over label and format, with "/" to keep the two apart. %08x pads it to
    // eight digits, so 0x1a2b becomes 00001a2b.
    uint32_t h = 2166136261u;
    for (unsigned char c : label + "/" + g.format) h = (h ^ c) * 16777619u;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", h);
    return hex;
}

}  // namespace

bool runHostTool(const std::vector<std::string>& args, std::string& output, std::string& error) {
    int pipeFds[2];
    // Both ends are close-on-exec, so the child keeps only the copies that dup2 puts on 1 and 2,
    // which do not inherit the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "cannot run " + args[0] + ": " + std::strerror(errno);
        return false;
    }
    // argv and envp need writable char pointers, which point into these copies; the copies must
    // stay unchanged until the spawn.
    std::vector<std::string> argStore = args, envStore = toolEnvironment();
    std::vector<char*> argv, envp;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 2);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(pipeFds[1]);
    // The parent's write end is closed by now; were it open, the read loop below would never see
    // the end of the output.
    if (rc != 0) {
        ::close(pipeFds[0]);
        error = rc == ENOENT ? args[0] +
                                   " is not installed; the diskette images are made with mtools "
                                   "(scripts/deps.sh installs it)"
                             : "cannot run " + args[0] + ": " + std::strerror(rc);
        return false;
    }
    output.clear();
    char buf[4096];
    // The output is read to its end before waitpid: a child that fills the pipe would otherwise
    // block while the parent waits for it.
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buf, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    error = args[0] + " failed" + (output.empty() ? "" : ": " + output);
    return false;
}

bool formatImage(const geometry::Diskette& g, const std::string& label, const std::string& image,
                 std::string& error) {
    std::string out;
    // mformat takes the size in kilobytes: 2880 sectors of 512 bytes give 1440. The widening comes
    // first so that the product is made in 64 bits.
    std::string kilobytes = std::to_string(uint64_t{g.sectors()} * g.bytesPerSector / 1024);
    std::vector<std::string> args = {"mformat", "-C", "-i", image, "-f", kilobytes, "-N", serialOf(label, g)};
    if (!label.empty()) args.insert(args.end(), {"-v", label});
    args.push_back("::");
    if (!runHostTool(args, out, error)) return false;
    // The format must be the table's: the drive reports what its boot
    // sector says, and the set's DISK.NUM counts what the table's row holds.
    auto bytes = readFile(image);
    zel::diskimage::Volume v;
    if (!bytes || !zel::diskimage::parse(*bytes, v, error)) {
        error = image + ": mformat made no readable diskette" + (error.empty() ? "" : ": " + error);
        return false;
    }
    if (v.bpb.sectorsPerTrack != g.sectorsPerTrack || v.bpb.heads != g.heads || v.bpb.sectors != g.sectors()) {
        error = image + ": mformat made another geometry than a " + g.capacity + " diskette's";
        return false;
    }
    return true;
}

bool formattedRoom(const geometry::Diskette& g, const std::string& scratch, Room& room, std::string& error) {
    std::string image = scratch + "/EMPTY-" + g.format + ".img";
    std::error_code ec;
    // A file left over under this name goes first, since formatImage expects a new one.
    sfs::remove(image, ec);
    if (!formatImage(g, "ZEL TLKT 99", image, error)) return false;
    auto bytes = readFile(image);
    sfs::remove(image, ec);
    zel::diskimage::Volume v;
    if (!bytes || !zel::diskimage::parse(*bytes, v, error)) return false;
    // Free bytes become whole clusters: 1457664 free bytes at 512 a cluster are 2847.
    room = Room{g.format, v.clusterBytes, v.freeBytes / v.clusterBytes, v.bpb.rootEntries};
    return true;
}

bool writeImage(const geometry::Diskette& g, const std::string& folder, const std::string& label,
                const std::string& image, std::string& error) {
    if (!formatImage(g, label, image, error)) return false;
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& e : sfs::directory_iterator(folder, ec))
        if (e.path().filename().string()[0] != '.') entries.push_back(e.path().string());
    // The host lists a folder in no fixed order; sorting gives mcopy the same order each time.
    std::sort(entries.begin(), entries.end());
    // An empty folder leaves a formatted, empty diskette; mcopy needs at least one source.
    if (!entries.empty()) {
        std::vector<std::string> args = {"mcopy", "-s", "-m", "-i", image};
        args.insert(args.end(), entries.begin(), entries.end());
        args.push_back("::/");
        std::string out;
        if (!runHostTool(args, out, error)) {
            error = image + ": " + error;
            return false;
        }
    }
    auto bytes = readFile(image);
    zel::diskimage::Volume v;
    if (!bytes || !zel::diskimage::parse(*bytes, v, error)) {
        error = image + " cannot be read back: " + error;
        return false;
    }
    return true;
}

}  // namespace zeltool
