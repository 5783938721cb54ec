#include "objects/store.h"

#include <zel/dos.h>

#include "control/machine.h"
#include "control/paths.h"
#include "control/transcript.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 10)
        v = v * 10 + (line[at++] - '0');
    if (at == start || v == 0 || v > 0xFFFFFFFFull) return false;
    out = static_cast<ULONG>(v);
    return true;
}

bool atEnd(const std::string& line, size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\r')) ++at;
    return at == line.size();
}

constexpr const char* STORE_HEADER = "# ZEL desktop object store";
constexpr const char* GENERATION_MARK = ", journal ";
constexpr const char* JOURNAL_HEADER = "journal ";
// The journal is folded into the store file once it would grow past this:
// a few hundred changes, read in well under a millisecond.
constexpr size_t COMPACT_AT = 64 * 1024;

// A journal generation: 1 to 18 digits, never 0.
bool takeGeneration(std::string_view text, unsigned long long& out) {
    if (text.empty() || text.size() > 18) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return v != 0;
}

// One line of the store file or of the journal.
struct Record {
    enum Kind { Blank, Class, Object, RemoveClass, RemoveObject, Bad } kind = Bad;
    ClassRecord cls;
    ObjectRecord obj;
};

Record parseRecord(const std::string& line, bool journal) {
    Record r;
    size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line[at] == '#' || (line[at] == '\r' && atEnd(line, at))) {
        r.kind = Record::Blank;
        return r;
    }
    size_t word = line.find(' ', at);
    std::string kind = line.substr(at, word == std::string::npos ? std::string::npos : word - at);
    at = word == std::string::npos ? line.size() : word;
    bool remove = false;
    if (journal && kind == "remove") {
        remove = true;
        while (at < line.size() && line[at] == ' ') ++at;
        word = line.find(' ', at);
        kind = line.substr(at, word == std::string::npos ? std::string::npos : word - at);
        at = word == std::string::npos ? line.size() : word;
    }
    if (kind == "class" && remove) {
        if (takeText(line, at, r.cls.name) && atEnd(line, at) && !r.cls.name.empty()) r.kind = Record::RemoveClass;
    } else if (kind == "object" && remove) {
        if (takeNumber(line, at, r.obj.handle) && atEnd(line, at)) r.kind = Record::RemoveObject;
    } else if (kind == "class") {
        if (takeText(line, at, r.cls.name) && takeText(line, at, r.cls.module) && atEnd(line, at) &&
            !r.cls.name.empty())
            r.kind = Record::Class;
    } else if (kind == "object") {
        ObjectRecord& o = r.obj;
        if (takeNumber(line, at, o.handle) && takeText(line, at, o.className) && takeText(line, at, o.title) &&
            takeText(line, at, o.location) && takeText(line, at, o.objectId) && takeText(line, at, o.setup) &&
            atEnd(line, at))
            r.kind = Record::Object;
    }
    return r;
}

std::string classLine(const ClassRecord& c) {
    return "class " + transcript::quote(c.name) + " " + transcript::quote(c.module) + "\n";
}

std::string objectLine(const ObjectRecord& o) {
    return "object " + std::to_string(o.handle) + " " + transcript::quote(o.className) + " " +
           transcript::quote(o.title) + " " + transcript::quote(o.location) + " " + transcript::quote(o.objectId) +
           " " + transcript::quote(o.setup) + "\n";
}

std::string recordLine(const Record& r) {
    switch (r.kind) {
        case Record::Class: return classLine(r.cls);
        case Record::Object: return objectLine(r.obj);
        case Record::RemoveClass: return "remove class " + transcript::quote(r.cls.name) + "\n";
        case Record::RemoveObject: return "remove object " + std::to_string(r.obj.handle) + "\n";
        default: return "";
    }
}

std::string body(const Store& store) {
    std::string out;
    for (const ClassRecord& c : store.classes) out += classLine(c);
    for (const ObjectRecord& o : store.objects) out += objectLine(o);
    return out;
}

// What a journal record does to the store: a class or object that is there
// already (by name, by handle) is changed where it stands; a new one goes to
// the end.
void apply(Store& store, const Record& r) {
    switch (r.kind) {
        case Record::Class: {
            for (ClassRecord& c : store.classes)
                if (c.name == r.cls.name) {
                    c.module = r.cls.module;
                    return;
                }
            store.classes.push_back(r.cls);
            return;
        }
        case Record::Object: {
            for (ObjectRecord& o : store.objects)
                if (o.handle == r.obj.handle) {
                    o = r.obj;
                    return;
                }
            store.objects.push_back(r.obj);
            return;
        }
        case Record::RemoveClass: {
            auto it = std::find_if(store.classes.begin(), store.classes.end(),
                                   [&](const ClassRecord& c) { return c.name == r.cls.name; });
            if (it != store.classes.end()) store.classes.erase(it);
            return;
        }
        case Record::RemoveObject: {
            auto it = std::find_if(store.objects.begin(), store.objects.end(),
                                   [&](const ObjectRecord& o) { return o.handle == r.obj.handle; });
            if (it != store.objects.end()) store.objects.erase(it);
            return;
        }
        default: return;
    }
}

bool sameClass(const ClassRecord& a, const ClassRecord& b) { return a.name == b.name && a.module == b.module; }
bool sameObject(const ObjectRecord& a, const ObjectRecord& b) {
    return a.handle == b.handle && a.className == b.className && a.title == b.title && a.location == b.location &&
           a.objectId == b.objectId && a.setup == b.setup;
}
bool sameStore(const Store& a, const Store& b) {
    return std::equal(a.classes.begin(), a.classes.end(), b.classes.begin(), b.classes.end(), sameClass) &&
           std::equal(a.objects.begin(), a.objects.end(), b.objects.begin(), b.objects.end(), sameObject);
}

// The one journal record that turns `before` into `after`; nullopt when it
// takes none (no change: Blank) or more than one, or when records cannot
// say it (a reordering), which the store file then says by itself.
std::optional<Record> changeRecord(const Store& before, const Store& after) {
    std::vector<Record> found;
    for (const ClassRecord& c : before.classes)
        if (std::none_of(after.classes.begin(), after.classes.end(),
                         [&](const ClassRecord& a) { return a.name == c.name; })) {
            Record r;
            r.kind = Record::RemoveClass;
            r.cls.name = c.name;
            found.push_back(r);
        }
    for (const ClassRecord& c : after.classes) {
        auto was = std::find_if(before.classes.begin(), before.classes.end(),
                                [&](const ClassRecord& b) { return b.name == c.name; });
        if (was == before.classes.end() || !sameClass(*was, c)) {
            Record r;
            r.kind = Record::Class;
            r.cls = c;
            found.push_back(r);
        }
    }
    for (const ObjectRecord& o : before.objects)
        if (std::none_of(after.objects.begin(), after.objects.end(),
                         [&](const ObjectRecord& a) { return a.handle == o.handle; })) {
            Record r;
            r.kind = Record::RemoveObject;
            r.obj.handle = o.handle;
            found.push_back(r);
        }
    for (const ObjectRecord& o : after.objects) {
        auto was = std::find_if(before.objects.begin(), before.objects.end(),
                                [&](const ObjectRecord& b) { return b.handle == o.handle; });
        if (was == before.objects.end() || !sameObject(*was, o)) {
            Record r;
            r.kind = Record::Object;
            r.obj = o;
            found.push_back(r);
        }
        if (found.size() > 1) return std::nullopt;
    }
    if (found.empty()) {
        if (!sameStore(before, after)) return std::nullopt;
        return Record{Record::Blank, {}, {}};
    }
    if (found.size() != 1) return std::nullopt;
    Store check = before;
    apply(check, found[0]);
    if (!sameStore(check, after)) return std::nullopt;
    return found[0];
}

// A file's bytes and identity; exists is false when there is no file.
struct FileText {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string bytes;
};

bool readText(const std::string& host, FileText& out, std::string& error) {
    out = FileText{};
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        error = host + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.exists = true;
        out.dev = st.st_dev;
        out.ino = st.st_ino;
        out.bytes.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (;;) {
            if (got == out.bytes.size()) out.bytes.resize(got * 2);
            ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        out.bytes.resize(got);
    }
    ::close(fd);
    if (!ok) error = host + ": cannot be read";
    return ok;
}

// The store as the two files give it.
struct Loaded {
    Store store;
    FileText main;
    unsigned long long generation = 0;  // of the store file; 0: it takes no journal
    bool journalExists = false;
    unsigned long long journalGeneration = 0;  // 0: no complete header
    size_t journalSize = 0;                    // bytes in the file
    size_t journalValid = 0;                   // bytes of complete lines
};

bool loadMain(const std::string& host, Loaded& l, std::string& error) {
    if (!readText(host, l.main, error)) return false;
    auto store = parse(l.main.bytes, error);
    if (!store) {
        error = host + ": " + error;
        return false;
    }
    l.store = std::move(*store);
    const std::string& t = l.main.bytes;
    std::string mark = std::string(STORE_HEADER) + GENERATION_MARK;
    if (t.compare(0, mark.size(), mark) == 0) {
        size_t end = t.find('\n');
        std::string_view number =
            std::string_view(t).substr(mark.size(), end == std::string::npos ? end : end - mark.size());
        if (!number.empty() && number.back() == '\r') number.remove_suffix(1);
        if (!takeGeneration(number, l.generation)) l.generation = 0;
    }
    return true;
}

// Reads the journal and, when it belongs to the store file read before,
// applies its records. Only lines that end in a line feed count: a last
// line without one is a record whose writer died halfway, and is dropped.
bool loadJournal(const std::string& host, Loaded& l, std::string& error) {
    FileText j;
    if (!readText(host, j, error)) return false;
    l.journalExists = j.exists;
    l.journalSize = j.bytes.size();
    size_t lastFeed = j.bytes.rfind('\n');
    l.journalValid = lastFeed == std::string::npos ? 0 : lastFeed + 1;
    if (l.journalValid == 0) return true;
    std::string_view valid = std::string_view(j.bytes).substr(0, l.journalValid);
    size_t at = 0;
    int number = 0;
    while (at < valid.size()) {
        size_t end = valid.find('\n', at);
        std::string line(valid.substr(at, end - at));
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line.compare(0, std::strlen(JOURNAL_HEADER), JOURNAL_HEADER) != 0 ||
                !takeGeneration(std::string_view(line).substr(std::strlen(JOURNAL_HEADER)), l.journalGeneration)) {
                error = host + ": line 1: not a journal header";
                return false;
            }
            // A journal left over from before the store file was last
            // written: what it says is in the file already.
            if (l.journalGeneration != l.generation) return true;
            continue;
        }
        Record r = parseRecord(line, true);
        if (r.kind == Record::Bad) {
            error = host + ": line " + std::to_string(number) + ": not a journal record";
            return false;
        }
        apply(l.store, r);
    }
    return true;
}

bool sameFile(const FileText& read, const std::string& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return !read.exists && errno == ENOENT;
    return read.exists && st.st_dev == read.dev && st.st_ino == read.ino;
}

// The lock on the store's folder: every change of the store holds it.
class FolderLock {
public:
    FolderLock(const std::string& folder, int how)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0 && ::flock(fd_, how) != 0) {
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

std::string folderOf(const std::string& host) {
    size_t cut = host.rfind('/');
    return cut == std::string::npos ? std::string(".") : host.substr(0, cut ? cut : 1);
}

// Reads both files without the lock. A writer that folds the journal in
// replaces the store file before it removes the journal, so a reader that
// finds the store file it read still in place has a journal that belongs
// with it (or none); otherwise it reads again. Readers that keep losing the
// race read under the lock.
std::optional<Store> readBoth(const std::string& mainHost, const std::string& journalHost, std::string& error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        Loaded l;
        if (!loadMain(mainHost, l, error)) return std::nullopt;
        if (!journalHost.empty() && !loadJournal(journalHost, l, error)) return std::nullopt;
        if (sameFile(l.main, mainHost)) return std::move(l.store);
    }
    FolderLock lock(folderOf(mainHost), LOCK_SH);
    Loaded l;
    if (!loadMain(mainHost, l, error)) return std::nullopt;
    if (!journalHost.empty() && !loadJournal(journalHost, l, error)) return std::nullopt;
    return std::move(l.store);
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Appends one record to the journal. A journal that does not belong to the
// store file (left over, or without a complete header) is begun again; a
// torn last line is cut off first, so the new record starts a line.
bool appendRecord(const Loaded& l, const std::string& host, const Record& r, std::string& error) {
    std::string data = recordLine(r);
    bool fresh = !l.journalExists || l.journalGeneration != l.generation;
    if (fresh) {
        if (l.journalExists) {
            paths::FolderChange gone(host);
            if (::unlink(host.c_str()) != 0) {
                error = host + ": " + std::strerror(errno);
                return false;
            }
            gone.commit(false);
        }
        data = JOURNAL_HEADER + std::to_string(l.generation) + "\n" + data;
    }
    std::optional<paths::FolderChange> made;
    if (fresh) made.emplace(host);
    int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (fresh ? O_CREAT | O_EXCL : 0), 0666);
    if (fd < 0) {
        error = host + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    if (made) made->commit(true);
    size_t keep = fresh ? 0 : l.journalValid;
    bool ok =
        (fresh || l.journalSize == keep || ::ftruncate(fd, static_cast<off_t>(keep)) == 0) && writeAll(fd, data);
    if (!ok) {
        error = host + ": cannot be written: " + std::strerror(errno);
        // Takes back what part of the record went out; should that fail
        // too, the torn line is dropped by every reader.
        if (::ftruncate(fd, static_cast<off_t>(keep)) != 0) error += " (a torn line is left)";
    }
    ::close(fd);
    return ok;
}

// Writes the whole store as the new store file (by rename), then removes the
// journal it takes in.
bool compact(const Loaded& l, const Store& store, const std::string& mainHost, const std::string& journalHost,
             std::string& error) {
    unsigned long long generation = std::max(l.generation, l.journalGeneration) + 1;
    std::string text =
        std::string(STORE_HEADER) + GENERATION_MARK + std::to_string(generation) + "\n" + body(store);
    {
        // Begun before the temporary file appears, so the folder's listing
        // is read again rather than patched.
        paths::FolderChange note(mainHost);
        std::string temp = folderOf(mainHost) + "/.objects.new";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text;
            out.flush();
            if (!out) {
                error = temp + ": cannot be written";
                out.close();
                std::remove(temp.c_str());
                return false;
            }
        }
        if (std::rename(temp.c_str(), mainHost.c_str()) != 0) {
            error = mainHost + ": " + std::strerror(errno);
            std::remove(temp.c_str());
            return false;
        }
        note.commit(true);
    }
    if (l.journalExists) {
        // When this fails the journal stays behind with an older generation,
        // and every reader passes it by.
        paths::FolderChange gone(journalHost);
        if (::unlink(journalHost.c_str()) == 0) gone.commit(false);
    }
    return true;
}

// The read-only attribute as the file system gives it: the owner may not
// write (checked by the mode, since root may write whatever the mode says).
bool readOnly(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// Makes \ZEL\DESKTOP, folder by folder, as a program would.
bool makeStoreFolder(const MachineConfig& machine, std::string& error) {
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
    return true;
}

}  // namespace

bool builtInClass(const std::string& name) {
    return name == "DKObject" || name == "DKFolder" || name == "DKProgram";
}

std::string format(const Store& store) { return std::string(STORE_HEADER) + "\n" + body(store); }

std::optional<Store> parse(const std::string& text, std::string& error) {
    Store store;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Record r = parseRecord(line, false);
        if (r.kind == Record::Class) store.classes.push_back(std::move(r.cls));
        if (r.kind == Record::Object) store.objects.push_back(std::move(r.obj));
        if (r.kind == Record::Bad) {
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
    std::string folder = bootPath(machine, STORE_FOLDER);
    paths::Resolved r = paths::resolve(machine, folder + "\\" + STORE_FILE);
    if (r.error == ERROR_PATH_NOT_FOUND || (r.error == 0 && !r.exists)) {
        // Without the store file a journal has nothing to belong to.
        return Store{};
    }
    if (r.error != 0 || r.reserved || r.isDir) {
        error = "the desktop store on drive " + std::string(1, machine.boot) + ": cannot be read";
        return std::nullopt;
    }
    paths::Resolved j = paths::resolve(machine, folder + "\\" + STORE_JOURNAL);
    bool journal = j.error == 0 && j.exists && !j.isDir && !j.reserved;
    return readBoth(r.hostPath, journal ? j.hostPath : std::string(), error);
}

bool updateStore(const std::function<bool(Store&)>& change, std::string& error) {
    MachineConfig machine = currentMachine();
    std::string folder = bootPath(machine, STORE_FOLDER);
    paths::Resolved r = paths::resolve(machine, folder + "\\" + STORE_FILE);
    if (r.error == ERROR_PATH_NOT_FOUND) {
        if (!makeStoreFolder(machine, error)) return false;
        r = paths::resolve(machine, folder + "\\" + STORE_FILE);
    }
    paths::Resolved j = paths::resolve(machine, folder + "\\" + STORE_JOURNAL);
    if (r.error != 0 || r.reserved || r.isDir || j.error != 0 || j.reserved || j.isDir) {
        error = folder + "\\" + STORE_FILE + ": cannot be used";
        return false;
    }
    std::string hostFolder = folderOf(r.hostPath);
    FolderLock lock(hostFolder, LOCK_EX);
    if (!lock.held()) {
        error = hostFolder + ": cannot be locked";
        return false;
    }
    // A store file or journal with the read-only attribute write-protects
    // the store: the change is refused rather than written past it by a
    // rename or an append (which the owner's write permission would allow).
    for (const std::string& host : {r.hostPath, j.hostPath})
        if (readOnly(host)) {
            error = host + ": is read-only";
            return false;
        }
    Loaded l;
    if (!loadMain(r.hostPath, l, error) || !loadJournal(j.hostPath, l, error)) return false;
    Store after = l.store;
    if (!change(after)) return false;

    // A store file without a generation (none yet, or one written without
    // a journal) is written whole first; so is a change that takes more
    // than one record, since one record is one write and a torn write then
    // loses the whole change and nothing else.
    std::optional<Record> record = changeRecord(l.store, after);
    if (record && record->kind == Record::Blank && l.main.exists) return true;
    if (!record || record->kind == Record::Blank || l.generation == 0)
        return compact(l, after, r.hostPath, j.hostPath, error);
    bool current = l.journalGeneration == l.generation;
    if (current && l.journalValid + recordLine(*record).size() > COMPACT_AT)
        return compact(l, after, r.hostPath, j.hostPath, error);
    return appendRecord(l, j.hostPath, *record, error);
}

}  // namespace zel::objects
