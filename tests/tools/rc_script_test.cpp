// The resource compiler's reading of .RC files (tools/rc): what each
// statement becomes, and the faults it refuses with their file and line.
#include "script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace zel::rc;

namespace {

class RcScript : public ::testing::Test {
protected:
    fs::path root;
    fs::path toolkit;
    Options options;

    // The folders come first, because an output stream creates no parent folder and put() reports
    // no failure. The files get upper-case names while the scripts ask for "prog.h" and <zel.h>,
    // so the tests also need a lookup that ignores case.
    void SetUp() override {
        std::random_device rd;
        // The random number keeps test processes that run side by side out of each other's tree,
        // which TearDown() deletes whole.
        root = fs::temp_directory_path() / ("rc_test_" + std::to_string(rd()));
        toolkit = root / "toolkit";
        fs::create_directories(root / "PROG" / "SUB");
        fs::create_directories(toolkit);
        put(toolkit / "ZEL.H", "/* the toolkit's */\n");
        // The prototype on the last line is plain C: a header may hold it without being refused,
        // whereas an unknown statement in the .RC itself is a fault. IDM_NEXT refers to IDM_BASE,
        // so it comes to 30 + 2 = 32.
        put(root / "PROG" / "PROG.H",
            "/* ids */\n#define ID_MAIN 1\n#define IDM_BASE 30\n"
            "#define IDM_NEXT (IDM_BASE + 2)\nint notAResource(void);\n");
        // This file really exists, so refusing "..\SECRET.H" has to come from where it lies, not
        // from a failed search.
        put(root / "SECRET.H", "#define X 1\n");
        options.toolkitIncludeDirs = {toolkit};
    }
    void TearDown() override { fs::remove_all(root); }

    // Binary mode writes the bytes as given. The temporary stream closes at the end of the
    // statement, so the file is complete before anything reads it.
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // The text is not written to disk; "PROG.RC" is the name that messages and positions carry.
    // `dir` is the folder, below root, from which the script's includes are resolved.
    bool parse(const std::string& text, Script& s, std::string& error, const std::string& dir = "PROG") {
        return parseText(text, "PROG.RC", root / dir, options, s, error);
    }
};

TEST_F(RcScript, MenusKeepTheirTreeTextsAndIdsFromTheProgramsHeader) {
    Script s;
    std::string error;
    ASSERT_TRUE(
        parse("#include <zel.h>\n"
              "#include \"prog.h\"\n"
              "MENU ID_MAIN\n"
              "BEGIN\n"
              "    SUBMENU \"~Colour\", 20\n"
              "    BEGIN\n"
              "        MENUITEM \"~Grey\\tF2\", IDM_BASE + 1\n"
              "        MENUITEM SEPARATOR\n"
              "        MENUITEM \"~Next\", IDM_NEXT, MIS_TEXT, MIA_CHECKED\n"
              "    END\n"
              "    MENUITEM \"E~xit\", 0x10   // a comment\n"
              "END\n",
              s, error))
        << error;
    ASSERT_EQ(s.menus.size(), 1u);
    // A toolkit header is kept by name, spelled as in the script and not as on disk (ZEL.H), so
    // that emitC() can include it again.
    EXPECT_EQ(s.toolkitIncludes, std::vector<std::string>{"zel.h"});
    const Menu& m = s.menus[0];
    EXPECT_EQ(m.id.c, "1");
    EXPECT_EQ(m.at.line, 3);
    ASSERT_EQ(m.items.size(), 2u);
    ASSERT_TRUE(m.items[0].submenu);
    const std::vector<MenuItem>& pull = m.items[0].items;
    ASSERT_EQ(pull.size(), 3u);
    // The script holds a backslash and a t. Parsing makes them one tab character, and emitC() has
    // to write the escape again, as checked below.
    EXPECT_EQ(pull[0].text, "~Grey\tF2");
    EXPECT_EQ(pull[0].id.c, "31");
    EXPECT_TRUE(pull[1].separator);
    EXPECT_EQ(pull[2].id.c, "32");  // (IDM_BASE + 2), folded
    // No header read here defines MIA_CHECKED, so the name stays as it is for the C compiler to
    // resolve, while known macros are folded to numbers.
    EXPECT_EQ(pull[2].attr.c, "MIA_CHECKED");
    EXPECT_EQ(m.items[1].id.c, "16");
    // A leading zero means octal, as in C: 010 is 8. For the same reason 09 is refused in the
    // table of faults.
    Script octal;
    ASSERT_TRUE(parse("STRINGTABLE BEGIN 010, \"eight\" END\n", octal, error)) << error;
    EXPECT_EQ(octal.strings[0].id.c, "8");

    std::string c = emitC(s, "PROG.RC");
    EXPECT_NE(c.find("#include <zel.h>"), std::string::npos);
    // An item that gives only text and id gets MIS_TEXT as its style and 0 as its attribute; the
    // last 0 says that it opens no submenu.
    EXPECT_NE(c.find("{\"~Grey\\tF2\", (USHORT)(31), (USHORT)(MIS_TEXT), (USHORT)(0), 0}"), std::string::npos)
        << c;
    // the pull-down is a menu of its own under the id of the item that opens it
    EXPECT_NE(c.find("{\"~Colour\", (USHORT)(20), (USHORT)(MIS_TEXT | MIS_SUBMENU), (USHORT)(0), (USHORT)(20)}"),
              std::string::npos)
        << c;
    EXPECT_NE(c.find("#line 7 \"PROG.RC\""), std::string::npos);
    EXPECT_NE(c.find("WinRegisterResources(NULLHANDLE, &resources)"), std::string::npos);
}

TEST_F(RcScript, AcceleratorsDialogsStringsAndHelpTables) {
    Script s;
    std::string error;
    ASSERT_TRUE(
        parse("#define IDD 100\n"
              "ACCELTABLE 1\n"
              "{\n"
              "    VK_F2, 22, VIRTUALKEY, SHIFT\n"
              "    \"x\", 23, CONTROL\n"
              "    \"^C\", 24\n"
              "}\n"
              "DLGTEMPLATE IDD LOADONCALL MOVEABLE\n"
              "BEGIN\n"
              "    DIALOG \"Your \"\"Name\"\"\", IDD, 60, 60, 200, 70, FS_DLGBORDER, FCF_TITLEBAR\n"
              "    BEGIN\n"
              "        LTEXT \"Name:\", -1, 10, 44, 40, 8\n"
              "        ENTRYFIELD \"\", 101, 52, 44, 136, 8, ES_MARGIN\n"
              "        DEFPUSHBUTTON \"OK\", DID_OK, 40, 10, 45, 14\n"
              "        AUTOCHECKBOX \"Keep\", 102, 40, 30, 45, 10, WS_GROUP | WS_DISABLED\n"
              "        LISTBOX 103, 1, 2, 3, 4\n"
              "    END\n"
              "END\n"
              "STRINGTABLE\n"
              "BEGIN\n"
              "    1, \"one\"\n"
              "    2 \"two\"\n"
              "END\n"
              "HELPTABLE 1000\n"
              "BEGIN\n"
              "    HELPITEM 1, 1001, 2000\n"
              "END\n"
              "HELPSUBTABLE 1001\n"
              "BEGIN\n"
              "    HELPSUBITEM 51, 2001\n"
              "END\n",
              s, error))
        << error;
    ASSERT_EQ(s.accelTables.size(), 1u);
    const std::vector<Accel>& a = s.accelTables[0].entries;
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].key.c, "VK_F2");
    // The options become AF_ flags in the order the script gives them.
    EXPECT_EQ(a[0].flags.c, "AF_VIRTUALKEY | AF_SHIFT");
    // A quoted key becomes its character code: 'x' is 120.
    EXPECT_EQ(a[1].key.c, "120");
    // No kind of key is named for "x", so a quoted key counts as AF_CHAR, added after the options.
    // A key given by number or name has no such default and is refused without a kind.
    EXPECT_EQ(a[1].flags.c, "AF_CONTROL | AF_CHAR");
    EXPECT_EQ(a[2].key.c, "3");  // ^C, the control character

    ASSERT_EQ(s.dialogs.size(), 1u);
    const Dialog& d = s.dialogs[0];
    EXPECT_EQ(d.id.c, "100");
    // A doubled quote inside a string stands for one quote character.
    EXPECT_EQ(d.title, "Your \"Name\"");
    EXPECT_EQ(d.style.c, "FS_DLGBORDER");
    EXPECT_EQ(d.createFlags.c, "FCF_TITLEBAR");
    ASSERT_EQ(d.items.size(), 5u);
    EXPECT_EQ(d.items[0].klass, "WC_STATIC");
    EXPECT_EQ(d.items[0].id.c, "-1");
    EXPECT_EQ(d.items[1].klass, "WC_ENTRYFIELD");
    // The script's style is added to the control's defaults and does not replace them.
    EXPECT_EQ(d.items[1].style.c, "ES_LEFT | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE | ES_MARGIN");
    EXPECT_EQ(d.items[2].style.c, "BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE");
    // A style made of several terms is put in brackets, so that it stays one operand when joined
    // to the defaults; the single name ES_MARGIN above needs none.
    EXPECT_EQ(d.items[3].style.c, "BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE | (WS_GROUP | WS_DISABLED)");
    EXPECT_EQ(d.items[4].klass, "WC_LISTBOX");
    // LISTBOX takes no text: its first value, 103, is already the id.
    EXPECT_EQ(d.items[4].text, "");

    ASSERT_EQ(s.strings.size(), 2u);
    // In a string table the comma after the id may be left out, as for entry 2; a MENUITEM without
    // its comma is refused.
    EXPECT_EQ(s.strings[1].text, "two");
    ASSERT_EQ(s.helpTables.size(), 1u);
    EXPECT_EQ(s.helpTables[0].items[0].extPanel.c, "2000");
    ASSERT_EQ(s.helpSubTables.size(), 1u);
    EXPECT_EQ(s.helpSubTables[0].items[0].panel.c, "2001");

    std::string c = emitC(s, "PROG.RC");
    EXPECT_NE(c.find("\"Your \\\"Name\\\"\""), std::string::npos) << c;
    // The window class is written as a bare name for the compiler to resolve, not as a quoted
    // string.
    EXPECT_NE(c.find("{WC_ENTRYFIELD, (USHORT)(101), \"\""), std::string::npos) << c;
}

TEST_F(RcScript, IncludesStayInsideTheProgramsFolderWhateverTheirCaseAndSeparators) {
    // The nested include starts from SUB, the folder of the file that holds it, so "..\prog.h"
    // climbs to PROG and is still inside the program's folder.
    put(root / "PROG" / "SUB" / "TABLE.RC", "#include \"..\\prog.h\"\nSTRINGTABLE BEGIN ID_MAIN, \"x\" END\n");
    Script s;
    std::string error;
    ASSERT_TRUE(parse("rcinclude SUB\\table.rc\n", s, error)) << error;
    ASSERT_EQ(s.strings.size(), 1u);
    EXPECT_EQ(s.strings[0].id.c, "1");
    // The position names the file by its path from the program's folder, with the case found on
    // disk and forward slashes, though the script wrote SUB\table.rc.
    EXPECT_EQ(s.strings[0].at.file, "SUB/TABLE.RC");
    EXPECT_EQ(s.strings[0].at.line, 2);

    // A .RC below the program's folder, which the options name.
    Script t;
    // The script's own folder is now SUB, so "..\PROG.H" is inside only because this option sets
    // the limit at PROG. The fixture is built anew for each test, so the setting does not reach
    // the others.
    options.programFolder = root / "PROG";
    ASSERT_TRUE(parseText("#include \"..\\PROG.H\"\nSTRINGTABLE BEGIN IDM_NEXT, \"y\" END\n", "TABLE.RC",
                          root / "PROG" / "SUB", options, t, error))
        << error;
    // The text passed in is parsed, not the TABLE.RC on disk: that one uses ID_MAIN and would give
    // 1.
    EXPECT_EQ(t.strings[0].id.c, "32");
    EXPECT_EQ(t.strings[0].at.file, "SUB/TABLE.RC");
}

struct Refused {
    const char* text;
    const char* error;  // the whole message, with file and line
};

TEST_F(RcScript, FaultsAreRefusedAtTheirFileAndLine) {
    const Refused table[] = {
        {"MENU 1\nBEGIN\n  MENUITEM \"a\" 2\nEND\n", "PROG.RC:3: ',' expected, not '2'"},
        {"MENU 1\nBEGIN\n  MENUITEM \"a\", 2\n", "PROG.RC:3: END expected before the end of the file"},
        {"MENU 1\n  MENUITEM \"a\", 2\n", "PROG.RC:2: BEGIN expected, not 'MENUITEM'"},
        {"MENU 1 BEGIN\n  MENUITEM \"open, 2\nEND\n", "PROG.RC:2: the string is not closed on its line"},
        {"/* a comment\nthat never ends\n", "PROG.RC:1: the comment is not closed"},
        {"STRINGTABLE BEGIN 1, \"a\\q\" END\n", "PROG.RC:1: unknown escape \\q in a string"},
        {"WINDOW 1\n", "PROG.RC:1: a resource statement expected, not 'WINDOW'"},
        {"ICON 1 PROG.ICO\n", "PROG.RC:1: ICON resources are not supported"},
        {"ACCELTABLE 1 BEGIN VK_F2, 3 END\n",
         "PROG.RC:1: a key given by number needs VIRTUALKEY, SCANCODE or CHAR"},
        {"ACCELTABLE 1 BEGIN \"ab\", 3 END\n",
         "PROG.RC:1: an accelerator's key is one character (or ^ and a letter)"},
        {"ACCELTABLE 1 BEGIN VK_F2, 3, VIRTUALKEY, META END\n",
         "PROG.RC:1: an accelerator option expected, not 'META'"},
        {"DLGTEMPLATE 1 BEGIN DIALOG \"t\", 1, 0, 0, 10, 10 BEGIN\n  BUTTON \"x\", 1, 0, 0, 1, 1\nEND END\n",
         "PROG.RC:2: a control statement expected, not 'BUTTON'"},
        {"STRINGTABLE BEGIN 12abc, \"x\" END\n", "PROG.RC:1: '12abc' is not a number"},
        {"STRINGTABLE BEGIN 09, \"x\" END\n", "PROG.RC:1: '09' is not a number"},
        {"STRINGTABLE BEGIN 1 + , \"x\" END\n", "PROG.RC:1: a number or a name expected, not ','"},
        {"STRINGTABLE BEGIN (1, \"x\" END\n", "PROG.RC:1: ')' expected, not ','"},
        {"STRINGTABLE BEGIN 1; \"x\" END\n", "PROG.RC:1: unexpected character ';'"},
        {"#define LOOP LOOP + 1\nSTRINGTABLE BEGIN LOOP, \"x\" END\n",
         "PROG.RC:2: LOOP is defined in terms of itself"},
        {"#define NAME \"text\"\nSTRINGTABLE BEGIN NAME, \"x\" END\n",
         "PROG.RC:2: a number or a name expected, not a string"},
        {"#define F(x) x\n", "PROG.RC:1: #define F: macros with parameters are not supported"},
        {"#if 1\n#endif\n", "PROG.RC:1: #if is not supported (use #ifdef or #ifndef)"},
        {"#ifdef X\n", "PROG.RC:1: #ifdef without #endif"},
        {"#endif\n", "PROG.RC:1: #endif without #ifdef"},
        {"#error stop\n", "PROG.RC:1: unknown directive #error"},
        {"#include \"..\\SECRET.H\"\n", "PROG.RC:1: \"../SECRET.H\" lies outside the program's folder"},
        {"#include \"/etc/passwd\"\n",
         "PROG.RC:1: \"/etc/passwd\" must be a path relative to the program's folder"},
        {"#include \"C:\\ZEL\\X.H\"\n",
         "PROG.RC:1: \"C:/ZEL/X.H\" must be a path relative to the program's folder"},
        {"#include \"NONE.H\"\n", "PROG.RC:1: cannot find \"NONE.H\""},
        {"#include \"SUB\"\n", "PROG.RC:1: \"SUB\" is not a file"},
        {"#include <stdio.h>\n", "PROG.RC:1: <stdio.h> is not a toolkit header"},
        {"#include <../PROG/PROG.H>\n", "PROG.RC:1: <../PROG/PROG.H> is not a toolkit header"},
        {"#include prog.h\n", "PROG.RC:1: #include takes \"FILE\" or <FILE>"},
        {"rcinclude PROG.RC\n", "PROG.RC:1: \"PROG.RC\" includes itself"},
    };
    put(root / "PROG" / "PROG.RC", "rcinclude PROG.RC\n");  // the file includes itself again
    for (const Refused& r : table) {
        // All rows fail at the same two checks, so the trace is what tells which script was at
        // fault. The checks are EXPECT, so one bad row does not stop the rest.
        SCOPED_TRACE(r.text);
        Script s;
        std::string error;
        EXPECT_FALSE(parse(r.text, s, error));
        EXPECT_EQ(error, std::string(r.error));
    }
    // A NUL in a name to include ends the name for the host's calls: the
    // rest must not be taken for a file that exists (zel.h, PROG.H).
    using namespace std::string_literals;
    // The s suffix keeps the full length; a plain literal turned into a std::string would end at
    // the NUL, and the tail of the directive would be lost. The second text puts the NUL first,
    // which would leave the host an empty name.
    for (const std::string& text : {"#include <zel.h\0x>\n"s, "#include <\0zel.h>\n"s, "#include \"PROG.H\0x\"\n"s}) {
        Script s;
        std::string error;
        EXPECT_FALSE(parse(text, s, error));
        EXPECT_EQ(error, "PROG.RC:1: a file name to include holds a control character");
    }
}

}  // namespace
