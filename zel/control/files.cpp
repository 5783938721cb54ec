// Files and folders: open, read, write, seek, size, information, copy,
// delete, and folder creation and removal.
//
// Read-only files are the host files without the owner's write bit. The mode
// bits are checked here rather than left to the host, so a ZEL program sees
// the same answers whoever runs it (root included).
#include "control/confinement.h"
#include "control/drives.h"
#include "control/fs.h"
#include "control/handles.h"
#include "control/machine.h"
#include "control/machine_snapshot.h"
#include "control/nameless.h"
#include "control/paths.h"
#include "control/pipe_ahead.h"
#include "control/threads.h"

#include <zel/dos.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace zel {
namespace {

bool readOnlyMode(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

std::string baseName(const std::string& hostPath) {
    size_t cut = hostPath.rfind('/');
    return cut == std::string::npos ? hostPath : hostPath.substr(cut + 1);
}

std::string dirName(const std::string& hostPath) {
    size_t cut = hostPath.rfind('/');
    return cut == std::string::npos || cut == 0 ? std::string("/") : hostPath.substr(0, cut);
}

// Whether the process is seen to ignore SIGPIPE. The runtime ignores it
// before the program's own code runs, and no call of the system gives it an
// action again (a child gets its default between fork and exec, in the
// child only), so once seen ignored it is taken to stay so for the life of
// the process: the question is asked once, not once per line a program
// writes. Not seen ignored (a host program over this library without the
// runtime), it is asked at every write, since such a program may come to
// ignore it.
std::atomic<bool> pipeSignalIgnored{false};

bool ignoresPipeSignal() {
    if (pipeSignalIgnored.load(std::memory_order_relaxed)) return true;
    struct sigaction action;
    bool ignored = ::sigaction(SIGPIPE, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
                   action.sa_handler == SIG_IGN;
    if (ignored) pipeSignalIgnored.store(true, std::memory_order_relaxed);
    return ignored;
}

// A write to a pipe whose reader is gone fails with EPIPE; the signal the
// host sends with it is kept from ending the process. Only this thread's
// mask changes, and only for the time of the write. Where the process
// ignores the signal (the runtime does, at start) the write is made as it
// is.
ssize_t writeNoSignal(int fd, const void* buf, size_t n) {
    if (ignoresPipeSignal()) return ::write(fd, buf, n);
    sigset_t block, old, pending;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE);
    ssize_t w = ::write(fd, buf, n);
    int err = errno;
    if (w < 0 && err == EPIPE && !wasPending) {
        struct timespec zero = {0, 0};
        while (sigtimedwait(&block, nullptr, &zero) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return w;
}

// Writes all of buf; returns 0 or the errno of the failure (`done` holds the
// bytes written before it).
int writeAll(int fd, const char* buf, size_t n, size_t& done, bool stream) {
    done = 0;
    while (done < n) {
        ssize_t w = stream ? writeNoSignal(fd, buf + done, n - done) : ::write(fd, buf + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        done += static_cast<size_t>(w);
    }
    return 0;
}

// A write the host failed part way (out of room, say) is taken back: the
// file keeps the length it had and the position where the write began.
void undoPartialWrite(int fd, off_t oldSize, off_t pos, bool grew) {
    if (grew && ::ftruncate(fd, oldSize) != 0) {}
    ::lseek(fd, pos, SEEK_SET);
}

APIRET openDevice(const char* name, PHFILE phf, PULONG pulAction) {
    std::string_view n = name;
    if (n.size() != 2 || n[1] != ':' || !((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z')))
        return ERROR_INVALID_PARAMETER;
    int d = fs::fold(n[0]) - 'A';
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    if (m.drives[d].kind == DriveKind::None) return ERROR_INVALID_DRIVE;
    std::string root = driveRoot(m, d);
    struct stat st;
    if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return drives::notReady(d);
    handles::Entry e;
    e.kind = handles::Kind::Device;
    e.drive = d;
    e.zelPath = std::string(1, static_cast<char>('A' + d)) + ":";
    e.openMode = 0;
    HFILE h = handles::add(e);
    if (h == handles::INVALID) return ERROR_TOO_MANY_OPEN_FILES;
    *phf = h;
    *pulAction = FILE_EXISTED;
    return NO_ERROR;
}

// DosOpen's open mode holds the access in its low three bits; its open
// flags hold the action for a file that exists in their low four bits, the
// one for a file that does not in the next four, and nothing above them.
constexpr ULONG ACCESS_BITS = 0x0007;
constexpr ULONG IF_EXISTS_BITS = 0x000F;
constexpr ULONG IF_NEW_BITS = 0x00F0;

int hostAccess(ULONG access) {
    switch (access) {
        case OPEN_ACCESS_WRITEONLY: return O_WRONLY;
        case OPEN_ACCESS_READWRITE: return O_RDWR;
        default: return O_RDONLY;
    }
}

// Opens a file that exists on a drive. A drive holds files and folders
// only; anything else the host may have put there (a named pipe, a device
// node) is refused, and opened without waiting, since opening a named pipe
// waits for its other end: a program's DosOpen must never hang on it. The
// check is on the descriptor, so a pipe put in the file's place after the
// path was resolved is refused too. The descriptor keeps O_NONBLOCK: on a
// regular file the host ignores it (reads and writes of a file never wait
// for anything that flag governs), so clearing it would cost two calls per
// open for nothing. -1 with errno set on failure.
int openExistingFile(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO) errno = EACCES;  // a pipe opened for writing, with no reader
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// ----- copying -----

constexpr size_t COPY_CHUNK = 256 * 1024;

// Copies the bytes of file descriptor in, from its start, to out; returns
// 0 or an errno. The source is read at explicit offsets, so its own
// position is left as it was (the source may be a program's open handle).
// The host copies in the kernel where it can (no bytes pass through here);
// where it cannot (an appending target, another file system type), the
// bytes go through a buffer, written at out's current offset. size: the
// source's size when the copy began; the kernel's copy ends there without
// asking once more for the end it already knows of.
int copyData(int in, int out, uint64_t size) {
    loff_t at = 0;
    while (static_cast<uint64_t>(at) < size) {
        ssize_t n = ::copy_file_range(in, &at, out, nullptr, COPY_CHUNK, 0);
        if (n == 0) return 0;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return errno;
        break;
    }
    if (static_cast<uint64_t>(at) >= size) return 0;
    std::unique_ptr<char[]> buf(new char[COPY_CHUNK]);  // always read into first
    while (true) {
        ssize_t r = ::pread(in, buf.get(), COPY_CHUNK, at);
        if (r < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (r == 0) return 0;
        at += r;
        size_t done = 0;
        if (int err = writeAll(out, buf.get(), static_cast<size_t>(r), done, false)) return err;
    }
}

// The process's file creation mask, read once: nothing in the platform
// changes it, and asking for it (umask) would change it for a moment under
// every other thread. -1 when the host does not tell.
int readCreationMask() {
    fs::Fd f(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    if (!f) return -1;
    char buf[4096];
    ssize_t n = ::read(f.get(), buf, sizeof buf - 1);
    if (n <= 0) return -1;
    buf[n] = 0;
    const char* at = std::strstr(buf, "\nUmask:");
    if (!at) return -1;
    char* end = nullptr;
    long mask = std::strtol(at + 7, &end, 8);
    return end == at + 7 || mask < 0 || mask > 0777 ? -1 : static_cast<int>(mask);
}

int creationMask() {
    static const int mask = readCreationMask();
    return mask;
}

// A program of this system is a file named *.EXE; on the host it is a host
// program, which DosExecPgm can start only with its run bits. So a file that
// comes to have such a name, by being created under it (DosOpen,
// ZelOpenNameless, ZelWriteNewFile) or by DosMove renaming onto it, gets the
// run bits wherever it may be read, as the creation mask allows.
bool programName(const std::string& hostPath) {
    if (hostPath.size() < 4) return false;
    std::string tail = hostPath.substr(hostPath.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".EXE";
}

// The mode bits a file created under hostPath asks for (the creation mask
// takes its share).
mode_t newFileMode(const std::string& hostPath) { return programName(hostPath) ? 0777 : 0666; }

void giveRunBits(const std::string& hostPath) {
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    mode_t read = st.st_mode & 0444;
    mode_t run = (read >> 2) & ~static_cast<mode_t>(std::max(creationMask(), 0));
    if ((st.st_mode & run) != run) ::chmod(hostPath.c_str(), (st.st_mode & 07777) | run);
}

// Ends the writing of a file made by nameless::create (out, hidden): err is
// what writing it came to. Unless that failed, the file takes the name
// target (over what has it, with replace) and is closed; otherwise, and if
// naming or closing fails, nothing of it is left. A file under a hidden name
// is closed before it is named, so that a write the host reports only at
// close fails it; a nameless one is named while it is open, and what its
// close reports then takes the name away again. 0 or the errno.
int nameWhenWhole(fs::Fd& out, std::string& hidden, const std::string& target, bool replace, int err) {
    if (!hidden.empty()) {
        if (!err) err = out.close();
        if (!err) err = nameless::name(-1, hidden, target, replace);
        if (err) nameless::discard(hidden);
        return err;
    }
    if (err) return err;
    err = nameless::name(out.get(), hidden, target, replace);
    if (!err && (err = out.close()) != 0) ::unlink(target.c_str());
    return err;
}

// Writes a copy of the source open on `in` (whose status is st) into a new
// file that takes the target's name once it is whole (nameless.h), so a
// failed copy never leaves a half-written target behind; an existing target
// is replaced in one step. The copy keeps the source's mode bits (the run
// bit included) and times. resolved: the target's resolution by the calling
// call (it knows the target's folder and whether the target exists).
APIRET copyOpenFileTo(int in, const struct stat& st, const std::string& target, const paths::Resolved& resolved) {
    paths::FolderChange change(target, resolved);
    // Mode bits the creation mask takes away, and the set-id and sticky
    // bits, need a change afterwards.
    mode_t mode = st.st_mode & 07777;
    int mask = creationMask();
    bool exact = mask >= 0 && (mode & 07000) == 0 && (mode & static_cast<mode_t>(mask)) == 0;
    // A file replaced keeps its place until the copy is whole: the copy is
    // written under a hidden name and renamed over it. A new one is made
    // nameless and named.
    int outFd = -1;
    std::string hidden;
    if (int err = nameless::create(dirName(target), exact ? mode : 0600, outFd, hidden, resolved.exists))
        return fs::fromErrno(err);
    fs::Fd out(outFd);
    int err = copyData(in, out.get(), static_cast<uint64_t>(st.st_size));
    if (!err && !exact && ::fchmod(out.get(), mode) != 0) err = errno;
    if (!err) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times);
    }
    err = nameWhenWhole(out, hidden, target, true, err);
    if (err) return fs::fromErrno(err);
    change.commit(true);
    return NO_ERROR;
}

// The same from the source's host path; sourceStatus, when given, the
// source's status as the same call's resolution took it a moment ago, used
// instead of asking again.
APIRET copyFileTo(const std::string& source, const std::string& target, const paths::Resolved& resolved,
                  const struct stat* sourceStatus = nullptr) {
    fs::Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return fs::fromErrno(errno);
    struct stat st;
    if (sourceStatus)
        st = *sourceStatus;
    else if (::fstat(in.get(), &st) != 0)
        return fs::fromErrno(errno);
    return copyOpenFileTo(in.get(), st, target, resolved);
}

APIRET appendFileTo(const std::string& source, const std::string& target, off_t oldSize) {
    fs::Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return fs::fromErrno(errno);
    fs::Fd out(::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!out) return fs::fromErrno(errno);
    int err = copyData(in.get(), out.get(), UINT64_MAX);
    if (err) {
        // Nothing of a failed append stays.
        if (::ftruncate(out.get(), oldSize) != 0) {}
    }
    return fs::fromErrno(err);
}

struct TreeItem {
    std::string rel;     // path below the source folder, in ZEL form (NAME\NAME)
    std::string source;  // host path
    bool isDir = false;
    uint64_t size = 0;
};

// Lists a source tree, folders before their contents, sorted like a listing.
// What the drive's confinement hides is left out (confinement.h), and so is
// a folder that would repeat an enclosing one of the walk (a link back up)
// and anything but files and folders.
// A folder of the tree that the host will not open fails the copy with the
// host's reason (access denied): a copy that left it out would report success
// with its files missing.
APIRET listTree(const std::string& dir, const std::string& rel, confinement::RootReal& rootReal, bool atDriveRoot,
                std::set<std::pair<dev_t, ino_t>>& ancestors, std::vector<TreeItem>& out) {
    std::vector<std::string> names;
    DIR* dp = ::opendir(dir.c_str());
    if (!dp) return fs::fromErrno(errno);
    errno = 0;
    while (dirent* e = ::readdir(dp)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(n);
    }
    int readError = errno;
    ::closedir(dp);
    if (readError) return fs::fromErrno(readError);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return fs::nameLess(a, b); });
    for (const std::string& n : names) {
        struct stat st;
        if (confinement::sightOf(dir, n, atDriveRoot, rootReal, st) != confinement::Sight::Visible) continue;
        std::string host = dir + "/" + n;
        TreeItem item;
        item.rel = rel.empty() ? n : rel + "\\" + n;
        item.source = host;
        if (S_ISDIR(st.st_mode)) {
            auto key = std::make_pair(st.st_dev, st.st_ino);
            if (ancestors.count(key)) continue;
            item.isDir = true;
            out.push_back(item);
            ancestors.insert(key);
            APIRET rc = listTree(host, item.rel, rootReal, false, ancestors, out);
            ancestors.erase(key);
            if (rc != NO_ERROR) return rc;
        } else if (S_ISREG(st.st_mode)) {
            item.size = static_cast<uint64_t>(st.st_size);
            out.push_back(item);
        }
    }
    return NO_ERROR;
}

// What a tree copy has made so far (folders and new files, not the files it
// replaced): removed again, the newest first, unless the copy completes.
class MadeSoFar {
public:
    MadeSoFar() = default;
    MadeSoFar(const MadeSoFar&) = delete;
    MadeSoFar& operator=(const MadeSoFar&) = delete;
    ~MadeSoFar() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            paths::FolderChange change(it->hostPath);
            if ((it->isDir ? ::rmdir(it->hostPath.c_str()) : ::unlink(it->hostPath.c_str())) == 0)
                change.commit(false);
        }
    }
    void add(std::string hostPath, bool isDir) { made_.push_back({std::move(hostPath), isDir}); }
    // The copy is complete: everything stays.
    void keep() { made_.clear(); }

private:
    struct Entry {
        std::string hostPath;
        bool isDir;
    };
    std::vector<Entry> made_;
};

APIRET copyTree(const MachineConfig& m, const paths::Resolved& rs, const paths::Resolved& rt, ULONG option) {
    if (rt.reserved || (rt.exists && !rt.isDir)) return ERROR_ACCESS_DENIED;
    std::string srcReal = confinement::realPath(rs.hostPath);
    std::string tgtReal = rt.exists ? confinement::realPath(rt.hostPath) : "";
    if (!tgtReal.empty() && tgtReal == srcReal) return ERROR_SHARING_VIOLATION;

    std::vector<TreeItem> items;
    std::set<std::pair<dev_t, ino_t>> ancestors;
    ancestors.insert({rs.status.st_dev, rs.status.st_ino});
    confinement::RootReal rootReal(rs.root);
    if (APIRET rc = listTree(rs.hostPath, "", rootReal, rs.hostPath == rs.root, ancestors, items)) return rc;

    // Check everything before anything is written: an existing target needs
    // DCPY_EXISTING, a file cannot replace a folder nor a folder a file, and
    // the whole copy must fit on the target drive.
    bool replace = option & DCPY_EXISTING;
    uint64_t growth = 0, freed = 0;
    for (const TreeItem& item : items) {
        paths::Resolved t = paths::resolve(m, rt.zelPath + "\\" + item.rel);
        if (t.error == ERROR_PATH_NOT_FOUND) {  // its folder is still to be made
            growth += item.size;
            continue;
        }
        if (t.error) return t.error;
        if (t.reserved) return ERROR_ACCESS_DENIED;
        if (!t.exists) {
            growth += item.size;
            continue;
        }
        if (item.isDir != t.isDir) return ERROR_ACCESS_DENIED;
        if (item.isDir) continue;
        if (!replace || readOnlyMode(t.status)) return ERROR_ACCESS_DENIED;
        uint64_t old = static_cast<uint64_t>(t.status.st_size);
        if (item.size > old) growth += item.size - old;
        else freed += old - item.size;
    }
    // The room is taken for what goes inside the target folder: an existing
    // target may be the drive's root, which itself takes none.
    std::string inside = rt.exists ? rt.hostPath + "/x" : rt.hostPath;
    drives::Reservation room(m, rt.drive, inside);
    if (APIRET rc = room.take(growth)) return rc;
    // After the room: on a failure what was made goes first, then the room.
    MadeSoFar made;
    if (!rt.exists) {
        paths::FolderChange change(rt.hostPath, rt);
        if (::mkdir(rt.hostPath.c_str(), 0777) != 0) return fs::fromErrno(errno);
        change.commit(true);
        made.add(rt.hostPath, true);
    }
    for (const TreeItem& item : items) {
        paths::Resolved t = paths::resolve(m, rt.zelPath + "\\" + item.rel);
        if (t.error) return t.error;
        if (item.isDir) {
            if (t.exists) continue;
            paths::FolderChange change(t.hostPath, t);
            if (::mkdir(t.hostPath.c_str(), 0777) != 0) return fs::fromErrno(errno);
            change.commit(true);
            made.add(t.hostPath, true);
            continue;
        }
        uint64_t old = t.exists ? static_cast<uint64_t>(t.status.st_size) : 0;
        if (APIRET rc = copyFileTo(item.source, t.hostPath, t)) return rc;
        if (t.exists) room.keepPart(item.size > old ? item.size - old : 0);
        else made.add(t.hostPath, false);
    }
    made.keep();
    room.keep();
    room.giveBack(freed);
    return NO_ERROR;
}

// A file's copy onto the target rt: the source named by rs, or (sourceFd
// given) open on sourceFd, whose status is ss.
APIRET copyFile(const MachineConfig& m, const paths::Resolved& rs, const paths::Resolved& rt, ULONG option,
                int sourceFd = -1, const struct stat* sourceStatus = nullptr) {
    if (rt.reserved || (rt.exists && rt.isDir)) return ERROR_ACCESS_DENIED;
    // Both were asked about by their resolution, a moment ago.
    const struct stat& ss = sourceStatus ? *sourceStatus : rs.status;
    const struct stat& ts = rt.status;
    uint64_t size = static_cast<uint64_t>(ss.st_size), old = 0;
    bool append = option & DCPY_APPEND;
    if (rt.exists) {
        if (ts.st_dev == ss.st_dev && ts.st_ino == ss.st_ino) return ERROR_SHARING_VIOLATION;
        if (readOnlyMode(ts) || !(option & (DCPY_EXISTING | DCPY_APPEND))) return ERROR_ACCESS_DENIED;
        old = static_cast<uint64_t>(ts.st_size);
    }
    drives::Reservation room(m, rt.drive, rt.hostPath);
    if (append && rt.exists) {
        if (APIRET rc = room.take(size)) return rc;
        if (APIRET rc = appendFileTo(rs.hostPath, rt.hostPath, static_cast<off_t>(old))) return rc;
        room.keep();
        return NO_ERROR;
    }
    if (APIRET rc = room.take(size > old ? size - old : 0)) return rc;
    APIRET rc = sourceFd >= 0 ? copyOpenFileTo(sourceFd, ss, rt.hostPath, rt)
                              : copyFileTo(rs.hostPath, rt.hostPath, rt, &ss);
    if (rc) return rc;
    room.keep();
    room.giveBack(old > size ? old - size : 0);
    return NO_ERROR;
}

}  // namespace
}  // namespace zel

using namespace zel;

extern "C" APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                                   ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) {
    (void)peaop2;
    threads::checkpoint();
    if (!pszFileName || !phf || !pulAction) return ERROR_INVALID_PARAMETER;
    if (fsOpenMode & OPEN_FLAGS_DASD) return openDevice(pszFileName, phf, pulAction);
    ULONG access = fsOpenMode & ACCESS_BITS;
    if (access > OPEN_ACCESS_READWRITE) return ERROR_INVALID_ACCESS;
    ULONG ifExists = fsOpenFlags & IF_EXISTS_BITS, ifNew = fsOpenFlags & IF_NEW_BITS;
    if ((fsOpenFlags & ~(IF_EXISTS_BITS | IF_NEW_BITS)) || ifExists > OPEN_ACTION_REPLACE_IF_EXISTS ||
        ifNew > OPEN_ACTION_CREATE_IF_NEW ||
        (ifExists == OPEN_ACTION_FAIL_IF_EXISTS && ifNew == OPEN_ACTION_FAIL_IF_NEW))
        return ERROR_INVALID_PARAMETER;

    const auto held = machineSnapshot();

    const MachineConfig& m = *held;
    paths::Resolved r = paths::resolve(m, pszFileName);
    if (r.error) return r.error;
    if (r.exists && r.isDir) return ERROR_ACCESS_DENIED;
    bool writing = access != OPEN_ACCESS_READONLY;
    bool changes =
        writing || (r.exists ? ifExists == OPEN_ACTION_REPLACE_IF_EXISTS : ifNew == OPEN_ACTION_CREATE_IF_NEW);
    if (changes)
        if (APIRET rc = drives::writeProtected(m, r.drive)) return rc;
    fs::Fd fd;
    ULONG action = 0;
    // Room for what the file grows by. A replaced file keeps it as soon as
    // it is truncated; a created one only once it has its handle, since a
    // create that fails at the end removes the file again.
    drives::Reservation room(m, r.drive, r.hostPath);
    if (r.exists) {
        // A file that exists: open it, or replace its contents. Without
        // either action the open fails (ERROR_OPEN_FAILED, as the system
        // answers for an action it may not take).
        if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
        const struct stat& st = r.status;
        bool replace = ifExists == OPEN_ACTION_REPLACE_IF_EXISTS;
        if ((writing || replace) && readOnlyMode(st)) return ERROR_ACCESS_DENIED;
        if (replace) {
            uint64_t old = static_cast<uint64_t>(st.st_size);
            if (APIRET rc = room.take(cbFile > old ? cbFile - old : 0)) return rc;
            // Truncation needs write access on the host even for a handle
            // that will only read.
            fd.reset(openExistingFile(r.hostPath, (writing ? hostAccess(access) : O_RDWR) | O_TRUNC));
            if (!fd) return fs::fromErrno(errno);
            if (cbFile && ::ftruncate(fd.get(), cbFile) != 0) {
                int err = errno;
                room.giveBack(old);  // emptied by the open: the old contents are gone
                return fs::fromErrno(err);
            }
            room.keep();
            room.giveBack(old > cbFile ? old - cbFile : 0);
            action = FILE_TRUNCATED;
        } else {
            fd.reset(openExistingFile(r.hostPath, hostAccess(access)));
            if (!fd) return fs::fromErrno(errno);
            action = FILE_EXISTED;
        }
    } else {
        if (ifNew != OPEN_ACTION_CREATE_IF_NEW) return ERROR_OPEN_FAILED;
        if (r.reserved) return ERROR_ACCESS_DENIED;
        if (APIRET rc = room.take(cbFile)) return rc;
        // O_EXCL with O_NOFOLLOW: never create through a link, whatever it
        // points at.
        paths::FolderChange change(r.hostPath, r);
        fd.reset(::open(r.hostPath.c_str(), hostAccess(access) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        newFileMode(r.hostPath)));
        if (!fd) return fs::fromErrno(errno);
        if (cbFile && ::ftruncate(fd.get(), cbFile) != 0) {
            int err = errno;
            fd.reset();
            ::unlink(r.hostPath.c_str());
            return fs::fromErrno(err);
        }
        change.commit(true);
        if (ulAttribute & FILE_READONLY) {
            struct stat st;
            if (::fstat(fd.get(), &st) == 0) ::fchmod(fd.get(), st.st_mode & ~static_cast<mode_t>(0222));
        }
        action = FILE_CREATED;
    }

    handles::Entry e;
    e.kind = handles::Kind::File;
    e.fd = fd.get();
    e.drive = r.drive;
    e.hostPath = r.hostPath;
    e.zelPath = r.zelPath;
    e.openMode = fsOpenMode;
    e.writable = writing;
    if (m.drives[r.drive].kind == DriveKind::Fixed) e.machine = held;
    HFILE h = handles::add(e);
    if (h == handles::INVALID) {
        fd.reset();
        if (action == FILE_CREATED) {
            paths::FolderChange change(r.hostPath);
            if (::unlink(r.hostPath.c_str()) == 0) change.commit(false);
        }
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    fd.release();  // the handle owns it now
    room.keep();
    *phf = h;
    *pulAction = action;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosClose(HFILE hFile) {
    threads::checkpoint();
    handles::Entry e;
    if (!handles::take(hFile, e)) return ERROR_INVALID_HANDLE;
    fs::Fd fd(e.fd);
    if (e.nameless) {
        // Never named: the file goes, and so does the room its bytes took.
        struct stat st;
        uint64_t size = ::fstat(fd.get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        fd.reset();
        nameless::discard(e.hidden);
        const auto held = e.machine ? e.machine : machineSnapshot();
        drives::release(*held, e.drive, e.hostPath, size);
    }
    return NO_ERROR;
}

extern "C" APIRET APIENTRY ZelOpenNameless(PCSZ pszFileName, PHFILE phf) {
    threads::checkpoint();
    if (!pszFileName || !phf) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    // Only the folder is looked up: the name is looked for when the file
    // takes it (ZelNameFile).
    paths::Resolved r = paths::resolveFolderOf(m, pszFileName);
    if (r.error) return r.error;
    if (r.hostPath == r.root) return ERROR_ACCESS_DENIED;
    if (APIRET rc = drives::writeProtected(m, r.drive)) return rc;
    int fd = -1;
    handles::Entry e;
    if (int err = nameless::create(dirName(r.hostPath), newFileMode(r.hostPath), fd, e.hidden))
        return fs::fromErrno(err);
    e.kind = handles::Kind::File;
    e.fd = fd;
    e.drive = r.drive;
    e.hostPath = r.hostPath;
    e.zelPath = r.zelPath;
    e.openMode = OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE;
    e.writable = true;
    e.nameless = true;
    if (m.drives[r.drive].kind == DriveKind::Fixed) e.machine = held;
    HFILE h = handles::add(e);
    if (h == handles::INVALID) {
        ::close(fd);
        nameless::discard(e.hidden);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    *phf = h;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY ZelWriteNewFile(PCSZ pszFileName, const void* pData, ULONG cbData) {
    threads::checkpoint();
    if (!pszFileName || (!pData && cbData)) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    paths::Resolved r = paths::resolve(m, pszFileName);
    if (r.error) return r.error;
    if (r.exists || r.reserved || r.hostPath == r.root) return ERROR_ACCESS_DENIED;
    if (APIRET rc = drives::writeProtected(m, r.drive)) return rc;
    drives::Reservation room(m, r.drive, r.hostPath);
    if (APIRET rc = room.take(cbData)) return rc;
    paths::FolderChange change(r.hostPath, r);
    int outFd = -1;
    std::string hidden;
    if (int err = nameless::create(dirName(r.hostPath), newFileMode(r.hostPath), outFd, hidden))
        return fs::fromErrno(err);
    fs::Fd out(outFd);
    size_t done = 0;
    int err = writeAll(out.get(), static_cast<const char*>(pData), cbData, done, false);
    err = nameWhenWhole(out, hidden, r.hostPath, false, err);
    if (err) return err == EEXIST ? ERROR_ACCESS_DENIED : fs::fromErrno(err);
    change.commit(true);
    room.keep();
    return NO_ERROR;
}

extern "C" APIRET APIENTRY ZelNameFile(HFILE hFile) {
    threads::checkpoint();
    handles::Entry e;
    if (!handles::get(hFile, e)) return ERROR_INVALID_HANDLE;
    if (!e.nameless) return ERROR_ACCESS_DENIED;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    // The name as it resolves now: its folder may have changed since the
    // open, and a name taken meanwhile is never replaced.
    paths::Resolved r = paths::resolve(m, e.zelPath);
    if (r.error) return r.error;
    if (r.exists || r.reserved || r.hostPath == r.root) return ERROR_ACCESS_DENIED;
    if (APIRET rc = drives::writeProtected(m, r.drive)) return rc;
    paths::FolderChange change(r.hostPath, r);
    if (int err = nameless::name(e.fd, e.hidden, r.hostPath, false))
        return err == EEXIST ? ERROR_ACCESS_DENIED : fs::fromErrno(err);
    change.commit(true);
    handles::named(hFile, e.fd, r.hostPath);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    threads::checkpoint();
    if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
    *pcbActual = 0;
    handles::Entry e;
    if (!handles::get(hFile, e)) return ERROR_INVALID_HANDLE;
    if (e.kind == handles::Kind::Device || e.kind == handles::Kind::PipeWrite) return ERROR_ACCESS_DENIED;
    if (e.kind == handles::Kind::File && (e.openMode & ACCESS_BITS) == OPEN_ACCESS_WRITEONLY)
        return ERROR_ACCESS_DENIED;
    char* out = static_cast<char*>(pBuffer);
    if (e.kind == handles::Kind::PipeRead && e.ahead) {
        size_t got = 0;
        int err = pipeahead::read(e.ahead, e.fd, out, cbRead, got);
        threads::checkpoint();
        if (err) return fs::fromErrno(err);
        *pcbActual = static_cast<ULONG>(got);
        return NO_ERROR;
    }
    if (e.kind != handles::Kind::File) {
        // Pipes and standard handles give what is there (waiting for at least
        // one byte); a pipe whose writers are all closed gives 0 bytes.
        ssize_t r;
        do {
            r = ::read(e.fd, out, cbRead);
        } while (r < 0 && errno == EINTR);
        int err = errno;
        threads::checkpoint();
        if (r < 0) return fs::fromErrno(err);
        *pcbActual = static_cast<ULONG>(r);
        return NO_ERROR;
    }
    ULONG done = 0;
    while (done < cbRead) {
        ssize_t r = ::read(e.fd, out + done, cbRead - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            *pcbActual = done;
            return fs::fromErrno(errno);
        }
        if (r == 0) break;
        done += static_cast<ULONG>(r);
    }
    *pcbActual = done;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    threads::checkpoint();
    if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
    *pcbActual = 0;
    handles::Entry e;
    if (!handles::get(hFile, e)) return ERROR_INVALID_HANDLE;
    if (e.kind == handles::Kind::Device || e.kind == handles::Kind::PipeRead) return ERROR_ACCESS_DENIED;
    const char* in = static_cast<const char*>(pBuffer);
    size_t done = 0;
    if (e.kind != handles::Kind::File) {
        int err = writeAll(e.fd, in, cbWrite, done, true);
        *pcbActual = static_cast<ULONG>(done);
        return err ? fs::fromErrno(err) : NO_ERROR;
    }
    if (!e.writable) return ERROR_ACCESS_DENIED;
    if (cbWrite == 0) return NO_ERROR;
    struct stat st;
    if (::fstat(e.fd, &st) != 0) return fs::fromErrno(errno);
    const auto held = e.machine ? e.machine : machineSnapshot();  // handles.h: why a fixed drive's is kept
    const MachineConfig& m = *held;
    if (drives::capacityOf(m, e.drive) == 0) {
        // No room to count: the position is asked for only when a write
        // fails part way and its bytes are taken back.
        int err = writeAll(e.fd, in, cbWrite, done, false);
        if (err) {
            off_t now = ::lseek(e.fd, 0, SEEK_CUR);
            if (now >= 0) undoPartialWrite(e.fd, st.st_size, now - static_cast<off_t>(done), now > st.st_size);
            return fs::fromErrno(err);
        }
        *pcbActual = cbWrite;
        return NO_ERROR;
    }
    off_t pos = ::lseek(e.fd, 0, SEEK_CUR);
    if (pos < 0) return fs::fromErrno(errno);
    uint64_t end = static_cast<uint64_t>(pos) + cbWrite, size = static_cast<uint64_t>(st.st_size);
    uint64_t growth = end > size ? end - size : 0;
    drives::Reservation room(m, e.drive, e.hostPath);
    if (APIRET rc = room.take(growth)) return rc;
    int err = writeAll(e.fd, in, cbWrite, done, false);
    if (err) {
        undoPartialWrite(e.fd, st.st_size, pos, growth != 0);
        return fs::fromErrno(err);
    }
    room.keep();
    *pcbActual = cbWrite;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    threads::checkpoint();
    handles::Entry e;
    if (!handles::get(hFile, e)) return ERROR_INVALID_HANDLE;
    if (e.fd < 0 || e.kind == handles::Kind::PipeRead || e.kind == handles::Kind::PipeWrite) return ERROR_SEEK_ON_DEVICE;
    if (method > FILE_END) return ERROR_INVALID_FUNCTION;
    off_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(e.fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        base = ::fstat(e.fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) return errno == ESPIPE ? ERROR_SEEK_ON_DEVICE : fs::fromErrno(errno);
    long long target = static_cast<long long>(base) + ib;
    if (target < 0) return ERROR_NEGATIVE_SEEK;
    if (target > 0xFFFFFFFFll) return ERROR_INVALID_PARAMETER;
    if (::lseek(e.fd, static_cast<off_t>(target), SEEK_SET) < 0)
        return errno == ESPIPE ? ERROR_SEEK_ON_DEVICE : fs::fromErrno(errno);
    if (ibActual) *ibActual = static_cast<ULONG>(target);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosSetFileSize(HFILE hFile, ULONG cbSize) {
    threads::checkpoint();
    handles::Entry e;
    if (!handles::get(hFile, e)) return ERROR_INVALID_HANDLE;
    if (e.kind != handles::Kind::File || !e.writable) return ERROR_ACCESS_DENIED;
    struct stat st;
    if (::fstat(e.fd, &st) != 0) return fs::fromErrno(errno);
    uint64_t old = static_cast<uint64_t>(st.st_size);
    uint64_t growth = cbSize > old ? cbSize - old : 0;
    const auto held = e.machine ? e.machine : machineSnapshot();
    const MachineConfig& m = *held;
    drives::Reservation room(m, e.drive, e.hostPath);
    if (APIRET rc = room.take(growth)) return rc;
    if (::ftruncate(e.fd, cbSize) != 0) return fs::fromErrno(errno);
    room.keep();
    room.giveBack(old > cbSize ? old - cbSize : 0);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
    threads::checkpoint();
    handles::Entry e;
    if (!handles::get(hf, e) || e.fd < 0) return ERROR_INVALID_HANDLE;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!pInfo) return ERROR_INVALID_PARAMETER;
    if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    struct stat st;
    if (::fstat(e.fd, &st) != 0) return fs::fromErrno(errno);
    FILESTATUS3 info;
    fs::fillStatus(st, baseName(e.hostPath), info);
    std::memcpy(pInfo, &info, sizeof info);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
    threads::checkpoint();
    if (!pszPathName || !pInfo) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    paths::Resolved r = paths::resolve(pszPathName);
    if (r.error) return r.error;
    if (!r.exists) return ERROR_FILE_NOT_FOUND;
    FILESTATUS3 info;
    fs::fillStatus(r.status, r.hostPath == r.root ? std::string() : baseName(r.hostPath), info);
    std::memcpy(pInfo, &info, sizeof info);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosCopy(PCSZ pszSource, PCSZ pszTarget, ULONG option) {
    threads::checkpoint();
    if (!pszSource || !pszTarget) return ERROR_INVALID_PARAMETER;
    if (option & ~static_cast<ULONG>(DCPY_EXISTING | DCPY_APPEND | DCPY_FAILEAS)) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    paths::Resolved rs = paths::resolve(m, pszSource);
    if (rs.error) return rs.error;
    if (!rs.exists) return ERROR_FILE_NOT_FOUND;
    paths::Resolved rt = paths::resolve(m, pszTarget, rs);
    if (rt.error) return rt.error;
    if (APIRET rc = drives::writeProtected(m, rt.drive)) return rc;
    return rs.isDir ? copyTree(m, rs, rt, option) : copyFile(m, rs, rt, option);
}

extern "C" APIRET APIENTRY ZelCopyFromHandle(HFILE hfSource, PCSZ pszTarget, ULONG option) {
    threads::checkpoint();
    if (!pszTarget) return ERROR_INVALID_PARAMETER;
    if (option & ~static_cast<ULONG>(DCPY_EXISTING | DCPY_FAILEAS)) return ERROR_INVALID_PARAMETER;
    handles::Entry e;
    if (!handles::get(hfSource, e)) return ERROR_INVALID_HANDLE;
    if (e.kind != handles::Kind::File || e.nameless || (e.openMode & ACCESS_BITS) == OPEN_ACCESS_WRITEONLY)
        return ERROR_ACCESS_DENIED;
    struct stat ss;
    if (::fstat(e.fd, &ss) != 0) return fs::fromErrno(errno);
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    paths::Resolved rt = paths::resolve(m, pszTarget);
    if (rt.error) return rt.error;
    if (APIRET rc = drives::writeProtected(m, rt.drive)) return rc;
    paths::Resolved rs;
    rs.drive = e.drive;
    rs.hostPath = e.hostPath;
    return copyFile(m, rs, rt, option, e.fd, &ss);
}

extern "C" APIRET APIENTRY DosDelete(PCSZ pszFile) {
    threads::checkpoint();
    if (!pszFile) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    paths::Resolved r = paths::resolve(m, pszFile);
    if (r.error) return r.error;
    if (!r.exists) return ERROR_FILE_NOT_FOUND;
    if (r.isDir) return ERROR_ACCESS_DENIED;
    if (APIRET rc = drives::writeProtected(m, r.drive)) return rc;
    // A link goes whatever it leads to: its target's mode bits do not count,
    // and it frees no room.
    if (!r.isLink && readOnlyMode(r.status)) return ERROR_ACCESS_DENIED;
    paths::FolderChange change(r.hostPath, r);
    if (::unlink(r.hostPath.c_str()) != 0) return fs::fromErrno(errno);
    change.commit(false);
    if (!r.isLink && S_ISREG(r.status.st_mode))
        drives::release(m, r.drive, r.hostPath, static_cast<uint64_t>(r.status.st_size));
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2) {
    (void)peaop2;
    threads::checkpoint();
    if (!pszDirName) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    paths::Resolved r = paths::resolve(m, pszDirName);
    if (r.error) return r.error;
    if (APIRET rc = drives::writeProtected(m, r.drive)) return rc;
    if (r.exists || r.reserved) return ERROR_ACCESS_DENIED;
    paths::FolderChange change(r.hostPath, r);
    if (::mkdir(r.hostPath.c_str(), 0777) != 0) return fs::fromErrno(errno);
    change.commit(true);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosDeleteDir(PCSZ pszDir) {
    threads::checkpoint();
    if (!pszDir) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    paths::Resolved r = paths::resolve(m, pszDir);
    if (r.error) return r.error;
    if (!r.exists) return ERROR_PATH_NOT_FOUND;
    if (APIRET rc = drives::writeProtected(m, r.drive)) return rc;
    if (!r.isDir || r.hostPath == r.root || r.isLink) return ERROR_ACCESS_DENIED;
    paths::FolderChange change(r.hostPath, r);
    if (::rmdir(r.hostPath.c_str()) != 0) {
        int err = errno;
        return err == EEXIST ? ERROR_DIR_NOT_EMPTY : fs::fromErrno(err);
    }
    change.commit(false);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew) {
    threads::checkpoint();
    if (!pszOld || !pszNew) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    paths::Resolved ro = paths::resolve(m, pszOld);
    if (ro.error) return ro.error;
    if (!ro.exists) return ERROR_FILE_NOT_FOUND;
    paths::Resolved rn = paths::resolve(m, pszNew, ro);
    if (rn.error) return rn.error;
    if (rn.drive != ro.drive) return ERROR_NOT_SAME_DEVICE;
    if (APIRET rc = drives::writeProtected(m, ro.drive)) return rc;
    if (ro.hostPath == ro.root || rn.hostPath == rn.root) return ERROR_ACCESS_DENIED;
    std::string newHost = rn.hostPath;
    if (rn.exists && rn.hostPath == ro.hostPath) {
        // The same name in another case: only the spelling changes (the
        // lookup found the old entry under the new spelling).
        newHost = dirName(rn.hostPath) + "/" + rn.zelPath.substr(rn.zelPath.rfind('\\') + 1);
        if (newHost == ro.hostPath) return NO_ERROR;
    } else if (rn.exists || rn.reserved) {
        return ERROR_ACCESS_DENIED;
    }
    // A folder cannot move into itself.
    if (ro.isDir && !ro.isLink && newHost.compare(0, ro.hostPath.size() + 1, ro.hostPath + "/") == 0)
        return ERROR_ACCESS_DENIED;

    // Both folders' listings are kept current. Within one folder the new
    // name's change begins once the old name's is committed, so that it
    // starts from the listing as that one left it.
    bool oneFolder = dirName(newHost) == dirName(ro.hostPath);
    paths::FolderChange from(ro.hostPath, ro);
    std::unique_ptr<paths::FolderChange> to;
    if (!oneFolder) to = std::make_unique<paths::FolderChange>(newHost, rn);
    // Never over a name that appeared since it was looked up (the host's
    // rename would replace it).
    if (::renameat2(AT_FDCWD, ro.hostPath.c_str(), AT_FDCWD, newHost.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        return err == EEXIST || err == ENOTEMPTY ? ERROR_ACCESS_DENIED : fs::fromErrno(err);
    }
    if (oneFolder) {
        from.commitRename(baseName(newHost));
    } else {
        from.commit(false);
        to->commit(true);
    }
    if (!ro.isDir && programName(newHost)) giveRunBits(newHost);
    return NO_ERROR;
}
