// Drive confinement: one rule, and every call that reaches the host through
// a drive (path lookups, searches, tree copies, the space accounting)
// keeping to it.
#include "control/confinement.h"
#include "control/paths.h"
#include "api_helpers.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace zel::test {
namespace {

using confinement::Place;

TEST(PlaceOf, ComparesWholeComponentsAsWritten) {
    const struct {
        const char* path;
        const char* root;
        Place place;
    } cases[] = {
        // the root itself, with or without trailing separators
        {"/m/D", "/m/D", Place::Root},
        {"/m/D/", "/m/D", Place::Root},
        {"/m/D", "/m/D/", Place::Root},
        {"/m/D//", "/m/D/", Place::Root},
        // below it, also where the root was written with a separator at its end
        {"/m/D/a", "/m/D", Place::Below},
        {"/m/D/a/b/", "/m/D", Place::Below},
        {"/m/D//a", "/m/D/", Place::Below},
        {"/m/D/..", "/m/D", Place::Below},  // as written: a real path has no ".."
        // a name that only begins with the root's, or differs in case
        {"/m/DX", "/m/D", Place::Outside},
        {"/m/DX/a", "/m/D", Place::Outside},
        {"/m/d/a", "/m/D", Place::Outside},
        {"/M/D/a", "/m/D", Place::Outside},
        // its ancestors and elsewhere
        {"/m", "/m/D", Place::Outside},
        {"/", "/m/D", Place::Outside},
        {"/m/C/a", "/m/D", Place::Outside},
        // the host's root as a drive's root
        {"/", "/", Place::Root},
        {"/any/where", "/", Place::Below},
        // nothing to compare
        {"", "/m/D", Place::Outside},
        {"/m/D/a", "", Place::Outside},
        {"", "/", Place::Outside},
        {"m/D/a", "/", Place::Outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " against " + c.root);
        EXPECT_EQ(confinement::placeOf(c.path, c.root), c.place);
    }
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Drive D with links in \Links, and host folders beside and above its root
// that the links may lead to.
class Confinement : public testing::Test {
protected:
    void SetUp() override {
        m.write('D', "real.txt", "real");
        m.write('D', "Inner/f.txt", "inner");
        m.mkdir('D', "Links");
        m.write('D', "Links/Sub/s.txt", "sub");
        m.write('C', "f.txt", "other drive");
        hostWrite("drives/DX/f.txt");  // a name that begins with the root's
        hostWrite("drives/d/f.txt");   // the root's name in another case
    }

    // A file in the machine folder, outside every drive.
    void hostWrite(const std::string& relative) const {
        std::filesystem::path path = std::filesystem::path(m.folder()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "outside";
    }

    std::string root() const { return m.root('D'); }
    TestMachine m;
};

struct LinkCase {
    const char* name;    // in D:\Links
    std::string target;  // what the link holds
    bool visible;        // to lookups and searches
    bool copied;         // by a copy of the tree D:\Links
    const char* inner;   // a file below the target when it is a folder
};

TEST_F(Confinement, EveryCallSeesALinkTheSameWay) {
    std::string machine = m.folder();
    const LinkCase cases[] = {
        // leading inside, however the target is written
        {"file.lnk", "../real.txt", true, true, nullptr},
        {"abs.lnk", root() + "/real.txt", true, true, nullptr},
        {"dir.lnk", "../Inner", true, true, "f.txt"},
        {"trail.lnk", root() + "/Inner/", true, true, "f.txt"},
        {"through.lnk", "../Links/../Inner", true, true, "f.txt"},
        {"back.lnk", machine + "/drives/C/../D/real.txt", true, true, nullptr},  // passes outside, ends inside
        // back to the folder it is in or one above it, the root included: a
        // loop, absent like a link off the drive
        {"root.lnk", root(), false, false, "real.txt"},
        {"rootslash.lnk", root() + "//", false, false, "real.txt"},
        {"up.lnk", "..", false, false, "real.txt"},
        {"self.lnk", ".", false, false, nullptr},
        {"selfabs.lnk", root() + "/Links", false, false, nullptr},
        {"upchain.lnk", "up.lnk", false, false, "real.txt"},
        // down into a folder the link's own folder holds: no loop
        {"down.lnk", "Sub", true, true, "s.txt"},
        // leading off the drive
        {"climb.lnk", "../..", false, false, "DX"},  // the root's parent
        {"machine.lnk", machine, false, false, "machine.ini"},
        {"far.lnk", "../../../../../../..", false, false, nullptr},
        {"other.lnk", m.root('C'), false, false, "f.txt"},
        {"prefix.lnk", machine + "/drives/DX", false, false, "f.txt"},
        {"case.lnk", machine + "/drives/d", false, false, "f.txt"},
        {"chain.lnk", "other.lnk", false, false, "f.txt"},
        // leading nowhere
        {"dangling.lnk", "nothing", false, false, nullptr},
        {"loop.lnk", "loop.lnk", false, false, nullptr},
    };
    for (const LinkCase& c : cases)
        ASSERT_EQ(::symlink(c.target.c_str(), m.host('D', std::string("Links/") + c.name).c_str()), 0) << c.name;

    Listing listed = list("D:\\Links\\*", FILE_DIRECTORY);
    ASSERT_EQ(listed.error, 0u);
    ASSERT_EQ(DosCopy("D:\\Links", "C:\\Out", 0), 0u);

    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& spelling : {std::string(c.name), upper(c.name)}) {
            paths::Resolved r = paths::resolve("D:\\Links\\" + spelling);
            EXPECT_EQ(r.error, 0u);
            EXPECT_EQ(r.exists, c.visible) << spelling;
            EXPECT_EQ(r.reserved, !c.visible) << spelling;
        }
        if (c.inner) {
            paths::Resolved r = paths::resolve(std::string("D:\\Links\\") + c.name + "\\" + c.inner);
            EXPECT_EQ(r.error, c.visible ? NO_ERROR : ERROR_PATH_NOT_FOUND);
            EXPECT_EQ(r.exists, c.visible);
        }
        bool found = std::find(listed.names.begin(), listed.names.end(), c.name) != listed.names.end();
        EXPECT_EQ(found, c.visible);
        EXPECT_EQ(m.exists('C', std::string("Out/") + c.name), c.copied);
    }
    EXPECT_EQ(*m.read('C', "Out/down.lnk/s.txt"), "sub");
}

// Two folders with a link each to the other: a link is a loop where the path
// that reaches it has passed through its target already, so each folder is
// reached once through the other and not again.
TEST_F(Confinement, LinksIntoEachOtherAreFollowedOnce) {
    m.write('D', "A/a.txt", "a");
    m.write('D', "B/b.txt", "b");
    ASSERT_EQ(::symlink("../B", m.host('D', "A/toB").c_str()), 0);
    ASSERT_EQ(::symlink("../A", m.host('D', "B/toA").c_str()), 0);

    EXPECT_EQ(fileText("D:\\A\\toB\\b.txt"), "b");
    EXPECT_EQ(fileText("D:\\B\\toA\\a.txt"), "a");
    for (const char* path : {"D:\\A\\toB\\toA", "D:\\B\\toA\\toB", "D:\\A\\toB\\toA\\a.txt"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(paths::resolve(path).exists);
    }
    EXPECT_EQ(list("D:\\A\\toB\\*", FILE_DIRECTORY).names, (std::vector<std::string>{".", "..", "b.txt"}));
    ASSERT_EQ(DosCopy("D:\\", "C:\\Whole", 0), 0u);
    EXPECT_EQ(*m.read('C', "Whole/A/toB/b.txt"), "b");
    EXPECT_EQ(*m.read('C', "Whole/B/toA/a.txt"), "a");
    EXPECT_FALSE(m.exists('C', "Whole/A/toB/toA"));
    EXPECT_FALSE(m.exists('C', "Whole/B/toA/toB"));
}

TEST_F(Confinement, DotDotStopsAtTheRootForEveryCall) {
    const char* const atRoot[] = {"D:\\..", "D:\\..\\", "D:\\..\\..\\.", "D:\\Links\\..\\..\\..", "D:/../"};
    for (const char* path : atRoot) {
        SCOPED_TRACE(path);
        paths::Resolved r = paths::resolve(path);
        EXPECT_EQ(r.error, 0u);
        EXPECT_EQ(r.hostPath, root());
        EXPECT_TRUE(r.isDir);
        // The root lists no "." and "..", however it is reached.
        std::string folder = path;
        if (folder.back() != '\\' && folder.back() != '/') folder += "\\";
        EXPECT_EQ(list(folder + "*", FILE_DIRECTORY).names,
                  (std::vector<std::string>{"Inner", "Links", "real.txt"}));
    }
    // What lies beside the root is not reached by climbing either.
    APIRET rc = 0;
    fileText("D:\\Links\\..\\..\\..\\C\\f.txt", &rc);
    EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(fileText("D:\\..\\..\\real.txt"), "real");
}

TEST_F(Confinement, TheLabelFileIsAbsentAtTheRootInEverySpelling) {
    m.write('D', ".zel-label", "DATA");
    m.write('D', "Inner/.zel-label", "not a label");
    for (const char* path : {"D:\\.zel-label", "D:\\.ZEL-LABEL", "D:\\Inner\\..\\.Zel-Label"}) {
        SCOPED_TRACE(path);
        paths::Resolved r = paths::resolve(path);
        EXPECT_FALSE(r.exists);
        EXPECT_TRUE(r.reserved);
    }
    // Below the root the name is an ordinary one.
    EXPECT_TRUE(paths::resolve("D:\\Inner\\.zel-label").exists);
    EXPECT_EQ(list("D:\\*", FILE_DIRECTORY | FILE_HIDDEN).names,
              (std::vector<std::string>{"Inner", "Links", "real.txt"}));
    ASSERT_EQ(DosCopy("D:\\", "C:\\Whole", 0), 0u);
    EXPECT_FALSE(m.exists('C', "Whole/.zel-label"));
    EXPECT_TRUE(m.exists('C', "Whole/Inner/.zel-label"));
    // A drive without a label holds the name all the same: nobody creates one.
    EXPECT_TRUE(paths::resolve("C:\\.zel-label").reserved);
    // Not even by a rename at the root, once this process keeps a listing
    // of the root that it trusts (its own change made it so).
    FILESTATUS3 st;
    EXPECT_EQ(DosQueryPathInfo("C:\\NOTHERE", FIL_STANDARD, &st, sizeof st), ERROR_FILE_NOT_FOUND);
    m.write('C', "one.txt", "1");
    ASSERT_EQ(DosMove("C:\\one.txt", "C:\\two.txt"), NO_ERROR);
    EXPECT_EQ(DosMove("C:\\two.txt", "C:\\.zel-label"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosCopy("C:\\two.txt", "C:\\.ZEL-LABEL", 0), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(m.exists('C', ".zel-label"));
}

}  // namespace
}  // namespace zel::test
