// The resource compiler's reader of .RC files. Oracle: a refused file names
// a line within it ("FUZZ.RC:LINE: message"); an accepted one becomes C whose
// string literals all end on their line, and every number of it is a C
// expression of names, numbers, + - | and balanced parentheses only, so that
// nothing a .RC holds can end an entry of the generated tables early or add
// code of its own to them.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "script.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zel::rc;

void checkExpr(const Expr& e) {
    int depth = 0;
    for (char c : e.c) {
        bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) std::abort();
        } else if (!word && c != ' ' && c != '+' && c != '-' && c != '|') {
            std::abort();
        }
    }
    if (depth != 0) std::abort();
}

void checkItems(const std::vector<MenuItem>& items) {
    for (const MenuItem& i : items) {
        for (const Expr* e : {&i.id, &i.style, &i.attr}) checkExpr(*e);
        checkItems(i.items);
    }
}

// Every string literal of the C text ends on the line it begins on.
void checkLiterals(const std::string& c) {
    bool inString = false, escaped = false;
    for (char ch : c) {
        if (ch == '\0') std::abort();
        if (!inString) {
            inString = ch == '"';
            continue;
        }
        if (ch == '\n') std::abort();
        if (escaped) escaped = false;
        else if (ch == '\\') escaped = true;
        else if (ch == '"') inString = false;
    }
    if (inString) std::abort();
}

// A folder of its own: the program's folder is empty (the file's quoted
// includes find nothing), the toolkit's holds an empty zel.h.
const fs::path& folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("rc-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d / "program");
        fs::create_directories(d / "toolkit");
        std::ofstream(d / "toolkit" / "zel.h").flush();
        return d;
    }();
    // The folder goes when the run ends, so runs leave nothing in the
    // temporary folder (registered once dir is made, so it runs before
    // dir's own destructor).
    static const bool removedAtExit = [] { return std::atexit([] { fs::remove_all(folder()); }) == 0; }();
    (void)removedAtExit;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    Options options;
    options.toolkitIncludeDirs = {folder() / "toolkit"};
    if (!parseText(text, "FUZZ.RC", folder() / "program", options, script, error)) {
        size_t lines = 1;
        for (char c : text) lines += c == '\n';
        const std::string prefix = "FUZZ.RC:";
        if (error.compare(0, prefix.size(), prefix) != 0) std::abort();
        size_t end = error.find(':', prefix.size());
        if (end == std::string::npos || end == prefix.size()) std::abort();
        long line = std::strtol(error.c_str() + prefix.size(), nullptr, 10);
        if (line < 1 || static_cast<size_t>(line) > lines) std::abort();
        return 0;
    }
    for (const Menu& m : script.menus) {
        checkExpr(m.id);
        checkItems(m.items);
    }
    for (const AccelTable& t : script.accelTables) {
        checkExpr(t.id);
        for (const Accel& a : t.entries)
            for (const Expr* e : {&a.key, &a.cmd, &a.flags}) checkExpr(*e);
    }
    for (const Dialog& d : script.dialogs) {
        for (const Expr* e : {&d.id, &d.x, &d.y, &d.cx, &d.cy, &d.style, &d.createFlags}) checkExpr(*e);
        for (const DialogItem& i : d.items)
            for (const Expr* e : {&i.id, &i.style, &i.x, &i.y, &i.cx, &i.cy}) checkExpr(*e);
    }
    for (const String& s : script.strings) checkExpr(s.id);
    for (const HelpTable& t : script.helpTables) {
        checkExpr(t.id);
        for (const HelpItem& i : t.items)
            for (const Expr* e : {&i.window, &i.subTable, &i.extPanel}) checkExpr(*e);
    }
    for (const HelpSubTable& t : script.helpSubTables) {
        checkExpr(t.id);
        for (const HelpSubItem& i : t.items)
            for (const Expr* e : {&i.item, &i.panel}) checkExpr(*e);
    }
    checkLiterals(emitC(script, "FUZZ.RC"));
    return 0;
}
