// DKCREATE.EXE's work; dkcreate.h describes the program.
#include "dkcreate.h"

#include <zel/zel.h>

#include "boot_drive.h"
#include "program_output.h"

#include <cstdio>

namespace dkcreate {
namespace {

using programs::systemMessage;
using programs::bootDrive;

// Indexed by the piece number itself; the empty first entry keeps 1 to 7 in step with the command
// line. piece does not check its range, so n must not exceed 7.
const char* const PIECE_NAMES[] = {"",           "the option",      "the class it builds on", "the module",
                                   "the class name", "the setup string", "the title",              "the location"};

std::string piece(int n) { return "piece " + std::to_string(n) + " (" + PIECE_NAMES[n] + ")"; }

bool blank(char c) { return c == ' ' || c == '\t'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The setup string as the desktop shell reads it: entries KEY=VALUE
// separated by ";", an OBJECTID entry of the form <NAME>.
bool checkSetup(const std::string& setup, std::string& error) {
    size_t at = 0;
    while (at < setup.size()) {
        size_t end = setup.find(';', at);
        if (end == std::string::npos) end = setup.size();
        std::string entry = setup.substr(at, end - at);
        at = end + 1;
        if (entry.empty()) continue;
        size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0) {
            error = piece(5) + ": the entry \"" + entry + "\" is not of the form KEY=VALUE";
            return false;
        }
        if (entry.compare(0, eq, "OBJECTID") == 0) {
            std::string id = entry.substr(eq + 1);
            // Three characters is the least, as in <A>. The search from position 1 must meet its
            // first bracket at the very end, so <A<B> fails. The desktop's own id is refused
            // because it already belongs to the desktop.
            if (id.size() < 3 || id.front() != '<' || id.back() != '>' || id == DK_DESKTOP_ID ||
                id.find_first_of("<>", 1) != id.size() - 1) {
                error = piece(5) + ": the object id \"" + id + "\" is not of the form <NAME>";
                return false;
            }
        }
    }
    return true;
}

// Unlike the OBJECTID check, this lets DK_DESKTOP_ID through, since the desktop is a valid
// location for an object.
bool objectId(const std::string& id) {
    return id.size() >= 3 && id.front() == '<' && id.back() == '>' && id.find_first_of("<>", 1) == id.size() - 1;
}

// Returns 0 when the information segment cannot be had. registerClass then sees a version below 20
// and refuses, so an unknown system is never written to.
int majorVersion() {
    SEL global = 0, local = 0;
    if (DosGetInfoSeg(&global, &local) != NO_ERROR) return 0;
    GINFOSEG* g = MAKEPGINFOSEG(global);
    return g ? g->uchMajorVersion : 0;
}

std::string notePath() { return std::string(1, bootDrive()) + ":" + NOTE_FILE; }

// Appends one line to the note file (its folder made when missing).
APIRET note(const std::string& line) {
    std::string folder = std::string(1, bootDrive()) + ":" + NOTE_FOLDER;
    FILESTATUS3 st;
    // DosCreateDir makes one level at a time, so the parent goes first. Its results are not looked
    // at: the parent may exist already, and a folder that could not be made shows up as the error
    // of DosOpen below.
    if (DosQueryPathInfo(folder.c_str(), FIL_STANDARD, &st, sizeof st) != NO_ERROR) {
        DosCreateDir((std::string(1, bootDrive()) + ":\\ZEL").c_str(), nullptr);
        DosCreateDir(folder.c_str(), nullptr);
    }
    HFILE h = 0;
    ULONG action = 0;
    std::string path = notePath();
    APIRET rc = DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, nullptr);
    if (rc != NO_ERROR) return rc;
    ULONG pos = 0;
    // A file opens at position 0, so without this move a second run would overwrite the first
    // run's line.
    rc = DosSetFilePtr(h, 0, FILE_END, &pos);
    std::string text = line + "\r\n";
    ULONG written = 0;
    if (rc == NO_ERROR) rc = DosWrite(h, text.data(), static_cast<ULONG>(text.size()), &written);
    // A full disk can show as a successful write of fewer bytes, so a short count is turned into
    // an error.
    if (rc == NO_ERROR && written != text.size()) rc = ERROR_DISK_FULL;
    APIRET closed = DosClose(h);
    return rc != NO_ERROR ? rc : closed;
}

// Notes an -R run; a note that cannot be written is told on handle 2, since
// the summary of -E will leave that run out.
void noteRun(Outcome& o, const std::string& line) {
    // Adds a line to o.err but leaves o.code alone: a registration that worked still ends with
    // DONE when its note is lost.
    APIRET rc = note(line);
    if (rc != NO_ERROR)
        o.err.push_back("DKCREATE: " + notePath() + " cannot be written (" + systemMessage(rc) +
                        "); the summary of -E will not count this line");
}

Outcome fails(int code, const std::string& message) {
    Outcome o;
    o.code = code;
    o.err.push_back("DKCREATE: " + message);
    return o;
}

// Runs the checks that leave the object store alone (pieces, module, version) before the steps
// that change it (class, then object). Every return passes through noteRun, so -E can count the
// run whatever its outcome.
Outcome registerClass(const std::string& rest) {
    Registration r;
    std::string error;
    if (!parseRegistration(rest, r, error)) {
        // r is filled piece by piece, so className is still empty when the line breaks before
        // piece 4. The note is then "failed " with no name, which endRun reports as a line without
        // a class name.
        Outcome o = fails(BAD_LINE, error + "; nothing registered");
        noteRun(o, "failed " + r.className);
        return o;
    }
    auto refuse = [&](int code, const std::string& message) {
        Outcome o = fails(code, message);
        noteRun(o, "failed " + r.className);
        return o;
    };

    // Asks only whether the path exists and is not a folder; the DLL is not loaded here.
    FILESTATUS3 st;
    APIRET rc = DosQueryPathInfo(r.module.c_str(), FIL_STANDARD, &st, sizeof st);
    if (rc == NO_ERROR && (st.attrFile & FILE_DIRECTORY))
        return refuse(BAD_LINE, piece(3) + ": " + r.module + " is a folder, not a DLL; nothing registered");
    if (rc != NO_ERROR)
        return refuse(BAD_LINE, piece(3) + ": " + r.module + " is not a file on this machine (" + systemMessage(rc) +
                                    "); nothing registered");

    int version = majorVersion();
    if (version < 20)
        return refuse(REFUSED, "desktop classes are a service of system version 20; this machine runs version " +
                                   std::to_string(version) + ". Run this line again on the newer system; nothing registered");

    if (!WinRegisterObjectClass(r.className.c_str(), r.module.c_str()))
        return refuse(REFUSED, "the desktop refused to register class " + r.className +
                                   " (piece 4, the class name) with module " + r.module +
                                   ": a built-in class has that name, or the object store cannot be written; "
                                   "nothing registered");

    HOBJECT h = WinCreateObject(r.className.c_str(), r.title.c_str(), r.setup.c_str(), r.location.c_str(),
                                CO_REPLACEIFEXISTS);
    bool onDesktop = false;
    // The second try is left out when the location already is the desktop, as it would repeat the
    // same call. onDesktop later picks both the message and the note.
    if (!h && r.location != DK_DESKTOP_ID) {
        h = WinCreateObject(r.className.c_str(), r.title.c_str(), r.setup.c_str(), DK_DESKTOP_ID, CO_REPLACEIFEXISTS);
        onDesktop = h != NULLHANDLE;
    }
    if (!h) {
        // Only a registration really taken back is noted as withdrawn; endRun then drops the
        // class, even if an earlier run registered it. refuse still notes this run as failed.
        bool undone = WinDeregisterObjectClass(r.className.c_str());
        if (undone) note("withdrawn " + r.className);
        return refuse(REFUSED, "the desktop refused to create the object \"" + r.title + "\" of class " + r.className +
                                   (undone ? "; the registration of the class was taken back"
                                           : "; the registration of the class could not be taken back"));
    }

    Outcome o;
    o.out.push_back("DKCREATE: registered class " + r.className + " (built on " + r.base + "), module " + r.module +
                    ".");
    if (onDesktop)
        o.out.push_back("DKCREATE: the folder " + r.location + " does not exist: created \"" + r.title +
                        "\" on the desktop (" DK_DESKTOP_ID ").");
    else
        o.out.push_back("DKCREATE: created \"" + r.title + "\" in " + r.location + ".");
    // The placement stands before the class name, so endRun can cut it off at a fixed length and
    // keep any blanks in the name.
    noteRun(o, std::string(onDesktop ? "registered desktop " : "registered folder ") + r.className);
    return o;
}

// The notes of the -R runs since the last -E, then none.
Outcome endRun() {
    Outcome o;
    std::string path = notePath();
    std::string text;
    FILESTATUS3 st;
    APIRET rc = DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st);
    // Taken before rc is cleared below, because it decides both whether the file is read and
    // whether it is deleted at the end.
    bool existed = rc == NO_ERROR;
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) rc = NO_ERROR;  // no -R run since the last -E
    if (existed) {
        HFILE h = 0;
        ULONG action = 0;
        rc = DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                     OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr);
        // Zero bytes without an error is the end of the file and leaves rc at NO_ERROR. A read
        // error stays in rc, and the test below then returns before the note file is deleted, so
        // its runs remain for a later -E.
        if (rc == NO_ERROR) {
            char buf[4096];
            ULONG got = 0;
            while ((rc = DosRead(h, buf, sizeof buf, &got)) == NO_ERROR && got > 0) text.append(buf, got);
            DosClose(h);
        }
    }
    if (rc != NO_ERROR) return fails(REFUSED, path + " cannot be read (" + systemMessage(rc) + ")");

    // Each registered class once, in the order first registered, placed as
    // its last run placed it (a class whose registration a failed run took
    // back is left out); every failed run.
    std::vector<std::pair<std::string, bool>> registered;  // class, on the desktop
    std::vector<std::string> failed;
    // Removing one entry is enough, because a class is added only when the list does not hold it
    // yet.
    auto forget = [&](const std::string& name) {
        for (size_t i = 0; i < registered.size(); ++i)
            if (registered[i].first == name) {
                registered.erase(registered.begin() + static_cast<long>(i));
                return true;
            }
        return false;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t blankAt = line.find(' ');
        std::string kind = line.substr(0, blankAt);
        // "registered desktop DK Sample" gives the kind "registered" and the name "desktop DK
        // Sample"; the branch below then cuts 8 characters and keeps "DK Sample". A registered
        // line with neither placement is skipped.
        std::string name = blankAt == std::string::npos ? "" : line.substr(blankAt + 1);
        if (kind == "registered") {
            bool desktop = name.compare(0, 8, "desktop ") == 0;
            if (!desktop && name.compare(0, 7, "folder ") != 0) continue;
            name = name.substr(desktop ? 8 : 7);
            bool known = false;
            // A repeated class keeps its position and takes the newer placement: "registered
            // folder A" followed by "registered desktop A" gives one entry, shown as A (on the
            // desktop).
            for (auto& [c, onDesktop] : registered)
                if (c == name) {
                    onDesktop = desktop;
                    known = true;
                }
            if (!known) registered.push_back({name, desktop});
        } else if (kind == "withdrawn") {
            forget(name);
        } else if (kind == "failed") {
            // Failures are not merged, so a class that failed twice counts as two lines. A failure
            // alone does not remove an earlier registration of the class from the list; only a
            // withdrawn note does.
            failed.push_back(name.empty() ? "(a line without a class name)" : name);
        }
    }

    std::string summary = "DKCREATE: ";
    if (registered.empty()) {
        summary += "no class registered";
    } else {
        summary += std::to_string(registered.size()) + (registered.size() == 1
                                                            ? " class registered with its object: "
                                                            : " classes registered with their objects: ");
        for (size_t i = 0; i < registered.size(); ++i)
            summary += (i ? ", " : "") + registered[i].first + (registered[i].second ? " (on the desktop)" : "");
    }
    if (!failed.empty()) {
        summary += "; " + std::to_string(failed.size()) + (failed.size() == 1 ? " line failed: " : " lines failed: ");
        for (size_t i = 0; i < failed.size(); ++i) summary += (i ? ", " : "") + failed[i];
    }
    o.out.push_back(summary + ".");
    if (existed) {
        // Deleting starts the next count from nothing. A failed delete adds an error line, while
        // the exit code still depends only on the failed runs.
        APIRET del = DosDelete(path.c_str());
        if (del != NO_ERROR)
            o.err.push_back("DKCREATE: " + path + " cannot be removed (" + systemMessage(del) +
                            "); the next -E will count these runs again");
    }
    o.code = failed.empty() ? DONE : SOME_FAILED;
    return o;
}

}  // namespace

std::vector<std::string> usage() {
    return {
        "Usage: DKCREATE -R BASE MODULE \"CLASS\" \"SETUP\" \"TITLE\" \"LOCATION\"",
        "       DKCREATE -E",
        "",
        "  -R  registers the desktop class CLASS, implemented by the DLL MODULE (its full",
        "      path), and creates an object of it titled TITLE, with the setup string",
        "      SETUP, in the folder whose object id is LOCATION; when that folder does",
        "      not exist, on the desktop. BASE names the class the new one builds on.",
        "  -E  ends the registrations: one line tells what the -R runs since the",
        "      last -E registered, and which failed.",
        "",
        "Example:",
        "  DKCREATE -R DKProgram D:\\ZOROZA20\\DLL\\DESKCLS.DLL \"DKSample\"",
        "           \"ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO\"",
        "           \"Desktop Class Sample\" \"<DK_CSAMPLE>\"",
        "",
        "Exit codes: 0 done, 1 usage, 2 a line it cannot use, 3 the system refused,",
        "4 (-E) a registration since the last -E failed.",
    };
}

bool parseRegistration(const std::string& s, Registration& r, std::string& error) {
    // One cursor shared by the lambdas below: each reads its piece from at and, on success, leaves
    // at just behind it, so they must be called in the order of the line.
    size_t at = 0;
    auto skip = [&] {
        while (at < s.size() && blank(s[at])) ++at;
    };
    auto quoted = [&](int n, std::string& out) {
        skip();
        if (at >= s.size()) {
            error = piece(n) + " is missing";
            return false;
        }
        if (s[at] != '"') {
            size_t end = at;
            while (end < s.size() && !blank(s[end])) ++end;
            error = piece(n) + " must stand in double quotes, not " + s.substr(at, end - at);
            return false;
        }
        size_t close = s.find('"', at + 1);
        if (close == std::string::npos) {
            error = piece(n) + ": the double quotes are unbalanced (no closing quote)";
            return false;
        }
        out = s.substr(at + 1, close - at - 1);
        at = close + 1;
        // In "A"B" the piece read is A, and the B touching its closing quote fails the line here
        // instead of being taken for the start of the next piece.
        if (at < s.size() && !blank(s[at])) {
            error = piece(n) + ": the double quotes are unbalanced (text follows the closing quote of \"" + out +
                    "\")";
            return false;
        }
        return true;
    };
    // Reads up to the next blank. A leading quote hands over to quoted, which lets a module path
    // contain blanks; a quote further in, as in AB"C, is an error.
    auto word = [&](int n, std::string& out) {
        skip();
        if (at < s.size() && s[at] == '"') return quoted(n, out);
        if (at >= s.size()) {
            error = piece(n) + " is missing";
            return false;
        }
        size_t end = at;
        while (end < s.size() && !blank(s[end])) ++end;
        out = s.substr(at, end - at);
        at = end;
        if (out.find('"') != std::string::npos) {
            error = piece(n) + ": the double quotes are unbalanced (" + out + ")";
            return false;
        }
        return true;
    };
    // The chain stops at the first piece that fails, so error keeps that piece's message and r
    // keeps what was read before it.
    if (!word(2, r.base) || !word(3, r.module) || !quoted(4, r.className) || !quoted(5, r.setup) ||
        !quoted(6, r.title) || !quoted(7, r.location))
        return false;
    skip();
    if (at < s.size()) {
        std::string extra = s.substr(at);
        error = "text after " + piece(7) + ": " + extra +
                (extra.find('"') != std::string::npos ? " (the double quotes are unbalanced)" : "");
        return false;
    }
    // Quotes let a piece be present yet empty, which the lambdas accept. Piece 5 is not in this
    // list: an empty setup string is allowed, and checkSetup returns true for it.
    const std::pair<int, const std::string*> required[] = {
        {2, &r.base}, {3, &r.module}, {4, &r.className}, {6, &r.title}, {7, &r.location}};
    for (auto [n, text] : required)
        if (text->empty()) {
            error = piece(n) + " is empty";
            return false;
        }
    if (!checkSetup(r.setup, error)) return false;
    if (!objectId(r.location)) {
        error = piece(7) + " is not an object id of the form <NAME>: " + r.location;
        return false;
    }
    return true;
}

// Splits off the first word as the option. Only that copy is raised to upper case, since rest
// holds names and titles whose case must stay. The option must stand alone: "-RDKProgram" is one
// word and counts as unknown.
Outcome run(const std::string& argString) {
    size_t at = 0;
    while (at < argString.size() && blank(argString[at])) ++at;
    size_t end = at;
    while (end < argString.size() && !blank(argString[end])) ++end;
    std::string option = argString.substr(at, end - at);
    for (char& c : option) c = upper(c);
    std::string rest = argString.substr(end);

    if (option == "-R" || option == "/R") return registerClass(rest);
    if (option == "-E" || option == "/E") {
        size_t more = 0;
        while (more < rest.size() && blank(rest[more])) ++more;
        if (more < rest.size()) return fails(BAD_LINE, "-E takes nothing after it, not " + rest.substr(more));
        return endRun();
    }
    Outcome o;
    if (option == "-?" || option == "/?" || option == "-H" || option == "/H" || option == "--HELP") {
        o.out = usage();
        return o;
    }
    // Reached with an unknown option or none. The message quotes the option from argString, as it
    // was typed, and a line of blanks alone gets just the usage text.
    o.code = USAGE;
    if (!option.empty()) o.err.push_back("DKCREATE: unknown option " + argString.substr(at, end - at));
    std::vector<std::string> text = usage();
    o.err.insert(o.err.end(), text.begin(), text.end());
    return o;
}

}  // namespace dkcreate
