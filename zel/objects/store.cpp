#include "objects/store.h"

#include <zel/dos.h>

#include "control/machine.h"
#include "control/paths.h"
#include "control/transcript.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zel::objects {

namespace {

std::string bootPath(const MachineConfig& machine, const std::string& rest) {
    std::string p(1, machine.boot);
    p += ':';
    p += rest;
    return p;
}

// Reads one quoted text at `at` (after blanks); false when there is none.
bool takeText(const std::string& line, size_t& at, std::string& out) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size() || line[at] != '"') return false;
    size_t used = 0;
    if (!transcript::unquote(std::string_view(line).substr(at), out, used)) return false;
    at += used;
    return true;
}

bool takeNumber(const std::string& line, size_t& at, ULONG& out) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t start = at;
    unsigned long long v = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 10) v = v * 10 + (line[at++] - '0');
    if (at == start || v == 0 || v > 0xFFFFFFFFull) return false;
    out = static_cast<ULONG>(v);
    return true;
}

bool atEnd(const std::string& line, size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\r')) ++at;
    return at == line.size();
}

std::optional<Store> readFile(const std::string& host, std::string& error) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 && errno == ENOENT) return Store{};
    std::ifstream in(host, std::ios::binary);
    if (!in) {
        error = host + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto store = parse(text.str(), error);
    if (!store) error = host + ": " + error;
    return store;
}

// The lock on the store's folder: every change of the store holds it.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace

bool builtInClass(const std::string& name) {
    return name == "DKObject" || name == "DKFolder" || name == "DKProgram";
}

std::string format(const Store& store) {
    std::string out = "# ZEL desktop object store\n";
    for (const ClassRecord& c : store.classes)
        out += "class " + transcript::quote(c.name) + " " + transcript::quote(c.module) + "\n";
    for (const ObjectRecord& o : store.objects) {
        out += "object " + std::to_string(o.handle) + " " + transcript::quote(o.className) + " " +
               transcript::quote(o.title) + " " + transcript::quote(o.location) + " " +
               transcript::quote(o.objectId) + " " + transcript::quote(o.setup) + "\n";
    }
    return out;
}

std::optional<Store> parse(const std::string& text, std::string& error) {
    Store store;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line[at] == '#') continue;
        size_t word = line.find(' ', at);
        std::string kind = line.substr(at, word == std::string::npos ? std::string::npos : word - at);
        at = word == std::string::npos ? line.size() : word;
        bool ok = false;
        if (kind == "class") {
            ClassRecord c;
            ok = takeText(line, at, c.name) && takeText(line, at, c.module) && atEnd(line, at) && !c.name.empty();
            if (ok) store.classes.push_back(std::move(c));
        } else if (kind == "object") {
            ObjectRecord o;
            ok = takeNumber(line, at, o.handle) && takeText(line, at, o.className) && takeText(line, at, o.title) &&
                 takeText(line, at, o.location) && takeText(line, at, o.objectId) && takeText(line, at, o.setup) &&
                 atEnd(line, at);
            if (ok) store.objects.push_back(std::move(o));
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": not a class or object record";
            return std::nullopt;
        }
    }
    return store;
}

std::string storePath(const MachineConfig& machine) {
    paths::Resolved r = paths::resolve(machine, bootPath(machine, std::string(STORE_FOLDER) + "\\" + STORE_FILE));
    if (r.error != 0 || r.reserved || (r.exists && r.isDir)) return "";
    return r.hostPath;
}

std::optional<Store> readStore(const MachineConfig& machine, std::string& error) {
    paths::Resolved r = paths::resolve(machine, bootPath(machine, std::string(STORE_FOLDER) + "\\" + STORE_FILE));
    if (r.error == ERROR_PATH_NOT_FOUND || (r.error == 0 && !r.exists)) return Store{};
    if (r.error != 0 || r.reserved || r.isDir) {
        error = "the desktop store on drive " + std::string(1, machine.boot) + ": cannot be read";
        return std::nullopt;
    }
    return readFile(r.hostPath, error);
}

bool updateStore(const std::function<bool(Store&)>& change, std::string& error) {
    MachineConfig machine = currentMachine();
    // Make \ZEL\DESKTOP, folder by folder, as a program would.
    std::string folder = bootPath(machine, "");
    for (const char* part : {"\\ZEL", "\\DESKTOP"}) {
        folder += part;
        paths::Resolved f = paths::resolve(machine, folder);
        if (f.error != 0) {
            error = folder + ": cannot be reached (error " + std::to_string(f.error) + ")";
            return false;
        }
        if (!f.exists) {
            APIRET rc = DosCreateDir(folder.c_str(), nullptr);
            if (rc != 0 && rc != ERROR_ACCESS_DENIED) {
                error = folder + ": cannot be created (error " + std::to_string(rc) + ")";
                return false;
            }
        } else if (!f.isDir) {
            error = folder + ": is a file";
            return false;
        }
    }
    paths::Resolved d = paths::resolve(machine, folder);
    paths::Resolved r = paths::resolve(machine, folder + "\\" + STORE_FILE);
    if (d.error != 0 || !d.isDir || r.error != 0 || r.reserved || r.isDir) {
        error = folder + "\\" + STORE_FILE + ": cannot be used";
        return false;
    }
    FolderLock lock(d.hostPath);
    if (!lock.held()) {
        error = d.hostPath + ": cannot be locked";
        return false;
    }
    auto store = readFile(r.hostPath, error);
    if (!store) return false;
    if (!change(*store)) return false;

    // Begun before the temporary file appears, so the folder's listing is
    // read again rather than patched.
    paths::FolderChange note(r.hostPath);
    std::string temp = d.hostPath + "/.objects.new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << format(*store);
        out.flush();
        if (!out) {
            error = temp + ": cannot be written";
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), r.hostPath.c_str()) != 0) {
        error = r.hostPath + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    note.commit(true);
    return true;
}

}  // namespace zel::objects
