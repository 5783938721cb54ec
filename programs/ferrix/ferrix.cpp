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
//
// A packed file is unpacked into a file of the target's folder that has no
// name yet (ZelWriteNewFile, or ZelOpenNameless for one streamed or
// replacing a file; file_transfer.h), which takes the target's name once it is
// complete and its check has passed: the old target is deleted and the new
// file named. Killed or quit half-way, a run leaves the old target or none,
// never a short one, and nothing of the file it was writing. An ordinary
// file is copied by the system, which names its copy only when whole too.
// Earlier builds unpacked beside the target into a file named "~FX", the
// file's place in the listing in five digits, and ".TMP" (~FX00012.TMP; no
// file of the diskette set or of an installation is named so), which a
// killed run left behind: a run into a folder first deletes every file of
// that pattern it finds there.
//
// In a run of several megabytes of small files a few threads read and
// unpack them while one writes the target folder in listing order
// (ordered_run.h; a smaller run takes one thread), so what the run shows and
// leaves is that of one file after the other: the lines come in listing order, each
// once its file has begun and before it is finished; after an error at a
// file, nothing listed after it is written, and target files after it keep
// their old contents.
#include <zel/zel.h>

#include "ordered_run.h"
#include "program_output.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using programs::systemMessage;
using programs::writeLine;

// The writing thread and up to three readers. One reader mostly keeps ahead
// of the writer already (the target folder, written one call at a time, is
// where the time goes); more only absorb runs of packed files.
constexpr unsigned MAX_THREADS = 4;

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

struct Listed {
    std::string name;
    ULONG size = 0;
    ULONG attributes = 0;
};

// One search, many entries a call.
APIRET listFolder(const std::string& pattern, ULONG attributes, std::vector<Listed>& out) {
    constexpr ULONG BUFFER = 64 * 1024;
    std::unique_ptr<char[]> buf(new char[BUFFER]);
    HDIR dir = HDIR_CREATE;
    ULONG count = BUFFER / sizeof(FILEFINDBUF3) * 4;
    APIRET rc = DosFindFirst(pattern.c_str(), &dir, attributes, buf.get(), BUFFER, &count, FIL_STANDARD);
    if (rc != NO_ERROR) return rc;
    while (rc == NO_ERROR && count > 0) {
        const char* at = buf.get();
        for (ULONG k = 0; k < count; ++k) {
            FILEFINDBUF3 found;
            std::memcpy(&found, at, std::min<size_t>(sizeof found, BUFFER - (at - buf.get())));
            out.push_back({std::string(found.achName, found.cchName), found.cbFile, found.attrFile});
            if (found.oNextEntryOffset == 0) break;
            at += found.oNextEntryOffset;
        }
        count = BUFFER / sizeof(FILEFINDBUF3) * 4;
        rc = DosFindNext(dir, buf.get(), BUFFER, &count);
    }
    DosFindClose(dir);
    return rc == ERROR_NO_MORE_FILES ? NO_ERROR : rc;
}

APIRET listFiles(const std::string& pattern, std::vector<Listed>& files) {
    std::vector<Listed> all;
    APIRET rc = listFolder(pattern, FILE_NORMAL, all);
    if (rc == ERROR_NO_MORE_FILES) return ERROR_FILE_NOT_FOUND;
    if (rc != NO_ERROR) return rc;
    for (Listed& l : all)
        if (!(l.attributes & FILE_DIRECTORY)) files.push_back(std::move(l));
    return files.empty() ? ERROR_FILE_NOT_FOUND : NO_ERROR;
}

std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = upper(c);
    return out;
}

constexpr size_t TEMP_DIGITS = 5;

bool isTempName(const std::string& name) {
    std::string f = folded(name);
    if (f.size() != 3 + TEMP_DIGITS + 4 || f.compare(0, 3, "~FX") != 0 ||
        f.compare(3 + TEMP_DIGITS, 4, ".TMP") != 0)
        return false;
    return std::all_of(f.begin() + 3, f.begin() + 3 + TEMP_DIGITS, [](char c) { return c >= '0' && c <= '9'; });
}

// The names the target folder holds (files and folders, case folded, to
// their spelling there), or false when it cannot be listed: then every
// target is taken to exist.
// The temporary files an interrupted run of an earlier build left there go
// into `stale`.
bool namesInTarget(const std::string& target, std::unordered_map<std::string, std::string>& names,
                   std::vector<std::string>& stale) {
    std::vector<Listed> all;
    APIRET rc =
        listFolder(target + "*", FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED, all);
    if (rc != NO_ERROR && rc != ERROR_NO_MORE_FILES) return false;
    for (const Listed& l : all) {
        if (!(l.attributes & FILE_DIRECTORY) && isTempName(l.name))
            stale.push_back(l.name);
        else
            names.emplace(folded(l.name), l.name);
    }
    return true;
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

    std::vector<Listed> files;
    APIRET rc = listFiles(pattern, files);
    if (rc != NO_ERROR) return fail(rc);

    FILESTATUS3 st;
    rc = DosQueryPathInfo(target.c_str(), FIL_STANDARD, &st, sizeof st);
    if (rc == ERROR_FILE_NOT_FOUND || (rc == NO_ERROR && !(st.attrFile & FILE_DIRECTORY)))
        rc = ERROR_PATH_NOT_FOUND;
    if (rc != NO_ERROR) return fail(rc);
    // Copying a folder onto itself would destroy every file it holds.
    if (canonicalFolder(sourceDir) == canonicalFolder(target)) return fail(ERROR_INVALID_PARAMETER);

    if (!target.empty() && target.back() != '\\' && target.back() != '/') target += '\\';

    // The files up to the first name that is not safe: that one is the
    // run's error, after the others are transferred.
    size_t usable = 0;
    while (usable < files.size() && safeName(files[usable].name)) ++usable;
    std::unordered_map<std::string, std::string> existing;
    std::vector<std::string> stale;
    bool known = namesInTarget(target, existing, stale);
    // What an interrupted run left; one that cannot be deleted is left too.
    for (const std::string& name : stale) DosDelete((target + name).c_str());
    std::vector<ferrix::Item> items;
    items.reserve(usable);
    for (size_t i = 0; i < usable; ++i) {
        const Listed& f = files[i];
        // A file replaced keeps its spelling, as it would if written over.
        auto old = existing.find(folded(f.name));
        const std::string& name = old != existing.end() ? old->second : f.name;
        items.push_back(
            {sourceDir + f.name, target + name, f.size, !known || old != existing.end()});
    }

    ferrix::RunOutcome run = ferrix::runInOrder(items, std::min<size_t>(MAX_THREADS, items.size()), [&](size_t i) {
        writeLine(HF_STDOUT, "-" + shownDir + files[i].name);
    });
    if (run.rc != NO_ERROR) return fail(run.rc);
    if (usable < files.size()) return fail(ERROR_INVALID_NAME);
    writeLine(HF_STDOUT, " " + std::to_string(items.size()) + " file(s) transferred.");
    return 0;
}
