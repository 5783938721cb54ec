/*
 * Checks the desktop's object store at two levels: its text form alone, through format() and
 * parse(), and the shell calls that create and replace objects and register classes. The shell
 * tests act through the Win calls and then read the store back from the current machine with
 * readStore(), so a TestMachine has to exist first. The records live in OBJECTS.DAT with a
 * journal, OBJECTS.JNL, beside it. Much of the work is on refusals: a call that fails must return
 * NULLHANDLE or false and leave the stored records as they were.
 */
#include <zel/desktop.h>
#include <zel/dos.h>

#include "objects/store.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using zel::objects::ObjectRecord;
using zel::objects::Store;
using zel::test::TestMachine;

namespace {

// The unnamed parameter makes the caller show that it has a machine; the store itself is read
// through currentMachine(). A failed read is reported and gives an empty Store, so the caller's
// checks go on without an empty optional.
Store Read(const TestMachine&) {
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    EXPECT_TRUE(s) << error;
    return s ? *s : Store{};
}

// Returns the first object with the title, or nullptr. The pointer leads into s and is valid as
// long as that Store lives, so a temporary Store serves just for a test against nullptr in the
// same expression.
const ObjectRecord* Find(const Store& s, const std::string& title) {
    for (const ObjectRecord& o : s.objects)
        if (o.title == title) return &o;
    return nullptr;
}

}  // namespace

// The text holds one record to a line with its fields in quotes, so a line break or a quote within
// a title has to be escaped on the way out and restored on the way in.
TEST(DesktopStore, FormatAndParseRoundTripAwkwardTexts) {
    Store s;
    s.classes.push_back({"DKSample", "E:\\ZOROZA20\\DLL\\DESKCLS.DLL"});
    s.objects.push_back({7, "DKProgram", "Two\nlines \"quoted\"", "<DK_X>", "", "EXENAME=C:\\A.EXE;"});
    std::string error;
    auto back = zel::objects::parse(zel::objects::format(s), error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->classes.size(), 1u);
    EXPECT_EQ(back->classes[0].module, "E:\\ZOROZA20\\DLL\\DESKCLS.DLL");
    ASSERT_EQ(back->objects.size(), 1u);
    EXPECT_EQ(back->objects[0].handle, 7u);
    EXPECT_EQ(back->objects[0].title, "Two\nlines \"quoted\"");
    EXPECT_EQ(back->objects[0].setup, "EXENAME=C:\\A.EXE;");
}

// The bad records are, in turn, one with too few fields, an empty class name, an unknown keyword,
// the handle 0 and extra text after the last field.
TEST(DesktopStore, ParseNamesTheBadLine) {
    std::string error;
    for (const char* bad : {"object 1 \"A\" \"B\"\n", "class \"\" \"m\"\n", "thing \"a\"\n",
                            "object 0 \"a\" \"b\" \"c\" \"\" \"\"\n", "object 1 \"a\" \"b\" \"c\" \"\" \"\" extra\n"}) {
        std::string text = "# head\n\n" + std::string(bad);
        EXPECT_FALSE(zel::objects::parse(text, error)) << bad;
        EXPECT_EQ(error, "line 3: not a class or object record") << bad;
    }
}

// The machine boots from D, which tells the boot drive apart from a fixed C.
TEST(DesktopShell, FoldersAndObjectsLandInTheStoreOnTheBootDrive) {
    zel::test::MachineLayout layout;
    layout.boot = 'D';
    TestMachine m(layout);
    HOBJECT top = WinCreateObject("DKFolder", "Toolkit", "OBJECTID=<DK_T>;ICONFILE=D:\\T.ICO;", "<DK_DESKTOP>",
                                  CO_REPLACEIFEXISTS);
    ASSERT_NE(top, NULLHANDLE);
    // Finds its folder by the object id given in the setup string above, so the folder has to be
    // created first.
    HOBJECT prog = WinCreateObject("DKProgram", "Hello", "EXENAME=D:\\H.EXE", "<DK_T>", CO_FAILIFEXISTS);
    ASSERT_NE(prog, NULLHANDLE);
    EXPECT_NE(prog, top);
    EXPECT_TRUE(m.exists('D', "ZEL/DESKTOP/OBJECTS.DAT"));
    EXPECT_FALSE(m.exists('C', "ZEL/DESKTOP/OBJECTS.DAT"));
    Store s = Read(m);
    // The store keeps the order of creation, which is why the checks below may go by index.
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_EQ(s.objects[0].objectId, "<DK_T>");
    EXPECT_EQ(s.objects[0].location, "<DK_DESKTOP>");
    EXPECT_EQ(s.objects[1].location, "<DK_T>");
    // Without OBJECTID in the setup string the object has no id, and the setup text is stored as
    // it was passed, with no semicolon added.
    EXPECT_EQ(s.objects[1].objectId, "");
    EXPECT_EQ(s.objects[1].setup, "EXENAME=D:\\H.EXE");
}

// A folder with a program inside is the ground for the refusals below.
TEST(DesktopShell, RefusesWhatCannotBeCreated) {
    TestMachine m;
    ASSERT_NE(WinCreateObject("DKFolder", "F", "OBJECTID=<DK_F>;", "<DK_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
    ASSERT_NE(WinCreateObject("DKProgram", "P", "OBJECTID=<DK_P>;", "<DK_F>", CO_FAILIFEXISTS), NULLHANDLE);
    // Each row is wrong in one way. The setup strings fail for lacking an equals sign, for an id
    // without angle brackets and for taking the desktop's own id. Turning folder F into a program
    // would leave P without a folder.
    struct Case {
        const char *cls, *title, *setup, *location;
        ULONG flags;
    } cases[] = {
        {"DKNoSuch", "A", "", "<DK_DESKTOP>", CO_REPLACEIFEXISTS},      // unknown class
        {"DKProgram", "", "", "<DK_DESKTOP>", CO_REPLACEIFEXISTS},      // no title
        {"DKProgram", "A", "", "<DK_NOWHERE>", CO_REPLACEIFEXISTS},     // unknown location
        {"DKProgram", "A", "", "<DK_P>", CO_REPLACEIFEXISTS},           // a program is no folder
        {"DKProgram", "A", "NOEQUALS;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS},
        {"DKProgram", "A", "OBJECTID=PLAIN;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS},
        {"DKProgram", "A", "OBJECTID=<DK_DESKTOP>;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS},
        {"DKFolder", "F", "OBJECTID=<DK_F>;", "<DK_DESKTOP>", CO_FAILIFEXISTS},   // exists
        {"DKProgram", "F", "OBJECTID=<DK_F>;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS},  // folder with contents
        {"DKFolder", "F", "OBJECTID=<DK_F>;", "<DK_F>", CO_REPLACEIFEXISTS},      // into itself
        {"DKProgram", "A", "", "<DK_DESKTOP>", 7},                      // unknown flag
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinCreateObject(c.cls, c.title, c.setup, c.location, c.flags), NULLHANDLE)
            << c.cls << " " << c.title << " " << c.setup << " " << c.location;
    // The two objects from the start are still the whole store, so no refused call left a record
    // behind.
    EXPECT_EQ(Read(m).objects.size(), 2u);
}

// An object is recognised by its id or, without one, by class, title and folder together.
// Replacing it keeps its handle, which callers may still hold, and its place in the store.
TEST(DesktopShell, ReplaceKeepsHandlePlaceAndContents) {
    TestMachine m;
    HOBJECT f = WinCreateObject("DKFolder", "Old", "OBJECTID=<DK_F>;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS);
    HOBJECT p = WinCreateObject("DKProgram", "Prog", "EXENAME=C:\\A.EXE;", "<DK_F>", CO_REPLACEIFEXISTS);
    ASSERT_NE(f, NULLHANDLE);
    ASSERT_NE(p, NULLHANDLE);
    // Same id: the folder is replaced in place.
    EXPECT_EQ(WinCreateObject("DKFolder", "New", "OBJECTID=<DK_F>;ICONFILE=C:\\I.ICO;", "<DK_DESKTOP>",
                              CO_REPLACEIFEXISTS),
              f);
    // No id: same class and title in the same folder is the same object.
    EXPECT_EQ(WinCreateObject("DKProgram", "Prog", "EXENAME=C:\\B.EXE;", "<DK_F>", CO_REPLACEIFEXISTS), p);
    // The same match that allows a replacement makes this call fail, and the stored setup must
    // stay at B.EXE.
    EXPECT_EQ(WinCreateObject("DKProgram", "Prog", "EXENAME=C:\\C.EXE;", "<DK_F>", CO_FAILIFEXISTS), NULLHANDLE);
    // Another title is another object.
    HOBJECT q = WinCreateObject("DKProgram", "Prog 2", "", "<DK_F>", CO_FAILIFEXISTS);
    EXPECT_NE(q, NULLHANDLE);
    Store s = Read(m);
    ASSERT_EQ(s.objects.size(), 3u);
    // The new setup string takes the place of the old one as a whole. The program is still in
    // <DK_F>, since the folder kept its id.
    EXPECT_EQ(s.objects[0].title, "New");
    EXPECT_EQ(s.objects[0].setup, "OBJECTID=<DK_F>;ICONFILE=C:\\I.ICO;");
    EXPECT_EQ(s.objects[1].setup, "EXENAME=C:\\B.EXE;");
    EXPECT_EQ(s.objects[1].location, "<DK_F>");
}

TEST(DesktopShell, ClassesNeedTheirModuleAndCanBeRegisteredAgain) {
    TestMachine m;
    // Registration looks for the module on the machine's drives, so the files have to be there
    // first; their content plays no part here.
    m.write('D', "ZOROZA20/DLL/DESKCLS.DLL", "dll");
    m.write('D', "ZOROZA20/DLL/OTHER.DLL", "dll");
    // Until the class is registered, no object of it can be made.
    EXPECT_EQ(WinCreateObject("DKSample", "S", "", "<DK_DESKTOP>", CO_REPLACEIFEXISTS), NULLHANDLE);
    // Refused in turn: a module that does not exist, a folder, the name of a built-in class and an
    // empty name.
    EXPECT_FALSE(WinRegisterObjectClass("DKSample", "D:\\ZOROZA20\\DLL\\MISSING.DLL"));
    EXPECT_FALSE(WinRegisterObjectClass("DKSample", "D:\\ZOROZA20\\DLL"));  // a folder
    EXPECT_FALSE(WinRegisterObjectClass("DKFolder", "D:\\ZOROZA20\\DLL\\DESKCLS.DLL"));
    EXPECT_FALSE(WinRegisterObjectClass("", "D:\\ZOROZA20\\DLL\\DESKCLS.DLL"));
    ASSERT_TRUE(WinRegisterObjectClass("DKSample", "d:\\zoroza20\\dll\\deskcls.dll"));
    // Registering the name again replaces the module and adds no second class, so one record with
    // OTHER.DLL remains.
    ASSERT_TRUE(WinRegisterObjectClass("DKSample", "D:\\ZOROZA20\\DLL\\OTHER.DLL"));
    Store s = Read(m);
    ASSERT_EQ(s.classes.size(), 1u);
    EXPECT_EQ(s.classes[0].module, "D:\\ZOROZA20\\DLL\\OTHER.DLL");
    EXPECT_NE(WinCreateObject("DKSample", "S", "NODELETE=YES;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS), NULLHANDLE);

    // Works once; the second call finds no such class. After that, new objects of the class are
    // refused as they were before registration.
    EXPECT_TRUE(WinDeregisterObjectClass("DKSample"));
    EXPECT_FALSE(WinDeregisterObjectClass("DKSample"));
    EXPECT_EQ(WinCreateObject("DKSample", "T", "", "<DK_DESKTOP>", CO_REPLACEIFEXISTS), NULLHANDLE);
    // Objects of a removed class stay.
    EXPECT_NE(Find(Read(m), "S"), nullptr);
}

// A store that cannot be parsed must not be taken for an empty one: writing a new store over it
// would lose whatever the file still holds.
TEST(DesktopShell, ABrokenStoreIsNeitherUsedNorOverwritten) {
    TestMachine m;
    m.write('C', "ZEL/DESKTOP/OBJECTS.DAT", "garbage line\n");
    EXPECT_EQ(WinCreateObject("DKFolder", "F", "", "<DK_DESKTOP>", CO_REPLACEIFEXISTS), NULLHANDLE);
    EXPECT_EQ(m.read('C', "ZEL/DESKTOP/OBJECTS.DAT"), "garbage line\n");
    std::string error;
    EXPECT_FALSE(zel::objects::readStore(zel::currentMachine(), error));
    // The message names the line, so that the user can find the damage.
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

// A missing file is the normal state of a new machine and reads as an empty store without an
// error, unlike a file that cannot be parsed.
TEST(DesktopShell, AMachineWithoutAStoreHasAnEmptyDesktop) {
    TestMachine m;
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->objects.empty());
    EXPECT_TRUE(s->classes.empty());
}

// 4294967295 is the largest 32-bit value, so adding one to the highest handle would wrap round to
// 0, which is NULLHANDLE.
TEST(DesktopShell, AHandleAtTheTopOfTheRangeLeavesTheFreeOnesToUse) {
    TestMachine m;
    m.write('C', "ZEL/DESKTOP/OBJECTS.DAT",
            "# ZEL desktop object store\n"
            "object 1 \"DKFolder\" \"Low\" \"<DK_DESKTOP>\" \"\" \"\"\n"
            "object 4294967295 \"DKFolder\" \"Top\" \"<DK_DESKTOP>\" \"\" \"\"\n"
            "object 3 \"DKFolder\" \"Mid\" \"<DK_DESKTOP>\" \"\" \"\"\n");
    // Takes the lowest free handle: with 1, 3 and the top one in use that is 2, and with 1, 2 and
    // 3 in use the next is 4.
    EXPECT_EQ(WinCreateObject("DKFolder", "A", "", "<DK_DESKTOP>", CO_FAILIFEXISTS), 2u);
    EXPECT_EQ(WinCreateObject("DKFolder", "B", "", "<DK_DESKTOP>", CO_FAILIFEXISTS), 4u);
    Store s = Read(m);
    ASSERT_EQ(s.objects.size(), 5u);
    EXPECT_EQ(Find(s, "Top")->handle, 4294967295u);
}

// Tests run as root, whom the mode does not stop: the store must look at
// the read-only attribute itself.
TEST(DesktopShell, AReadOnlyStoreFileOrJournalRefusesChanges) {
    // Either file alone has to block changes, so each gets a turn on a machine of its own.
    for (const char* protectedFile : {"OBJECTS.DAT", "OBJECTS.JNL"}) {
        SCOPED_TRACE(protectedFile);
        TestMachine m;
        ASSERT_NE(WinCreateObject("DKFolder", "F", "", "<DK_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
        ASSERT_NE(WinCreateObject("DKFolder", "G", "", "<DK_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
        ASSERT_TRUE(m.exists('C', "ZEL/DESKTOP/OBJECTS.JNL"));  // the second went to the journal
        // Both files are saved, because the one that stays writable must not change either.
        auto dat = m.read('C', "ZEL/DESKTOP/OBJECTS.DAT"), jnl = m.read('C', "ZEL/DESKTOP/OBJECTS.JNL");
        std::string host = m.host('C', std::string("ZEL/DESKTOP/") + protectedFile);
        // The mode is set on the host file behind the drive; 0444 leaves no write permission for
        // anyone.
        ASSERT_EQ(::chmod(host.c_str(), 0444), 0);
        EXPECT_EQ(WinCreateObject("DKFolder", "H", "", "<DK_DESKTOP>", CO_FAILIFEXISTS), NULLHANDLE);
        // Matches the existing F by class, title and folder, so replacing is tried as well as
        // adding.
        EXPECT_EQ(WinCreateObject("DKFolder", "F", "ICONFILE=C:\\F.ICO;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS),
                  NULLHANDLE);
        EXPECT_EQ(m.read('C', "ZEL/DESKTOP/OBJECTS.DAT"), dat);
        EXPECT_EQ(m.read('C', "ZEL/DESKTOP/OBJECTS.JNL"), jnl);
        // Reading still works with a protected file and puts F and G together from the store file
        // and the journal.
        EXPECT_EQ(Read(m).objects.size(), 2u);
    }
}
