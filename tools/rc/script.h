// The resource compiler's reading of a .RC file: the resources it declares,
// with every number kept as the C expression the program's build evaluates.
//
// Ids and styles are C expressions because most of their names (DID_OK,
// VK_F2, FS_DLGBORDER ...) are the toolkit's, which the compiler does not
// read: the generated C source includes the toolkit's headers, and a name
// neither the .RC nor its own headers define is left for the C compiler,
// whose error then points at the .RC line (#line). Names the .RC's own
// headers define are replaced by their values here, so the generated source
// needs none of those headers (their #include paths are the system's, with
// "\" and any case of letters).
//
// The .RC is outside input: no fixed buffers, and an #include or rcinclude
// of a quoted name must stay inside the program's folder (that of the .RC
// file unless the options name one that holds it); an
// angle-bracket #include names a toolkit header (a plain file name found in
// one of the toolkit's include folders) and is passed on to the output.
#ifndef ZEL_TOOLS_RC_SCRIPT_H
#define ZEL_TOOLS_RC_SCRIPT_H

#include <filesystem>
#include <string>
#include <vector>

namespace zel::rc {

// Where a resource or an item was written: for error messages and #line.
struct Place {
    std::string file;  // as the messages show it: relative to the .RC's folder
    int line = 0;
};

// A C expression ("(30 + 1)", "VK_F2", "0x0010 | WS_TABSTOP").
struct Expr {
    std::string c;
};

struct MenuItem {
    Place at;
    bool separator = false;
    std::string text;
    Expr id, style, attr;  // style empty: MIS_TEXT
    bool submenu = false;
    std::vector<MenuItem> items;
};

struct Menu {
    Place at;
    Expr id;
    std::vector<MenuItem> items;
};

struct Accel {
    Place at;
    Expr key, cmd, flags;
};

struct AccelTable {
    Place at;
    Expr id;
    std::vector<Accel> entries;
};

struct DialogItem {
    Place at;
    std::string klass;  // the WC_* name
    std::string text;
    Expr id, style;
    Expr x, y, cx, cy;
};

struct Dialog {
    Place at;
    Expr id;
    std::string title;
    Expr x, y, cx, cy, style, createFlags;
    std::vector<DialogItem> items;
};

struct String {
    Place at;
    Expr id;
    std::string text;
};

struct HelpItem {
    Place at;
    Expr window, subTable, extPanel;
};
struct HelpTable {
    Place at;
    Expr id;
    std::vector<HelpItem> items;
};
struct HelpSubItem {
    Place at;
    Expr item, panel;
};
struct HelpSubTable {
    Place at;
    Expr id;
    std::vector<HelpSubItem> items;
};

struct Script {
    std::vector<std::string> toolkitIncludes;  // <...> names, in order, once each
    std::vector<Menu> menus;
    std::vector<AccelTable> accelTables;
    std::vector<Dialog> dialogs;
    std::vector<String> strings;
    std::vector<HelpTable> helpTables;
    std::vector<HelpSubTable> helpSubTables;
};

struct Options {
    std::vector<std::filesystem::path> toolkitIncludeDirs;
    std::filesystem::path programFolder;  // empty: the .RC file's folder
};

// Reads the .RC file at path (and what it includes); false with "FILE:LINE:
// message" in error.
bool parseFile(const std::filesystem::path& path, const Options& options, Script& script, std::string& error);
// The same for a .RC given as text, named name, in folder dir.
bool parseText(const std::string& text, const std::string& name, const std::filesystem::path& dir,
               const Options& options, Script& script, std::string& error);

// The C source that holds the resources and registers them for the
// program's own module before main runs.
std::string emitC(const Script& script, const std::string& sourceName);

}  // namespace zel::rc

#endif
