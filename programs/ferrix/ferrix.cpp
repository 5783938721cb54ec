// FERRIX.EXE, the toolkit's transfer utility.
//
//   FERRIX A:\DIR\* D:\TARGET
//
// Copies every file (not the folders) that matches the pattern into the
// target folder, which must exist. A file in the packed format of the
// diskettes is unpacked on the way; any other file is copied as it is.
//
// Output, every line ending with CR LF:
//   on handle 1   "-A:\DIR\NAME"                   before each file is transferred
//                 " 12 file(s) transferred."       once, after the last file
//   on handle 2   "SYS0002: The system cannot ..." the system message of the
//                                                  error, after which it stops
// The exit code is 0 after a complete transfer and 1 after an error.
//
// Errors: a wrong number of arguments, or a target that is the source folder
// itself, 87; a pattern that matches no file 2; a source or target folder that
// does not exist 3; a listed name that could name something outside the
// target folder 123; a damaged packed file 23; a full target drive 112; any
// other failed call its own error. A target file whose transfer failed is
// deleted, so no partial file is ever left behind.
#include <zel/zel.h>

#include "packed_format.h"
#include "program_output.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using programs::systemMessage;
using programs::writeLine;

constexpr ULONG CHUNK = 256 * 1024;

int fail(APIRET err) {
    writeLine(HF_STDERR, systemMessage(err));
    return 1;
}

// A listed name must stay a single name inside the target folder.
bool safeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("\\/:*?") == std::string::npos;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "d:\a\.\B\..\c\" -> "D:\A\C": drive letter, folders, case folded. Used
// only to tell whether two folders are the same one.
std::string canonicalFolder(const std::string& path) {
    std::string rest = path;
    char drive = 0;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = upper(rest[0]);
        rest = rest.substr(2);
    } else {
        ULONG disk = 0, logical = 0;
        if (DosQueryCurrentDisk(&disk, &logical) == NO_ERROR && disk >= 1 && disk <= 26)
            drive = static_cast<char>('A' + disk - 1);
    }
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : rest) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += upper(c);
    }
    flush();
    std::string out(1, drive);
    out += ':';
    for (const std::string& p : parts) out += "\\" + p;
    return out;
}

APIRET listFiles(const std::string& pattern, std::vector<std::string>& names) {
    FILEFINDBUF3 found;
    HDIR dir = HDIR_CREATE;
    ULONG count = 1;
    APIRET rc = DosFindFirst(pattern.c_str(), &dir, FILE_NORMAL, &found, sizeof found, &count,
                             FIL_STANDARD);
    if (rc == ERROR_NO_MORE_FILES) return ERROR_FILE_NOT_FOUND;
    if (rc != NO_ERROR) return rc;
    while (rc == NO_ERROR && count > 0) {
        if (!(found.attrFile & FILE_DIRECTORY)) names.emplace_back(found.achName, found.cchName);
        count = 1;
        rc = DosFindNext(dir, &found, sizeof found, &count);
    }
    DosFindClose(dir);
    if (rc != ERROR_NO_MORE_FILES) return rc;
    return names.empty() ? ERROR_FILE_NOT_FOUND : NO_ERROR;
}

// One transfer buffer for the whole run (not zero-filled: it is always read
// into first).
struct Buffer {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[CHUNK]};
    uint8_t* data() { return bytes.get(); }
    static constexpr ULONG size() { return CHUNK; }
};

APIRET readSome(HFILE h, Buffer& buf, ULONG& got) { return DosRead(h, buf.data(), buf.size(), &got); }

// Unpacks the open packed file `in`, whose first `have` bytes are in buf.
APIRET unpackInto(HFILE in, Buffer& buf, ULONG have, const std::string& target) {
    HFILE out = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(target.c_str(), &out, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_SEQUENTIAL,
                        nullptr);
    if (rc != NO_ERROR) return rc;

    APIRET writeError = NO_ERROR;
    zel::packed::Sink sink = [&](const uint8_t* data, size_t n) {
        ULONG written = 0;
        APIRET w = DosWrite(out, data, static_cast<ULONG>(n), &written);
        if (w == NO_ERROR && written != n) w = ERROR_DISK_FULL;  // a short write: the drive is full
        if (w != NO_ERROR) writeError = w;
        return w == NO_ERROR;
    };

    zel::packed::Unpacker unpacker;
    zel::packed::Status status = zel::packed::Status::Ok;
    while (have > 0 && status == zel::packed::Status::Ok) {
        status = unpacker.feed(buf.data(), have, sink);
        if (status != zel::packed::Status::Ok) break;
        rc = readSome(in, buf, have);
        if (rc != NO_ERROR) break;
    }
    if (rc == NO_ERROR) {
        if (status == zel::packed::Status::Ok) status = unpacker.finish();
        if (status == zel::packed::Status::Stopped)
            rc = writeError;
        else if (status == zel::packed::Status::OutOfMemory)
            rc = ERROR_NOT_ENOUGH_MEMORY;
        else if (status != zel::packed::Status::Ok)
            rc = ERROR_CRC;
    }
    APIRET closed = DosClose(out);
    if (rc == NO_ERROR) rc = closed;
    if (rc != NO_ERROR) DosDelete(target.c_str());
    return rc;
}

APIRET transferFile(const std::string& source, const std::string& target, Buffer& buf) {
    // A folder of that name in the target is never replaced.
    FILESTATUS3 st;
    if (DosQueryPathInfo(target.c_str(), FIL_STANDARD, &st, sizeof st) == NO_ERROR &&
        (st.attrFile & FILE_DIRECTORY))
        return ERROR_ACCESS_DENIED;

    HFILE in = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(source.c_str(), &in, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_SEQUENTIAL,
                        nullptr);
    if (rc != NO_ERROR) return rc;

    // Just the start of the file, to see whether it carries the magic (an
    // ordinary file is then copied whole by the system).
    ULONG have = 0;
    while (rc == NO_ERROR && have < zel::packed::MAGIC_SIZE) {
        ULONG got = 0;
        rc = DosRead(in, buf.data() + have, static_cast<ULONG>(zel::packed::MAGIC_SIZE) - have, &got);
        if (got == 0) break;
        have += got;
    }
    if (rc != NO_ERROR) {
        DosClose(in);
        return rc;
    }
    if (zel::packed::hasMagic(buf.data(), have)) {
        rc = unpackInto(in, buf, have, target);
        DosClose(in);
        return rc;
    }
    DosClose(in);

    // An ordinary file: the system's copy, which keeps a program file
    // runnable. A failed transfer leaves no target file, whichever way the
    // file was stored: an unpacked file that failed half-way is removed, and
    // so is an older copy that a failed plain copy would otherwise leave
    // looking like a finished transfer.
    rc = DosCopy(source.c_str(), target.c_str(), DCPY_EXISTING);
    if (rc != NO_ERROR) DosDelete(target.c_str());
    return rc;
}

}  // namespace

int ZelMain(int argc, char* argv[]) {
    if (argc != 3) return fail(ERROR_INVALID_PARAMETER);
    const std::string pattern = argv[1];
    std::string target = argv[2];

    // The source folder as the pattern names it; file paths are this plus
    // the listed name. A pattern without a folder ("A:*") names the root.
    size_t cut = pattern.find_last_of("\\/");
    std::string sourceDir = cut == std::string::npos
                                ? (pattern.size() >= 2 && pattern[1] == ':' ? pattern.substr(0, 2) : "")
                                : pattern.substr(0, cut + 1);
    // The path shown in a progress line always uses backslashes and holds
    // at least one: its reader takes the name from after the last one.
    std::string shownDir = sourceDir;
    for (char& c : shownDir)
        if (c == '/') c = '\\';
    if (shownDir.find('\\') == std::string::npos) shownDir += '\\';

    std::vector<std::string> names;
    APIRET rc = listFiles(pattern, names);
    if (rc != NO_ERROR) return fail(rc);

    FILESTATUS3 st;
    rc = DosQueryPathInfo(target.c_str(), FIL_STANDARD, &st, sizeof st);
    if (rc == ERROR_FILE_NOT_FOUND || (rc == NO_ERROR && !(st.attrFile & FILE_DIRECTORY)))
        rc = ERROR_PATH_NOT_FOUND;
    if (rc != NO_ERROR) return fail(rc);
    // Copying a folder onto itself would destroy every file it holds.
    if (canonicalFolder(sourceDir) == canonicalFolder(target)) return fail(ERROR_INVALID_PARAMETER);

    if (!target.empty() && target.back() != '\\' && target.back() != '/') target += '\\';

    Buffer buf;
    unsigned count = 0;
    for (const std::string& name : names) {
        if (!safeName(name)) return fail(ERROR_INVALID_NAME);
        writeLine(HF_STDOUT, "-" + shownDir + name);
        rc = transferFile(sourceDir + name, target + name, buf);
        if (rc != NO_ERROR) return fail(rc);
        ++count;
    }
    writeLine(HF_STDOUT, " " + std::to_string(count) + " file(s) transferred.");
    return 0;
}
