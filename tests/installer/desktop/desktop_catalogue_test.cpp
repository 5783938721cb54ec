// The catalogue's shape, and that every file it names is part of the
// toolkit's file set.
#include <string.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "desktop/desktop_catalogue.h"
#include "desktop/desktop_objects.h"
#include "installer_fixture.h"
#include "test_machine.h"

using namespace installer_test;

namespace {

// The list ends at an entry with a null className, which is not counted. A list without that entry
// would be read past its end.
size_t Count(const ObjectSpec* list) {
    size_t n = 0;
    while (list[n].className) ++n;
    return n;
}

// The size test must come first: the subtraction is unsigned and would wrap for a tail longer than
// s. With 5 characters in s and 4 in tail, the comparison starts at index 1. An empty tail matches
// every string.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The files of the set: those in media/ and those the set's description
// generates.
class FileSet {
public:
    // Takes the first two words of each line, and keeps the second when the first is "generate" or
    // "built". Blank lines and other kinds are passed over. If the description cannot be opened,
    // the loop never runs and only files found on disk count as part of the set.
    FileSet() : media_(zel::test::mediaFolder()) {
        std::ifstream in(media_ + "/diskette-set");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind, path;
            if (words >> kind >> path && (kind == "generate" || kind == "built")) generated_.insert(path);
        }
    }
    // Takes the path by value because its separators are changed on the way. The lookup among the
    // generated paths comes before that change, so it needs the description's own spelling; only
    // the lookup on disk uses forward slashes, "ICON\\A.ICO" becoming "ICON/A.ICO" below the media
    // folder.
    bool Has(std::string path) const {
        if (generated_.count(path)) return true;
        for (char& c : path)
            if (c == '\\') c = '/';
        return std::ifstream(media_ + "/" + path).good();
    }

private:
    std::string media_;
    // Paths exactly as the description spells them, with no separator converted.
    std::set<std::string> generated_;
};

}  // namespace

TEST(DesktopCatalogue, GroupsHoldTheirKindsOfObjects) {
    // These counts are asserted, not just expected, because the fixed indexes below would run past
    // a shorter list.
    ASSERT_EQ(Count(desktopCatalogue[0].objects), 29u);
    ASSERT_EQ(Count(desktopCatalogue[1].objects), 6u);
    ASSERT_EQ(Count(desktopCatalogue[2].objects), 4u);

    const ObjectSpec* samples = desktopCatalogue[0].objects;
    int viewers = 0;
    // Indexes 0 to 27 are programs; index 28, the last of the 29, is the group's class object.
    for (int i = 0; i < 28; ++i) {
        EXPECT_STREQ(samples[i].className, "DKProgram") << i;
        if (strstr(samples[i].program, "VIEW.EXE")) ++viewers;
    }
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(ObjectKind(samples[28].className), OBJECT_KIND_CLASS);
    // The trailing backslash is needed because the file check further down joins startDir and
    // program with nothing between them. The program must then be a bare file name.
    EXPECT_TRUE(EndsWith(samples[28].startDir, "\\"));
    EXPECT_EQ(strchr(samples[28].program, '\\'), nullptr);
    ASSERT_NE(samples[28].objectClass, nullptr);

    const ObjectSpec* books = desktopCatalogue[1].objects;
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(books[i].className, "DKProgram");
        EXPECT_STREQ(books[i].startDir, "BOOK");
        EXPECT_TRUE(EndsWith(books[i].program, "\\VIEW.EXE")) << i;
        ASSERT_NE(books[i].parameters, nullptr);
    }
    // The first two books are named without an extension, so the file check below, which looks
    // only for parameters ending in ".BOK", does not cover them.
    EXPECT_STREQ(books[0].parameters, "PROGREF20");
    EXPECT_STREQ(books[1].parameters, "GXREF");
    for (int i = 2; i < 6; ++i) EXPECT_TRUE(EndsWith(books[i].parameters, ".BOK")) << i;

    const ObjectSpec* tools = desktopCatalogue[2].objects;
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(tools[i].className, "DKProgram");
        EXPECT_EQ(strncmp(tools[i].program, "ZELBIN\\", 7), 0);
        EXPECT_EQ(strncmp(tools[i].iconFile, "ZELBIN\\", 7), 0);
    }
    EXPECT_EQ(ObjectKind(tools[3].className), OBJECT_KIND_CLASS);
    EXPECT_STREQ(tools[3].setup, "NODELETE=YES");
    EXPECT_EQ(tools[3].iconFile, nullptr);

    // The flag is 1 for every entry but the class object at the end of group 2, whose DLL the file
    // check expects in the DLL directory already.
    for (int g = 0; g < 3; ++g)
        for (const ObjectSpec* o = desktopCatalogue[g].objects; o->className; ++o)
            EXPECT_EQ(o->copyToDll, (g == 2 && o == &tools[3]) ? 0u : 1u) << g << " " << o->title;
}

TEST(DesktopCatalogue, FoldersAreThoseOfTheToolkit) {
    EXPECT_STREQ(toolkitFolder.title, "Toolkit");
    EXPECT_STREQ(toolkitFolder.location, "<DK_DESKTOP>");
    EXPECT_EQ(toolkitFolder.objectId, nullptr);
    EXPECT_STREQ(toolkitFolder.setup, "OBJECTID=<DK_TOOLKIT>");
    const char* titles[] = {"Sample Programs", "Toolkit Information", "GX Development Tools"};
    const char* ids[] = {"<DK_CSAMPLE>", "<DK_DEVINFO>", "<DK_DEVTOOLS>"};
    // Each group's folder is placed by the id that the top folder's setup string sets,
    // "<DK_TOOLKIT>", so the two texts must stay equal. A folder's own id is held twice, in
    // objectId and in setup, and the copies must agree too.
    for (int g = 0; g < 3; ++g) {
        const FolderSpec* f = desktopCatalogue[g].folder;
        EXPECT_STREQ(f->className, "DKFolder");
        EXPECT_STREQ(f->title, titles[g]);
        EXPECT_STREQ(f->location, "<DK_TOOLKIT>");
        EXPECT_STREQ(f->objectId, ids[g]);
        EXPECT_EQ(std::string(f->setup), std::string("OBJECTID=") + ids[g]);
        ASSERT_NE(f->iconFile, nullptr);
    }
}

// The shell tells objects without an id apart by class and title, so the
// titles of a folder must differ, or a second object would replace the first.
TEST(DesktopCatalogue, TitlesWithinAFolderDiffer) {
    for (int g = 0; g < 3; ++g) {
        // A new set for each group: the same title may appear in two different folders.
        std::set<std::string> titles;
        // insert gives false in second when the title is already there, which makes the duplicate
        // fail with its name.
        for (const ObjectSpec* o = desktopCatalogue[g].objects; o->className; ++o)
            EXPECT_TRUE(titles.insert(o->title).second) << o->title;
    }
}

TEST(DesktopCatalogue, EveryNamedFileIsInTheFileSet) {
    FileSet set;
    for (int g = 0; g < 3; ++g) {
        // A folder's iconFile is a bare name below ICON, unlike an object's iconFile, which is
        // checked as a path of its own.
        EXPECT_TRUE(set.Has(std::string("ICON\\") + desktopCatalogue[g].folder->iconFile));
        for (const ObjectSpec* o = desktopCatalogue[g].objects; o->className; ++o) {
            // A null startDir becomes an empty string, since a std::string must not be built from
            // a null pointer.
            std::string dir = o->startDir ? o->startDir : "";
            if (ObjectKind(o->className) == OBJECT_KIND_CLASS) {
                // Group 0's class DLL lies in its sample's directory, group
                // 2's in the DLL directory.
                EXPECT_TRUE(set.Has((g == 2 ? std::string("DLL\\") : dir) + o->program)) << o->title;
            } else if (strstr(o->program, "VIEW.EXE")) {
                // The viewer program itself is not looked up in the set; what must be there is the
                // DLL in the start directory and, where the parameters name one, the book file.
                EXPECT_TRUE(set.Has(dir + "\\VQM.DLL")) << o->title;
                if (o->parameters && EndsWith(o->parameters, ".BOK")) {
                    EXPECT_TRUE(set.Has(dir + "\\" + o->parameters)) << o->title;
                }
            } else {
                EXPECT_TRUE(set.Has(o->program)) << o->title;
                // rfind with position 0 can match only at the start, so this is a prefix test: the
                // program must lie below its own start directory.
                EXPECT_EQ(std::string(o->program).rfind(dir + "\\", 0), 0u) << o->title;
            }
            // Both a null and an empty icon are skipped; an empty one would ask for the media
            // folder itself.
            if (o->iconFile && *o->iconFile) {
                EXPECT_TRUE(set.Has(o->iconFile)) << o->title;
            }
        }
    }
    EXPECT_TRUE(set.Has(std::string("ICON\\") + toolkitFolder.iconFile));
}

class DesktopSetupLength : public InstallerTest {};

TEST_F(DesktopSetupLength, EveryEntryFitsTheSetupBuffer) {
    // Every group gets a drive, because the setup text holds full paths built from the drive of
    // the group passed in.
    PrepareState(Selection{{'F', 'F', 'F'}});
    for (int g = 0; g < 3; ++g)
        for (const ObjectSpec* o = desktopCatalogue[g].objects; o->className; ++o) {
            // The buffer starts empty for each object because BuildObjectSetup appends to what it
            // finds there.
            CHAR setup[TEXT_SIZE] = "";
            BuildObjectSetup(o, setup, g);
            // Nothing was left out: the last entry is the parameters, the
            // icon or the program.
            std::string last = o->parameters ? "PARAMETERS=" : o->iconFile ? "ICONFILE=" : "EXENAME=";
            // A class object's setup holds only its own setup text and its icon, so the choice
            // made above, which looks at the parameters first, must be replaced for it.
            if (ObjectKind(o->className) == OBJECT_KIND_CLASS) last = o->iconFile ? "ICONFILE=" : "NODELETE=";
            EXPECT_NE(std::string(setup).find(last), std::string::npos) << o->title;
            EXPECT_LT(strlen(setup), 200u) << o->title;
        }
}
