// The desktop phase against the platform's desktop shell: what lands in the
// object store of the machine's boot drive.
#include <string.h>

#include <string>

#include "control/machine.h"
#include "desktop/desktop_catalogue.h"
#include "desktop/desktop_objects.h"
#include "installer_fixture.h"
#include "objects/store.h"

using namespace installer_test;
using zel::objects::ObjectRecord;
using zel::objects::Store;

namespace {

// Reads the store afresh on each call, so a result is a snapshot that later changes do not reach.
// A failed read is reported and gives an empty store, and the test goes on; tests that index into
// the objects therefore assert the size first.
Store ReadStore() {
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    EXPECT_TRUE(s) << error;
    return s ? *s : Store{};
}

// Gives the first object with that title in any folder, or null. The pointer leads into the store
// passed in, so that store must be a named variable that outlives it, not the temporary result of
// ReadStore.
const ObjectRecord* Find(const Store& s, const std::string& title) {
    for (const ObjectRecord& o : s.objects)
        if (o.title == title) return &o;
    return nullptr;
}

// Each comparison adds 0 or 1. The location is compared as text with the id of the containing
// folder, so objects in a folder below that one are not counted.
size_t CountIn(const Store& s, const std::string& location) {
    size_t n = 0;
    for (const ObjectRecord& o : s.objects) n += o.location == location;
    return n;
}

// Starts from an empty buffer so that the result is this object's text alone; g selects the group
// whose drive goes into the paths.
std::string SetupOf(const ObjectSpec& o, ULONG g) {
    CHAR setup[TEXT_SIZE] = "";
    BuildObjectSetup(&o, setup, g);
    return setup;
}

class DesktopObjectsTest : public InstallerTest {};

}  // namespace

// The match is on the whole name and on case: "DKObjectX" would pass a prefix test and "dkobject"
// one that ignores case, yet both count as programs. Any other text, even an empty one, gives 1.
TEST(ObjectKind, OnlyDKObjectExactlyIsAClassObject) {
    EXPECT_EQ(ObjectKind("DKObject"), 2u);
    EXPECT_EQ(ObjectKind("DKProgram"), 1u);
    EXPECT_EQ(ObjectKind("dkobject"), 1u);
    EXPECT_EQ(ObjectKind("DKObjectX"), 1u);
    EXPECT_EQ(ObjectKind(""), 1u);
}

TEST_F(DesktopObjectsTest, SetupStringsOfEachKind) {
    PrepareState(Selection{{'D', 'D', 'E'}});
    // The boot drive differs from the groups' D and E, so each expected path shows which drive it
    // was built from.
    strcpy(installState.bootDrive, "F:");
    // A program path that starts with a backslash is taken from the root of the boot drive:
    // "\\ZEL\\VIEW.EXE" gives F:\\ZEL\\VIEW.EXE. Others go below the group's toolkit directory:
    // "A.EXE" in group 0 gives D:\\ZOROZA20\\A.EXE. A null field adds no entry, but an empty icon
    // still adds one, holding the directory alone.
    struct Case {
        ObjectSpec object;
        ULONG group;
        const char* setup;
    } cases[] = {
        {{"DKProgram", nullptr, "ZELBIN", "ZELBIN\\ICONEDIT.EXE", "ZELBIN\\ICONEDIT.EXE", "Icon Editor", nullptr,
          nullptr, 1},
         2,
         "PROGTYPE=DKProgram;STARTUPDIR=E:\\ZOROZA20\\ZELBIN;EXENAME=E:\\ZOROZA20\\ZELBIN\\ICONEDIT.EXE;"
         "ICONFILE=E:\\ZOROZA20\\ZELBIN\\ICONEDIT.EXE;"},
        {{"DKProgram", nullptr, "BOOK", "\\ZEL\\VIEW.EXE", nullptr, "Book", "GXREF", nullptr, 1},
         1,
         "PROGTYPE=DKProgram;STARTUPDIR=D:\\ZOROZA20\\BOOK;EXENAME=F:\\ZEL\\VIEW.EXE;PARAMETERS=GXREF;"},
        {{"DKProgram", nullptr, nullptr, "A.EXE", nullptr, "Bare", nullptr, nullptr, 1},
         0,
         "PROGTYPE=DKProgram;EXENAME=D:\\ZOROZA20\\A.EXE;"},
        {{"DKProgram", nullptr, nullptr, "A.EXE", "", "Empty icon", nullptr, nullptr, 1},
         0,
         "PROGTYPE=DKProgram;EXENAME=D:\\ZOROZA20\\A.EXE;ICONFILE=D:\\ZOROZA20\\;"},
        // A class object: only its setup text and its icon, whatever else it holds.
        {{"DKObject", "NODELETE=YES", "X", "C.DLL", "I.ICO", "Class", "P", "DKC", 0},
         2,
         "NODELETE=YES;ICONFILE=E:\\ZOROZA20\\I.ICO;"},
        {{"DKObject", nullptr, nullptr, "C.DLL", nullptr, "Class", nullptr, "DKC", 0}, 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SetupOf(c.object, c.group), c.setup) << c.object.title;

    // Appends to what the buffer holds.
    CHAR setup[TEXT_SIZE] = "X=1;";
    BuildObjectSetup(&cases[2].object, setup, 0);
    EXPECT_STREQ(setup, "X=1;PROGTYPE=DKProgram;EXENAME=D:\\ZOROZA20\\A.EXE;");

    // An entry that does not fit is left out whole.
    std::string longParameters(600, 'p');
    // With its keyword and semicolon the parameters entry would take 612 characters. The expected
    // text shows it is neither cut short nor allowed to disturb the entries before it. The object
    // keeps only a pointer, so longParameters must live as long as it does.
    ObjectSpec big = {"DKProgram", nullptr, nullptr, "A.EXE", nullptr, "Big", longParameters.c_str(), nullptr, 1};
    EXPECT_EQ(SetupOf(big, 0), "PROGTYPE=DKProgram;EXENAME=D:\\ZOROZA20\\A.EXE;");
}

TEST_F(DesktopObjectsTest, OnlyInformationOnD) {
    PrepareState(Selection{{0, 'D', 0}});
    CreateDesktopObjects();
    Store s = ReadStore();
    // Two folders, the top one and the group's own, and six books. The groups not selected add
    // nothing, not even a folder. The assertion guards the indexes 0 and 1 below.
    ASSERT_EQ(s.objects.size(), 2u + 6u);
    const ObjectRecord& top = s.objects[0];
    EXPECT_EQ(top.className, "DKFolder");
    EXPECT_EQ(top.title, "Toolkit");
    EXPECT_EQ(top.location, "<DK_DESKTOP>");
    EXPECT_EQ(top.setup, "OBJECTID=<DK_TOOLKIT>;ICONFILE=D:\\ZOROZA20\\ICON\\TOOLKIT.ICO;");
    const ObjectRecord& folder = s.objects[1];
    EXPECT_EQ(folder.title, "Toolkit Information");
    EXPECT_EQ(folder.location, "<DK_TOOLKIT>");
    EXPECT_EQ(folder.setup, "OBJECTID=<DK_DEVINFO>;ICONFILE=D:\\ZOROZA20\\ICON\\INFO.ICO;");
    EXPECT_EQ(CountIn(s, "<DK_DEVINFO>"), 6u);
    const ObjectRecord* book = Find(s, "Programming Reference");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->className, "DKProgram");
    // Two drives in one text: the viewer comes from the boot drive C, while the start directory
    // and the icon come from the group's drive D.
    EXPECT_EQ(book->setup,
              "PROGTYPE=DKProgram;STARTUPDIR=D:\\ZOROZA20\\BOOK;EXENAME=C:\\ZEL\\VIEW.EXE;"
              "ICONFILE=D:\\ZOROZA20\\ICON\\BOOKREF.ICO;PARAMETERS=PROGREF20;");
    // The information group has no class object, so nothing is registered.
    EXPECT_EQ(s.classes.size(), 0u);
}

TEST_F(DesktopObjectsTest, SamplesOnDToolsOnE) {
    PrepareState(Selection{{'D', 0, 'E'}});
    // Both DLLs must be in place before the objects are created, because a class cannot be
    // registered without its module and its object would then be missing.
    WriteHostFile('D', "ZOROZA20/DLL/DESKCLS.DLL", "class dll");
    WriteHostFile('E', "ZOROZA20/DLL/DKCLSLST.DLL", "class list dll");
    CreateDesktopObjects();
    Store s = ReadStore();
    // All three folders take their icons from E, even the samples' folder, whose group is on D.
    // The objects inside keep to the drive of their own group, as the checks below show.
    for (const char* title : {"Toolkit", "Sample Programs", "GX Development Tools"}) {
        const ObjectRecord* f = Find(s, title);
        ASSERT_NE(f, nullptr) << title;
        EXPECT_NE(f->setup.find("ICONFILE=E:\\ZOROZA20\\ICON\\"), std::string::npos) << title;
    }
    EXPECT_EQ(Find(s, "Toolkit Information"), nullptr);
    EXPECT_EQ(CountIn(s, "<DK_CSAMPLE>"), 29u);
    EXPECT_EQ(CountIn(s, "<DK_DEVTOOLS>"), 4u);
    EXPECT_EQ(Find(s, "Hello World")->setup,
              "PROGTYPE=DKProgram;STARTUPDIR=D:\\ZOROZA20\\C\\SAMPLES\\HELLO;"
              "EXENAME=D:\\ZOROZA20\\C\\SAMPLES\\HELLO\\HELLO.EXE;"
              "ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\HELLO\\HELLO.ICO;");
    EXPECT_NE(Find(s, "Icon Editor")->setup.find("EXENAME=E:\\ZOROZA20\\ZELBIN\\ICONEDIT.EXE;"), std::string::npos);

    // The class objects are made with their own classes, registered from the
    // DLL directory of their group's drive.
    const ObjectRecord* sample = Find(s, "Desktop Class Sample");
    ASSERT_NE(sample, nullptr);
    // The stored class is the object's own class, not the DKObject that marks the entry as a class
    // object in the catalogue.
    EXPECT_EQ(sample->className, "DKSample");
    // Neither the DLL's name nor the start directory reaches the setup text; the module is
    // recorded with the class instead.
    EXPECT_EQ(sample->setup, "ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO;");
    const ObjectRecord* list = Find(s, "Class List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->className, "DKClassList");
    EXPECT_EQ(list->setup, "NODELETE=YES;");
    // The classes stand in group order, the samples' before the tools', and the indexes below
    // depend on that.
    ASSERT_EQ(s.classes.size(), 2u);
    EXPECT_EQ(s.classes[0].name, "DKSample");
    EXPECT_EQ(s.classes[0].module, "D:\\ZOROZA20\\DLL\\DESKCLS.DLL");
    EXPECT_EQ(s.classes[1].name, "DKClassList");
    EXPECT_EQ(s.classes[1].module, "E:\\ZOROZA20\\DLL\\DKCLSLST.DLL");
}

TEST_F(DesktopObjectsTest, RegistrationNamesTheGroupsDllDirectory) {
    PrepareState(Selection{{'E', 0, 0}});
    // The class object is the last entry of the samples, so it is reached through the count.
    const ObjectSpec& sample = desktopCatalogue[0].objects[SAMPLE_OBJECT_COUNT - 1];
    // A result of 1 means the registration failed and 0 that it worked. The failed attempt leaves
    // no record, since the store holds just one class after both calls.
    EXPECT_EQ(RegisterObjectClass(&sample, 0), 1u);  // no DLL there yet
    WriteHostFile('E', "ZOROZA20/DLL/DESKCLS.DLL", "class dll");
    EXPECT_EQ(RegisterObjectClass(&sample, 0), 0u);
    Store s = ReadStore();
    ASSERT_EQ(s.classes.size(), 1u);
    EXPECT_EQ(s.classes[0].module, "E:\\ZOROZA20\\DLL\\DESKCLS.DLL");
}

TEST_F(DesktopObjectsTest, AFailedRegistrationLeavesOnlyThatObjectMissing) {
    // Without its DLL the shell does not know the class, so it refuses that
    // one object; every other object is still created.
    PrepareState(Selection{{'D', 0, 0}});
    CreateDesktopObjects();
    Store s = ReadStore();
    // 29 entries less the class object.
    EXPECT_EQ(CountIn(s, "<DK_CSAMPLE>"), 28u);
    EXPECT_EQ(Find(s, "Desktop Class Sample"), nullptr);
    EXPECT_TRUE(s.classes.empty());
}

TEST_F(DesktopObjectsTest, ASecondInstallationAddsItsFolderAndReplacesTheRest) {
    PrepareState(Selection{{'D', 0, 0}});
    WriteHostFile('D', "ZOROZA20/DLL/DESKCLS.DLL", "class dll");
    CreateDesktopObjects();
    // Only the number is kept from this snapshot; the store is read again after the second run.
    size_t first = ReadStore().objects.size();
    EXPECT_EQ(first, 2u + 29u);

    // This sets up the selection for a new run, while the store on the boot drive keeps the
    // objects of the first one.
    PrepareState(Selection{{0, 'E', 0}});
    CreateDesktopObjects();
    Store s = ReadStore();
    // 31 objects from the first run, one new folder and six books make 38. The top folder is
    // created again too, but under the same id, so it replaces the old one and does not count.
    EXPECT_EQ(s.objects.size(), first + 1 + 6);
    // The top folder was replaced: one of it, its icon now from E.
    size_t tops = 0;
    for (const ObjectRecord& o : s.objects) tops += o.title == "Toolkit";
    EXPECT_EQ(tops, 1u);
    // The replaced folder keeps its place at the front of the store.
    EXPECT_EQ(s.objects[0].setup, "OBJECTID=<DK_TOOLKIT>;ICONFILE=E:\\ZOROZA20\\ICON\\TOOLKIT.ICO;");
    EXPECT_EQ(CountIn(s, "<DK_CSAMPLE>"), 29u);

    // Running the same installation again changes nothing.
    std::string before = zel::objects::format(s);
    CreateDesktopObjects();
    EXPECT_EQ(zel::objects::format(ReadStore()), before);
}

TEST_F(DesktopObjectsTest, FailedGroupsStillGetTheirObjects) {
    PrepareState(Selection{{0, 'D', 0}});
    // The desktop phase goes by what was selected: a failure marked in the group does not keep its
    // objects from being created.
    installState.groups[1].failed = 1;
    CreateDesktopObjects();
    EXPECT_EQ(CountIn(ReadStore(), "<DK_DEVINFO>"), 6u);
}
