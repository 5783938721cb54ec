// CMD.EXE, the command processor: runs a command file.
//
//   CMD X:\DIR\FILE.CMD [ARGS...]
//
// DosExecPgm and `zel run` start it for any program name ending in ".CMD";
// further arguments are accepted and not used.
//
// The file is read line by line (lines end with CR LF or LF; a Ctrl-Z ends
// the file):
//   - a blank line is skipped;
//   - a line whose first word is "rem" (any case) is a comment;
//   - a line whose first word is "exit" (any case) ends the file; the rest
//     of that line is not read;
//   - any other line runs the program its first word names, with the rest
//     of the line (after the blanks that follow the name) as its argument
//     string, and waits for it to end. A name without an extension gets
//     ".EXE". A name with a drive or a folder in it is taken as it stands;
//     a bare name is looked for in the command file's own folder, then in
//     the current directory (the root of the current drive), then in each
//     folder of PATH, set by the last "SET PATH=" line of the boot drive's
//     \CONFIG.SYS (folders separated by ";"). A name ending in ".CMD" runs
//     another command file.
// A program that cannot be found or started gets the system message of
// the failure ("SYS0002: The system cannot find the file specified.") on
// handle 1, and the next line runs.
//
// The exit code is that of the last program line: the program's own exit
// code; 255 for a program that did not end by itself (a trap, killed); the
// error number for a program that could not be started. 0 when the file
// runs no program. A command file that cannot be read: its system message
// on handle 2 and exit code 1, as for a missing argument.
#include <zel/zel.h>

#include "boot_drive.h"
#include "program_output.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using programs::systemMessage;
using programs::writeLine;
using programs::bootDrive;

bool blank(char c) { return c == ' ' || c == '\t'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

// The whole file; NO_ERROR or the failure.
APIRET readFile(const std::string& path, std::string& out) {
    FILESTATUS3 st;
    APIRET found = DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st);
    if (found != NO_ERROR) return found;
    if (st.attrFile & FILE_DIRECTORY) return ERROR_ACCESS_DENIED;
    HFILE h = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_SEQUENTIAL, nullptr);
    if (rc != NO_ERROR) return rc;
    char buf[16384];
    ULONG got = 0;
    while ((rc = DosRead(h, buf, sizeof buf, &got)) == NO_ERROR && got > 0) out.append(buf, got);
    DosClose(h);
    return rc;
}

std::vector<std::string> splitLines(std::string text) {
    size_t eof = text.find('\x1A');
    if (eof != std::string::npos) text.resize(eof);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = nl + 1;
    }
    return lines;
}

char currentDrive() {
    ULONG disk = 0, map = 0;
    if (DosQueryCurrentDisk(&disk, &map) == NO_ERROR && disk >= 1 && disk <= 26)
        return static_cast<char>('A' + disk - 1);
    return bootDrive();
}

// The folders of PATH from the boot drive's CONFIG.SYS: the last
// "SET PATH=" line counts; no such line (or no file) gives none.
std::vector<std::string> configPath() {
    std::string text;
    std::vector<std::string> folders;
    if (readFile(std::string(1, bootDrive()) + ":\\CONFIG.SYS", text) != NO_ERROR) return folders;
    for (const std::string& line : splitLines(text)) {
        size_t at = 0;
        while (at < line.size() && blank(line[at])) ++at;
        if (upperCase(line.substr(at, 3)) != "SET" || at + 3 >= line.size() || !blank(line[at + 3])) continue;
        at += 3;
        while (at < line.size() && blank(line[at])) ++at;
        if (upperCase(line.substr(at, 4)) != "PATH") continue;
        at += 4;
        while (at < line.size() && blank(line[at])) ++at;
        if (at >= line.size() || line[at] != '=') continue;
        folders.clear();
        std::string value = line.substr(at + 1);
        size_t from = 0;
        while (from <= value.size()) {
            size_t semi = value.find(';', from);
            if (semi == std::string::npos) semi = value.size();
            std::string folder = value.substr(from, semi - from);
            while (!folder.empty() && blank(folder.front())) folder.erase(folder.begin());
            while (!folder.empty() && blank(folder.back())) folder.pop_back();
            if (!folder.empty()) folders.push_back(folder);
            from = semi + 1;
        }
    }
    return folders;
}

bool isFile(const std::string& path) {
    FILESTATUS3 st;
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st) == NO_ERROR &&
           !(st.attrFile & FILE_DIRECTORY);
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    char last = folder.back();
    return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

struct Search {
    std::string fileFolder;            // the command file's folder
    std::vector<std::string> path;     // PATH of CONFIG.SYS
};

// Where the program named `name` is: its path, or "" when it is nowhere.
// A name with a drive or a folder is its own path.
std::string findProgram(std::string name, const Search& search) {
    size_t lastSep = name.find_last_of("\\/:");
    std::string base = lastSep == std::string::npos ? name : name.substr(lastSep + 1);
    if (base.find('.') == std::string::npos) name += ".EXE";
    if (lastSep != std::string::npos) return name;
    std::vector<std::string> folders{search.fileFolder, std::string(1, currentDrive()) + ":\\"};
    folders.insert(folders.end(), search.path.begin(), search.path.end());
    for (const std::string& folder : folders) {
        std::string candidate = joined(folder, name);
        if (isFile(candidate)) return candidate;
    }
    return "";
}

// Runs one program line; returns the line's exit code.
ULONG runLine(const std::string& name, const std::string& args, const Search& search) {
    std::string program = findProgram(name, search);
    if (program.empty()) {
        writeLine(HF_STDOUT, systemMessage(ERROR_FILE_NOT_FOUND));
        return ERROR_FILE_NOT_FOUND;
    }
    std::string block = program;
    block += '\0';
    block += args;
    block += '\0';
    block += '\0';
    CHAR failed[260] = {};
    RESULTCODES res{};
    APIRET rc = DosExecPgm(failed, sizeof failed, EXEC_SYNC, block.data(), nullptr, &res, program.c_str());
    if (rc != NO_ERROR) {
        writeLine(HF_STDOUT, systemMessage(rc));
        return rc;
    }
    return res.codeTerminate == TC_EXIT ? res.codeResult : 255;
}

}  // namespace

int ZelMain(int argc, char* argv[]) {
    if (argc < 2) {
        writeLine(HF_STDERR, "Usage: CMD X:\\DIR\\FILE.CMD");
        writeLine(HF_STDERR, "Runs the command file: rem lines are comments, Exit ends it, any other line");
        writeLine(HF_STDERR, "runs the program it names with the rest of the line as its arguments.");
        return 1;
    }
    // A PATH folder on an empty diskette drive is simply not where the
    // program is: no hard error for the user to answer.
    DosError(FERR_DISABLEHARDERR);

    const std::string file = argv[1];
    std::string text;
    APIRET rc = readFile(file, text);
    if (rc != NO_ERROR) {
        writeLine(HF_STDERR, systemMessage(rc));
        return 1;
    }

    Search search;
    size_t cut = file.find_last_of("\\/");
    if (cut != std::string::npos) search.fileFolder = file.substr(0, cut + 1);
    else if (file.size() >= 2 && file[1] == ':') search.fileFolder = file.substr(0, 2);
    else search.fileFolder = std::string(1, currentDrive()) + ":\\";
    search.path = configPath();

    ULONG code = 0;
    for (const std::string& line : splitLines(text)) {
        size_t at = 0;
        while (at < line.size() && blank(line[at])) ++at;
        if (at == line.size()) continue;
        size_t end = at;
        while (end < line.size() && !blank(line[end])) ++end;
        std::string word = line.substr(at, end - at);
        std::string key = upperCase(word);
        if (key == "REM") continue;
        if (key == "EXIT") break;
        while (end < line.size() && blank(line[end])) ++end;
        code = runLine(word, line.substr(end), search);
    }
    return static_cast<int>(code);
}
