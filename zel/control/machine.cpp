// The machine file: reading, writing, and the machine attached to this process.
#include "control/machine.h"
#include "control/machine_snapshot.h"

#include "control/diskette_image.h"
#include "control/drives.h"
#include "control/geometry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace zel {
namespace {

// The current folder from the heap (the C library sizes it): a path buffer
// on the stack costs every program start a page of stack, since a frame
// that large is probed page by page.
std::string currentFolder() {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return "";
    std::string out = cwd;
    std::free(cwd);
    return out;
}

std::string absoluteFolder(const std::string& folder) {
    std::string out = folder;
    if (out.empty() || out[0] != '/') {
        std::string cwd = currentFolder();
        if (!cwd.empty()) out = cwd + (out.empty() ? "" : "/" + out);
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// A host path spelled plainly: repeated slashes and "." parts dropped, no
// slash at the end. ".." stays, since it means something else behind a
// link. Without this a folder written ".//x" would be saved, relative to the
// machine folder, as "/x", another folder.
std::string plainPath(const std::string& path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + i, end - i);
        if (!part.empty() && part != ".") {
            if (!out.empty() || path[0] == '/') out += '/';
            out.append(part);
        }
        i = end + 1;
    }
    if (out.empty()) out = path.empty() ? "" : (path[0] == '/' ? "/" : ".");
    return out;
}

std::string against(const std::string& base, const std::string& path) {
    if (path.empty()) return path;
    if (path[0] == '/') return plainPath(path);
    return plainPath(base + "/" + path);
}

bool parseNumber(std::string_view text, uint64_t max, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t d = static_cast<uint64_t>(c - '0');
        if (v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

// A value may stand in double quotes (needed for a decimal separator such as
// ';' that the INI reader would otherwise take for a comment).
std::string unquoted(const char* value) {
    std::string v = value ? value : "";
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

char upperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Parse {
    MachineConfig config;
    std::string message;  // the first error, without file and line
    int errorLine = 0;
    int line = 0;         // the line being read
    int bootLine = 0;
    std::array<int, 26> driveLine{};    // first key line of each drive section
    std::array<int, 26> driveHeader{};  // the line of each drive's section header
    std::array<bool, 26> kindGiven{};
    std::array<bool, 26> sizeGiven{};
};

bool fail(Parse& p, std::string message) {
    if (p.message.empty()) p.message = std::move(message);
    return false;
}

bool systemKey(Parse& p, std::string_view name, const std::string& value) {
    MachineConfig& m = p.config;
    uint64_t n = 0;
    if (name == "version") {
        if (!parseNumber(value, 255, n) || n == 0) return fail(p, "version must be a number from 1 to 255, not \"" + value + "\"");
        m.version = static_cast<int>(n);
    } else if (name == "minor") {
        if (!parseNumber(value, 255, n)) return fail(p, "minor must be a number from 0 to 255, not \"" + value + "\"");
        m.minor = static_cast<int>(n);
    } else if (name == "boot") {
        if (value.size() != 1 || !isLetter(value[0])) return fail(p, "boot must be a drive letter, not \"" + value + "\"");
        m.boot = upperLetter(value[0]);
        p.bootLine = p.line;
    } else if (name == "decimal") {
        if (value.size() != 1) return fail(p, "decimal must be one character, not \"" + value + "\"");
        m.decimal = value[0];
    } else if (name == "screen") {
        size_t x = value.find_first_of("xX");
        uint64_t w = 0, h = 0;
        if (x == std::string::npos || !parseNumber(std::string_view(value).substr(0, x), 16384, w) ||
            !parseNumber(std::string_view(value).substr(x + 1), 16384, h) || w < 64 || h < 64)
            return fail(p, "screen must be WIDTHxHEIGHT (64 to 16384 each), not \"" + value + "\"");
        m.screenWidth = static_cast<int>(w);
        m.screenHeight = static_cast<int>(h);
    } else if (name == "heap") {
        if (!parseNumber(value, MAX_HEAP, n))
            return fail(p, "heap must be a number of bytes from 0 to " + std::to_string(MAX_HEAP) + ", not \"" + value + "\"");
        m.heap = static_cast<int>(n);
    } else {
        return fail(p, "unknown key \"" + std::string(name) + "\" in [system]");
    }
    return true;
}

bool driveKey(Parse& p, int d, std::string_view name, const std::string& value) {
    DriveConfig& dc = p.config.drives[d];
    char letter = static_cast<char>('A' + d);
    if (p.driveLine[d] == 0) p.driveLine[d] = p.line;
    uint64_t n = 0;
    if (name == "kind") {
        if (value == "fixed") dc.kind = DriveKind::Fixed;
        else if (value == "diskette") dc.kind = DriveKind::Diskette;
        else return fail(p, "kind must be fixed or diskette, not \"" + value + "\"");
        p.kindGiven[d] = true;
    } else if (name == "folder") {
        if (value.empty()) return fail(p, "folder of drive " + std::string(1, letter) + " is empty");
        dc.folder = value;
    } else if (name == "capacity") {
        if (!parseNumber(value, UINT64_MAX, n) || n == 0)
            return fail(p, "capacity must be a positive number of bytes, not \"" + value + "\"");
        dc.capacity = n;
    } else if (name == "size") {
        const geometry::Diskette* g = geometry::findSize(value);
        if (!g) {
            std::string sizes =
                geometry::listed(geometry::eachRow([](const geometry::Diskette& row) { return std::to_string(row.size); }));
            return fail(p, "diskette size must be " + sizes + ", not \"" + value + "\"");
        }
        dc.disketteSize = g->size;
        p.sizeGiven[d] = true;
    } else if (name == "diskette") {
        dc.diskette = value;
    } else {
        return fail(p, "unknown key \"" + std::string(name) + "\" in [drive " + std::string(1, letter) + "]");
    }
    return true;
}

// Two sections for one drive would be merged key by key, the later keys
// overriding, which a hand edit most likely did not mean.
bool sectionBegins(Parse& p, std::string_view sec) {
    if (sec.rfind("drive ", 0) != 0) return true;
    std::string_view letter = sec.substr(6);
    while (!letter.empty() && letter.front() == ' ') letter.remove_prefix(1);
    if (letter.size() != 1 || !isLetter(letter[0])) return true;  // refused at its first key
    int d = upperLetter(letter[0]) - 'A';
    if (p.driveHeader[d] != 0)
        return fail(p, "[" + std::string(sec) + "]: drive " + std::string(1, static_cast<char>('A' + d)) +
                           " has a section already, at line " + std::to_string(p.driveHeader[d]));
    p.driveHeader[d] = p.line;
    return true;
}

int handler(void* user, const char* section, const char* name, const char* rawValue) {
    Parse& p = *static_cast<Parse*>(user);
    std::string_view sec = section ? section : "";
    std::string_view key = name ? name : "";
    std::string value = unquoted(rawValue);
    if (sec == "system") return systemKey(p, key, value) ? 1 : 0;
    if (sec == "shelf") {
        if (key != "disk") return fail(p, "unknown key \"" + std::string(key) + "\" in [shelf]") ? 1 : 0;
        if (!value.empty()) p.config.shelf.push_back(value);
        return 1;
    }
    if (sec.rfind("drive ", 0) == 0) {
        std::string_view letter = sec.substr(6);
        while (!letter.empty() && letter.front() == ' ') letter.remove_prefix(1);
        if (letter.size() != 1 || !isLetter(letter[0]))
            return fail(p, "[" + std::string(sec) + "]: a drive section must name one drive letter A to Z") ? 1 : 0;
        return driveKey(p, upperLetter(letter[0]) - 'A', key, value) ? 1 : 0;
    }
    if (sec.empty()) return fail(p, "\"" + std::string(key) + "\" stands before any section") ? 1 : 0;
    return fail(p, "unknown section [" + std::string(sec) + "]") ? 1 : 0;
}

// The machine file's own reader. Lines have no length limit (a folder or
// diskette path may be as long as the host allows, and the file must read
// back whatever the writer wrote); otherwise it reads what the INI files of
// this machine have always meant: a UTF-8 byte order mark is skipped, a line
// starting with ';' or '#' is a comment, so is ';' after white space, "key =
// value" or "key : value", and an indented line after a key continues it
// (the key is given again with that line's text). It stops at the first
// error and returns its line (0: none).
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The first of `stops` in s, or the start of an inline comment, or the end.
size_t stopOrComment(std::string_view s, std::string_view stops) {
    bool afterSpace = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (stops.find(s[i]) != std::string_view::npos) return i;
        if (afterSpace && s[i] == ';') return i;
        afterSpace = isSpace(s[i]);
    }
    return s.size();
}

// A value, without an inline comment. One in double quotes ends at the
// last quote that only blanks or a comment follow, so a quoted path keeps a
// " ;" of its own.
std::string valueOf(std::string_view rest) {
    std::string_view v = trimmed(rest);
    if (v.size() >= 2 && v.front() == '"') {
        for (size_t q = v.size() - 1; q > 0; --q) {
            if (v[q] != '"') continue;
            std::string_view after = v.substr(q + 1);
            if (trimmed(after).empty() || (isSpace(after.front()) && trimmed(after).front() == ';'))
                return std::string(v.substr(0, q + 1));
        }
    }
    return std::string(trimmed(v.substr(0, stopOrComment(v, ""))));
}

int parseText(std::string_view text, Parse& p) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string section, previousKey;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++p.line;
        // The file is text: a NUL byte would cut a value where the host's
        // calls read it, so the value could not be saved as it was read.
        if (raw.find('\0') != std::string_view::npos) {
            fail(p, "the line holds a NUL byte");
            return p.line;
        }
        std::string_view line = trimmed(raw);
        // A carriage return ends a line only before its line feed: inside a
        // line it would be a value that no save can write back (a line break
        // in a path is refused there).
        if (line.find('\r') != std::string_view::npos) {
            fail(p, "the line holds a carriage return before its end");
            return p.line;
        }
        bool indented = !line.empty() && line.data() > raw.data();
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (indented && !previousKey.empty()) {
            std::string value = valueOf(line);
            if (!handler(&p, section.c_str(), previousKey.c_str(), value.c_str())) return p.line;
        } else if (line.front() == '[') {
            size_t end = stopOrComment(line.substr(1), "]") + 1;
            if (end >= line.size() || line[end] != ']') return p.line;
            section = std::string(line.substr(1, end - 1));
            previousKey.clear();
            if (!sectionBegins(p, section)) return p.line;
        } else {
            size_t sep = stopOrComment(line, "=:");
            if (sep >= line.size() || (line[sep] != '=' && line[sep] != ':')) return p.line;
            std::string_view rest = line.substr(sep + 1);
            previousKey = std::string(trimmed(line.substr(0, sep)));
            std::string value = valueOf(rest);
            if (!handler(&p, section.c_str(), previousKey.c_str(), value.c_str())) return p.line;
        }
    }
    return 0;
}

// Read straight into the text, sized from the file's status (one byte more,
// so the read that finds the end needs no more room), without the C
// library's streams: every program start reads this file, and a stream's
// buffer and an 8 KB one on the stack were pages it touched for nothing.
bool readWhole(const std::string& file, std::string& text) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    size_t have = text.size();
    size_t expected = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    text.resize(have + expected + 1);
    bool ok = true;
    for (;;) {
        if (have == text.size()) text.resize(have + 4096);  // it grew while it was read
        ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        have += static_cast<size_t>(n);
    }
    text.resize(have);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// ----- the attached machine -----

struct FileStamp {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const FileStamp& o) const {
        return valid == o.valid && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs &&
               ctimeNs == o.ctimeNs;
    }
};

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return s;
    s.valid = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

std::mutex attachedLock;
bool attached = false;
std::shared_ptr<const MachineConfig> attachedConfig;
FileStamp attachedStamp;

// The diskette paths of the drives found to be folders, so that a lookup on
// a diskette drive does not ask the host each time whether its diskette is
// an image. What a drive holds changes only with machine.ini (`zel insert`,
// the shelf and the robot rewrite it, in this process or another), and every
// call of the system takes its configuration from machineSnapshot(), which
// compares the file's stamp first and forgets these verdicts when it has
// changed; so a diskette changed from another process is seen at the next
// call, as before. Only a path seen to be a folder is remembered: an image
// is checked by its own stamp at each mount, and a path that is not there
// yet is asked about again.
std::mutex formLock;
std::unordered_set<std::string> folderDiskettes;

void forgetDisketteForms() {
    std::lock_guard<std::mutex> g(formLock);
    folderDiskettes.clear();
}

bool knownFolderDiskette(const std::string& path) {
    std::lock_guard<std::mutex> g(formLock);
    return folderDiskettes.count(path) != 0;
}

// A diskette path is seldom more than a few; the set is only a guard.
constexpr size_t MAX_FOLDER_DISKETTES = 64;

void rememberFolderDiskette(const std::string& path) {
    std::lock_guard<std::mutex> g(formLock);
    if (folderDiskettes.size() >= MAX_FOLDER_DISKETTES) folderDiskettes.clear();
    folderDiskettes.insert(path);
}

std::string machineFile(const std::string& folder) { return folder + "/" + MACHINE_FILE; }

// A folder under the machine folder is written relative to it, so the
// machine folder can be moved as a whole.
std::string relativeTo(const std::string& base, const std::string& path) {
    if (path.size() > base.size() + 1 && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/')
        return path.substr(base.size() + 1);
    return path;
}

std::string iniValue(const std::string& v) {
    // Quote what the reader would otherwise cut or trim.
    bool quote = v.empty() ? false
                           : (isSpace(v.front()) || isSpace(v.back()) || v.find(';') != std::string::npos ||
                              v.find('#') != std::string::npos || v.front() == '"');
    return quote ? "\"" + v + "\"" : v;
}

}  // namespace

std::optional<MachineConfig> loadMachine(const std::string& folderIn, std::string& error) {
    std::string folder = absoluteFolder(folderIn);
    std::string file = machineFile(folder);
    std::string text;
    if (!readWhole(file, text)) {
        error = file + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    Parse p;
    p.config.folder = folder;
    if (int rc = parseText(text, p)) {
        error = file + ":" + std::to_string(rc) + ": " +
                (p.message.empty() ? std::string("not a line of the form key = value or [section]") : p.message);
        return std::nullopt;
    }

    MachineConfig& m = p.config;
    for (int d = 0; d < 26; ++d) {
        DriveConfig& dc = m.drives[d];
        std::string at = file + ":" + std::to_string(p.driveLine[d]) + ": ";
        std::string letter(1, static_cast<char>('A' + d));
        if (p.driveLine[d] == 0) continue;
        if (!p.kindGiven[d]) {
            error = at + "drive " + letter + " has no kind (fixed or diskette)";
            return std::nullopt;
        }
        if (dc.kind == DriveKind::Fixed) {
            if (dc.folder.empty()) dc.folder = "drives/" + letter;
            dc.folder = against(folder, dc.folder);
            if (!dc.diskette.empty()) {
                error = at + "drive " + letter + " is fixed and cannot hold a diskette";
                return std::nullopt;
            }
            // A diskette size on a fixed drive would be dropped by the next
            // save: the drive's room is its capacity.
            if (p.sizeGiven[d]) {
                error = at + "drive " + letter + " is fixed; size = is for diskette drives (give capacity = in bytes)";
                return std::nullopt;
            }
        } else {
            if (!dc.folder.empty()) {
                error = at + "drive " + letter + " is a diskette drive; its diskette is given by diskette =, not folder =";
                return std::nullopt;
            }
            if (dc.capacity != 0) {
                error = at + "drive " + letter + " is a diskette drive; its capacity follows from its size";
                return std::nullopt;
            }
            if (!dc.diskette.empty()) dc.diskette = against(folder, dc.diskette);
        }
    }
    for (std::string& disk : m.shelf) disk = against(folder, disk);
    const DriveConfig& boot = m.drives[m.boot - 'A'];
    if (boot.kind != DriveKind::Fixed) {
        error = file + (p.bootLine ? ":" + std::to_string(p.bootLine) : std::string()) + ": boot drive " +
                std::string(1, m.boot) + " is not a fixed drive of the machine";
        return std::nullopt;
    }
    return m;
}

bool saveMachine(const MachineConfig& m, std::string& error) {
    std::string folder = absoluteFolder(m.folder);
    // A line break in a path would end its line and let the rest be read
    // as keys and sections of their own.
    std::vector<std::string> paths = m.shelf;
    for (const DriveConfig& dc : m.drives) paths.insert(paths.end(), {dc.folder, dc.diskette});
    for (const std::string& path : paths)
        if (path.find_first_of("\r\n") != std::string::npos) {
            error = machineFile(folder) + ": cannot hold a path with a line break: " + path;
            return false;
        }
    std::string text;
    text += "[system]\n";
    text += "version = " + std::to_string(m.version) + "\n";
    text += "minor = " + std::to_string(m.minor) + "\n";
    text += "boot = " + std::string(1, m.boot) + "\n";
    text += "decimal = " + iniValue(std::string(1, m.decimal)) + "\n";
    text += "screen = " + std::to_string(m.screenWidth) + "x" + std::to_string(m.screenHeight) + "\n";
    // Only a machine that differs says so: a file without the key has the
    // default, and a key put in by hand above the others stays in force.
    if (m.heap != DEFAULT_HEAP) text += "heap = " + std::to_string(m.heap) + "\n";
    for (int d = 0; d < 26; ++d) {
        const DriveConfig& dc = m.drives[d];
        if (dc.kind == DriveKind::None) continue;
        text += "\n[drive " + std::string(1, static_cast<char>('A' + d)) + "]\n";
        if (dc.kind == DriveKind::Fixed) {
            text += "kind = fixed\n";
            text += "folder = " + iniValue(relativeTo(folder, against(folder, dc.folder))) + "\n";
            if (dc.capacity) text += "capacity = " + std::to_string(dc.capacity) + "\n";
        } else {
            text += "kind = diskette\n";
            text += "size = " + std::to_string(geometry::ofSize(dc.disketteSize).size) + "\n";
            text += "diskette = " + iniValue(dc.diskette.empty() ? "" : against(folder, dc.diskette)) + "\n";
        }
    }
    if (!m.shelf.empty()) {
        text += "\n[shelf]\n";
        for (const std::string& disk : m.shelf) text += "disk = " + iniValue(against(folder, disk)) + "\n";
    }

    // The new text goes to a temporary file of its own (two threads may
    // save at once) that is renamed over machine.ini, so a reader finds the
    // old file or the new one, never a part.
    //
    // A diskette change writes the file at every prompt, so a save waits
    // for no journal commit (no fsync). What a power loss can then do: the
    // rename may not have reached the disk, and the machine comes back with
    // the file before the last change or changes (a diskette that is not in
    // the drive any more): harmless, the next insertion says it again. What
    // it must not do is leave an empty machine.ini, which happens when the
    // rename reaches the disk before the data: a file system that allocates
    // late writes the name first unless it makes an exception for a file
    // renamed over another (ext4's auto_da_alloc, btrfs do; XFS, ext4
    // mounted noauto_da_alloc, and a first save with no file to replace do
    // not). So the data is written out and waited for before the rename
    // (sync_file_range: the file's pages only, without the metadata and the
    // cache flush of fsync, about half its cost), and a journaling file
    // system logs the rename after the data is on the device. Where that
    // call is not supported the save falls back to fdatasync.
    std::string file = machineFile(folder);
    static std::atomic<unsigned> saves{0};
    std::string temp = file + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(saves++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = temp + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (ok && ::sync_file_range(
                  fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        ok = (errno == ENOSYS || errno == EINVAL || errno == ESPIPE) && ::fdatasync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        error = temp + ": cannot be written: " + std::strerror(saved);
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        error = file + ": cannot be replaced: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool attachMachine(const std::string& folderIn, std::string& error) {
    std::string folder = absoluteFolder(folderIn);
    FileStamp stamp = stampOf(machineFile(folder));
    auto loaded = loadMachine(folder, error);
    if (!loaded) return false;
    {
        std::lock_guard<std::mutex> g(attachedLock);
        attachedConfig = std::make_shared<const MachineConfig>(std::move(*loaded));
        attachedStamp = stamp;
        attached = true;
    }
    forgetDisketteForms();
    drives::forgetUsage();
    return true;
}

void detachMachine() {
    {
        std::lock_guard<std::mutex> g(attachedLock);
        attached = false;
        attachedConfig = nullptr;
        attachedStamp = FileStamp{};
    }
    forgetDisketteForms();
    drives::forgetUsage();
}

bool machineAttached() {
    std::lock_guard<std::mutex> g(attachedLock);
    return attached;
}

std::shared_ptr<const MachineConfig> machineSnapshot() {
    static const auto detached = std::make_shared<const MachineConfig>();
    std::unique_lock<std::mutex> g(attachedLock);
    if (!attached) return detached;
    std::string file = machineFile(attachedConfig->folder);
    FileStamp now = stampOf(file);
    if (now.valid && !(now == attachedStamp)) {
        // The stamp is taken before reading, so a change made while the file
        // is being read is seen on the next call.
        std::string error;
        auto loaded = loadMachine(attachedConfig->folder, error);
        // A file that fails to load (half edited by hand, say) leaves the
        // last good configuration in force; the next change is tried again.
        if (loaded) attachedConfig = std::make_shared<const MachineConfig>(std::move(*loaded));
        attachedStamp = now;
        forgetDisketteForms();
    }
    return attachedConfig;
}

MachineConfig currentMachine() { return *machineSnapshot(); }

bool isImageDiskette(const std::string& path) {
    if (path.empty() || knownFolderDiskette(path)) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) rememberFolderDiskette(path);
    return S_ISREG(st.st_mode);
}

std::string driveRoot(const MachineConfig& m, int d) {
    if (d < 0 || d >= 26) return "";
    const DriveConfig& dc = m.drives[d];
    switch (dc.kind) {
        case DriveKind::Fixed: return dc.folder;
        case DriveKind::Diskette: {
            // An image diskette's root is the folder it is unpacked in; a
            // damaged image leaves the drive not ready.
            if (!isImageDiskette(dc.diskette)) return dc.diskette;
            std::string error;
            auto mounted = diskimage::mount(dc.diskette, diskimage::cacheFolderOf(m.folder), error);
            return mounted ? mounted->root : "";
        }
        default: return "";
    }
}

}  // namespace zel
