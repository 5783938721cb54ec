// The C source of a .RC file's resources: the platform's resource tables
// (zel/include/zel/win.h, RESOURCES), registered for the program's own module
// by a constructor, so that the program's WinLoadMenu, WinDlgBox,
// WinLoadAccelTable ... (NULLHANDLE, id) find them from the start of main.
//
// Each entry is preceded by a #line naming its place in the .RC, so that a
// name the toolkit's headers lack is reported at the .RC line that uses it.
#include "script.h"

#include <cstdio>
#include <sstream>

namespace zel::rc {

namespace {

// Builds a C string literal. Bytes outside printable ASCII become an octal escape of exactly three
// digits, the most C reads for one, so a digit that follows in the text is not taken into it: byte
// 1 followed by the character 2 gives \0012, which C reads as two characters. The loop variable is
// unsigned so that bytes from 0x80 up compare and print as 128 to 255, not as negative numbers.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\%03o", c);
                    out += b;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Builds the C text in one stream. A resource's item array goes to the stream at once, while the
// table entry that names it waits in a vector until all arrays of that kind are out, since C needs
// an array declared before an initializer uses it and one initializer cannot be interrupted by
// another.
class Writer {
public:
    explicit Writer(const Script& s) : s_(s) {}

    std::string run(const std::string& sourceName) {
        o_ << "/* The resources of " << sourceName
           << ", written by the resource compiler (tools/rc): the program's\n"
              "   tables, registered for its own module before main runs. */\n"
              "#define INCL_WIN\n";
        // INCL_WIN is already defined above, as a macro must be to have an effect on the headers
        // included after it.
        for (const std::string& h : s_.toolkitIncludes) o_ << "#include <" << h << ">\n";
        if (s_.toolkitIncludes.empty()) o_ << "#include <zel/zel.h>\n";
        o_ << "\n";

        std::vector<std::string> menus;  // the RESMENU entries: every top-level menu first
        int n = 0;
        std::vector<std::pair<const MenuItem*, std::string>> subs;
        for (const Menu& m : s_.menus) {
            std::string name = "menuItems" + std::to_string(n++);
            items(name, m.items, subs);
            // An empty menu still gets an array with one filler row, so its count is a literal 0;
            // sizeof would give 1.
            menus.push_back(line(m.at) + "    {(USHORT)(" + m.id.c + "), " +
                            (m.items.empty() ? "0" : count(name)) + ", " + name + "},\n");
        }
        // Each pull-down is a menu of its own, under the id of the item that opens it.
        for (size_t i = 0; i < subs.size(); ++i) {
            // The outer loop goes by index and reads the size afresh because items() below may
            // append deeper pull-downs, which are then handled in later turns.
            const MenuItem* it = subs[i].first;
            // This must be a copy: an append to subs may move its elements, and items() would be
            // left with a reference to a freed name.
            std::string name = subs[i].second;  // items() adds to subs
            items(name, it->items, subs);
            menus.push_back(line(it->at) + "    {(USHORT)(" + it->id.c + "), " +
                            (it->items.empty() ? "0" : count(name)) + ", " + name + "},\n");
        }
        table("RESMENU", "menus", menus);

        std::vector<std::string> accels;
        n = 0;
        for (const AccelTable& a : s_.accelTables) {
            std::string name = "accels" + std::to_string(n++);
            // rows() writes the item array straight to the stream and hands back only the count
            // text, so this call has to come before table() writes the entry.
            std::string c = rows("ACCEL", name, a.entries, "0, 0, 0", [](const Accel& e) {
                return "(USHORT)(" + e.flags.c + "), (USHORT)(" + e.key.c + "), (USHORT)(" + e.cmd.c + ")";
            });
            accels.push_back(line(a.at) + "    {(USHORT)(" + a.id.c + "), " + c + ", " + name + "},\n");
        }
        table("RESACCELTABLE", "accelTables", accels);

        std::vector<std::string> dialogs;
        n = 0;
        for (const Dialog& d : s_.dialogs) {
            std::string name = "dialogItems" + std::to_string(n++);
            std::string c = rows("DLGITEM", name, d.items, "0, 0, 0, 0, 0, 0, 0, 0", [](const DialogItem& i) {
                // The class goes out as it stands, neither quoted nor cast, so it must already be
                // a valid C expression; the text next to it is quoted here.
                return i.klass + ", (USHORT)(" + i.id.c + "), " + quoted(i.text) + ", (ULONG)(" + i.style.c +
                       "), " + dims(i.x, i.y, i.cx, i.cy);
            });
            dialogs.push_back(line(d.at) + "    {(USHORT)(" + d.id.c + "), " + quoted(d.title) + ", (ULONG)(" +
                              d.createFlags.c + "), (ULONG)(" + d.style.c + "), " + dims(d.x, d.y, d.cx, d.cy) +
                              ", " + c + ", " + name + "},\n");
        }
        table("DLGTEMPLATE", "dialogs", dialogs);

        std::vector<std::string> strings;
        for (const String& s : s_.strings)
            strings.push_back(line(s.at) + "    {(USHORT)(" + s.id.c + "), " + quoted(s.text) + "},\n");
        // Strings have no item arrays, so their entries go directly into the table.
        table("RESSTRING", "strings", strings);

        std::vector<std::string> helps;
        n = 0;
        for (const HelpTable& h : s_.helpTables) {
            std::string name = "helpItems" + std::to_string(n++);
            std::string c = rows("RESHELPITEM", name, h.items, "0, 0, 0", [](const HelpItem& i) {
                return "(USHORT)(" + i.window.c + "), (USHORT)(" + i.subTable.c + "), (USHORT)(" + i.extPanel.c +
                       ")";
            });
            helps.push_back(line(h.at) + "    {(USHORT)(" + h.id.c + "), " + c + ", " + name + "},\n");
        }
        table("RESHELPTABLE", "helpTables", helps);

        std::vector<std::string> subTables;
        n = 0;
        for (const HelpSubTable& h : s_.helpSubTables) {
            std::string name = "helpSubItems" + std::to_string(n++);
            std::string c = rows("RESHELPSUBITEM", name, h.items, "0, 0", [](const HelpSubItem& i) {
                return "(USHORT)(" + i.item.c + "), (USHORT)(" + i.panel.c + ")";
            });
            subTables.push_back(line(h.at) + "    {(USHORT)(" + h.id.c + "), " + c + ", " + name + "},\n");
        }
        table("RESHELPSUBTABLE", "helpSubTables", subTables);

        // The initializer is positional: the pairs of count and array must stay in the order of
        // the fields of RESOURCES, including the literal pair of zeros.
        o_ << "static const RESOURCES resources = {\n"
           << "    " << ref("strings", strings) << ",\n"
           << "    " << ref("menus", menus) << ",\n"
           << "    " << ref("accelTables", accels) << ",\n"
           << "    " << ref("dialogs", dialogs) << ",\n"
           << "    0, 0,\n"
           << "    " << ref("helpTables", helps) << ",\n"
           << "    " << ref("helpSubTables", subTables) << ",\n"
           << "};\n\n"
           << "__attribute__((constructor)) static void registerResources(void) {\n"
           << "    WinRegisterResources(NULLHANDLE, &resources);\n"
           << "}\n";
        return o_.str();
    }

private:
    // The directive numbers the line after it, so the entry must follow directly, and the text
    // before it must have ended its line.
    static std::string line(const Place& at) {
        return "#line " + std::to_string(at.line) + " " + quoted(at.file) + "\n";
    }
    // The division is left to the C compiler and holds only for the name of a true array, not for
    // a pointer.
    static std::string count(const std::string& name) {
        return "(ULONG)(sizeof " + name + " / sizeof " + name + "[0])";
    }
    // The parentheses make each cast cover the whole expression: for 10 + 5 it applies to 15, not
    // to the 10 alone.
    static std::string dims(const Expr& x, const Expr& y, const Expr& cx, const Expr& cy) {
        return "(SHORT)(" + x.c + "), (SHORT)(" + y.c + "), (SHORT)(" + cx.c + "), (SHORT)(" + cy.c + ")";
    }
    // Must agree with table(), which writes no array for an empty list; the zeros avoid naming an
    // undeclared one.
    static std::string ref(const std::string& name, const std::vector<std::string>& entries) {
        return entries.empty() ? "0, 0" : count(name) + ", " + name;
    }

    // Writes one menu level and queues its pull-downs in subs instead of descending, as their
    // arrays cannot start inside this one.
    void items(const std::string& name, const std::vector<MenuItem>& list,
               std::vector<std::pair<const MenuItem*, std::string>>& subs) {
        o_ << "static const RESMENUITEM " << name << "[] = {\n";
        // Iterates by reference because the address of the item is kept in subs and must point
        // into the script, not at a loop copy.
        for (const MenuItem& i : list) {
            o_ << line(i.at);
            if (i.separator) {
                o_ << "    {0, 0, MIS_SEPARATOR, 0, 0},\n";
                continue;
            }
            std::string style = i.style.c.empty() ? "MIS_TEXT" : i.style.c;
            if (i.submenu) {
                style += " | MIS_SUBMENU";
                // The size is read before the append, so the number equals the entry's index; one
                // subs serves all menus, which keeps the names unique.
                subs.push_back({&i, "pullDownItems" + std::to_string(subs.size())});
            }
            std::string attr = i.attr.c.empty() ? "0" : i.attr.c;
            // The last field repeats the item's id for a pull-down, the same id under which run()
            // enters that menu in the table.
            o_ << "    {" << quoted(i.text) << ", (USHORT)(" << i.id.c << "), (USHORT)(" << style << "), (USHORT)("
               << attr << "), " << (i.submenu ? "(USHORT)(" + i.id.c + ")" : std::string("0")) << "},\n";
        }
        if (list.empty()) o_ << "    {0, 0, MIS_SEPARATOR, 0, 0},\n";
        o_ << "};\n";
    }

    // The array of a resource's rows (one row of zeros when it has none, as
    // C takes no empty array); returns the count its entry gives.
    template <typename Item, typename Row>
    std::string rows(const char* type, const std::string& name, const std::vector<Item>& items, const char* zeros,
                     Row row) {
        o_ << "static const " << type << " " << name << "[] = {\n";
        for (const Item& i : items) o_ << line(i.at) << "    {" << row(i) << "},\n";
        if (items.empty()) o_ << "    {" << zeros << "},\n";
        o_ << "};\n";
        // The filler row is not counted.
        return items.empty() ? "0" : count(name);
    }

    // Entries arrive complete, with their #line, braces, comma and line end.
    void table(const char* type, const std::string& name, const std::vector<std::string>& entries) {
        if (entries.empty()) return;
        o_ << "static const " << type << " " << name << "[] = {\n";
        for (const std::string& e : entries) o_ << e;
        o_ << "};\n\n";
    }

    // Held by reference, so the script must outlive the writer and stay unchanged while subs
    // points into it.
    const Script& s_;
    std::ostringstream o_;
};

}  // namespace

// Each call uses a fresh Writer, since run() only appends to its stream.
std::string emitC(const Script& script, const std::string& sourceName) { return Writer(script).run(sourceName); }

}  // namespace zel::rc
