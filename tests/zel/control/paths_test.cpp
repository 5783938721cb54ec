// ZEL paths onto host paths: letter case, confinement, links, the label file.
#include "control/paths.h"
#include "api_helpers.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace zel::test {
namespace {

class Paths : public testing::Test {
protected:
    void SetUp() override {
        m.write('D', "Dir/File.txt", "file");
        m.write('D', "UPPER/lower.c", "c");
        m.write('D', "Dir/Sub/deep.h", "h");
        m.write('D', "twins/abc", "lower");
        m.write('D', "twins/ABC", "upper");
        m.write('C', "Boot.txt", "boot");
        m.write('D', ".zel-label", "DATA");
        ASSERT_EQ(::symlink(m.host('D', "Dir").c_str(), m.host('D', "inlink").c_str()), 0);
        ASSERT_EQ(::symlink("Dir/File.txt", m.host('D', "relink.txt").c_str()), 0);
        ASSERT_EQ(::symlink(m.host('C', "").c_str(), m.host('D', "outlink").c_str()), 0);
        ASSERT_EQ(::symlink("../../C/Boot.txt", m.host('D', "Dir/up.txt").c_str()), 0);
        ASSERT_EQ(::symlink("/nonexistent/x", m.host('D', "dangling").c_str()), 0);
    }
    TestMachine m;
};

struct PathCase {
    const char* zel;
    APIRET error;
    bool exists;
    const char* host;  // relative to D's root ("" = the root); nullptr: not checked
    bool reserved = false;
};

TEST_F(Paths, Resolve) {
    const PathCase cases[] = {
        // letter case of the host and the ZEL path differ freely
        {"D:\\Dir\\File.txt", 0, true, "Dir/File.txt"},
        {"d:\\DIR\\FILE.TXT", 0, true, "Dir/File.txt"},
        {"D:/dir/file.Txt", 0, true, "Dir/File.txt"},
        {"D:\\upper\\LOWER.C", 0, true, "UPPER/lower.c"},
        {"D:\\Dir\\\\Sub\\\\deep.h", 0, true, "Dir/Sub/deep.h"},
        {"D:\\Dir\\Sub\\", 0, true, "Dir/Sub"},
        // the exact spelling wins; otherwise the smallest in byte order
        {"D:\\twins\\abc", 0, true, "twins/abc"},
        {"D:\\twins\\ABC", 0, true, "twins/ABC"},
        {"D:\\twins\\Abc", 0, true, "twins/ABC"},
        // a new name keeps the case it is given
        {"D:\\DIR\\NewFile.Txt", 0, false, "Dir/NewFile.Txt"},
        // "." and ".." by name, never above the root
        {"D:\\..\\..\\Dir\\File.txt", 0, true, "Dir/File.txt"},
        {"D:\\Dir\\Sub\\..\\.\\File.txt", 0, true, "Dir/File.txt"},
        {"D:\\Dir\\..\\..\\..\\C\\Boot.txt", ERROR_PATH_NOT_FOUND, false, nullptr},
        {"D:\\..", 0, true, ""},
        {"D:", 0, true, ""},
        {"D:\\", 0, true, ""},
        // links: inside the drive they work, leading out they are absent
        {"D:\\inlink\\File.txt", 0, true, "inlink/File.txt"},
        {"D:\\RELINK.TXT", 0, true, "relink.txt"},
        {"D:\\outlink", 0, false, "outlink", true},
        {"D:\\outlink\\Boot.txt", ERROR_PATH_NOT_FOUND, false, nullptr},
        {"D:\\Dir\\up.txt", 0, false, "Dir/up.txt", true},
        {"D:\\dangling", 0, false, "dangling", true},
        // the label file at the root is nobody's business
        {"D:\\.zel-label", 0, false, ".zel-label", true},
        {"D:\\.ZEL-LABEL", 0, false, nullptr, true},
        // missing folders, files used as folders
        {"D:\\NoDir\\x", ERROR_PATH_NOT_FOUND, false, nullptr},
        {"D:\\Dir\\File.txt\\x", ERROR_PATH_NOT_FOUND, false, nullptr},
        // drives
        {"Q:\\x", ERROR_INVALID_DRIVE, false, nullptr},
        {"1:\\x", ERROR_INVALID_DRIVE, false, nullptr},
        // names
        {"D:\\Dir\\*.txt", ERROR_INVALID_NAME, false, nullptr},
        {"D:\\Dir\\a?c", ERROR_INVALID_NAME, false, nullptr},
        {"D:\\a|b", ERROR_INVALID_NAME, false, nullptr},
        {"D:\\a:b", ERROR_INVALID_NAME, false, nullptr},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.zel);
        paths::Resolved r = paths::resolve(c.zel);
        EXPECT_EQ(r.error, c.error);
        if (c.error) continue;
        EXPECT_EQ(r.drive, 3);
        EXPECT_EQ(r.exists, c.exists);
        EXPECT_EQ(r.reserved, c.reserved);
        if (c.host) {
            EXPECT_EQ(r.hostPath, *c.host ? m.host('D', c.host) : m.root('D'));
        }
    }
}

TEST_F(Paths, NormalisedZelPathAndCurrentDisk) {
    paths::Resolved r = paths::resolve("d:/dir\\sub/../x.TXT");
    EXPECT_EQ(r.zelPath, "D:\\dir\\x.TXT");
    // No drive: the current disk, which is the boot drive.
    r = paths::resolve("\\boot.TXT");
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.drive, 2);
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.hostPath, m.host('C', "Boot.txt"));
    EXPECT_EQ(paths::resolve("Boot.txt").hostPath, m.host('C', "Boot.txt"));
}

TEST_F(Paths, LengthLimits) {
    std::string name(255, 'n');
    EXPECT_EQ(paths::resolve("D:\\" + name).error, 0u);
    EXPECT_EQ(paths::resolve("D:\\" + name + "n").error, ERROR_FILENAME_EXCED_RANGE);
    std::string path = "D:";
    while (path.size() < 259) path += "\\a";
    path.resize(259);
    EXPECT_NE(paths::resolve(path).error, ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(paths::resolve(path + "b").error, ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(Paths, LookupsFollowChangesFromHereAndElsewhere) {
    ASSERT_EQ(DosCreateDir("D:\\Cache", nullptr), 0u);
    ASSERT_EQ(putFile("D:\\CACHE\\Own.txt", "o"), 0u);
    EXPECT_TRUE(paths::resolve("D:\\cache\\OWN.TXT").exists);
    EXPECT_FALSE(paths::resolve("D:\\cache\\other.txt").exists);
    // Another program adds a name, a clock tick later.
    ::usleep(20000);
    m.write('D', "Cache/OTHER.TXT", "x");
    paths::Resolved r = paths::resolve("D:\\cache\\other.txt");
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.hostPath, m.host('D', "Cache/OTHER.TXT"));
    ASSERT_EQ(DosDelete("D:\\cache\\own.TXT"), 0u);
    EXPECT_FALSE(paths::resolve("D:\\cache\\OWN.TXT").exists);
    ::usleep(20000);
    ASSERT_EQ(::rename(m.host('D', "Cache/OTHER.TXT").c_str(), m.host('D', "Cache/Other.Txt").c_str()), 0);
    EXPECT_EQ(paths::resolve("D:\\cache\\OTHER.TXT").hostPath, m.host('D', "Cache/Other.Txt"));
}

TEST_F(Paths, EmptyDisketteDriveIsNotReady) {
    m.eject('A');
    EXPECT_EQ(paths::resolve("A:\\x").error, ERROR_NOT_READY);
    m.insert('A', m.newDiskette("two", "TWO"));
    m.write('A', "On.Disk", "x");
    paths::Resolved r = paths::resolve("a:\\ON.DISK");
    EXPECT_EQ(r.error, 0u);
    EXPECT_TRUE(r.exists);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

// What this process keeps between calls (the drive root's real path, the
// listings of folders) never hides a change the host made meanwhile: each
// case resolves, changes the host, and resolves again.
struct BetweenCalls {
    const char* what;
    const char* path;
    std::function<void(TestMachine&)> change;
    APIRET errorAfter;
    bool existsAfter;
    bool reservedAfter;
};

TEST_F(Paths, EachCallSeesWhatTheHostChangedSinceTheLastOne) {
    m.write('D', "Swap/in.txt", "in");
    m.write('D', "Old/f.txt", "f");
    m.write('D', "Gone/f.txt", "f");
    ASSERT_EQ(::symlink("in.txt", m.host('D', "Swap/x.lnk").c_str()), 0);
    ASSERT_EQ(::symlink(m.host('C', "").c_str(), m.host('D', "Swap/d.lnk").c_str()), 0);
    const BetweenCalls cases[] = {
        {"a link swapped for one that leads off the drive", "D:\\Swap\\X.LNK",
         [](TestMachine& t) {
             ASSERT_EQ(::unlink(t.host('D', "Swap/x.lnk").c_str()), 0);
             ASSERT_EQ(::symlink(t.host('C', "Boot.txt").c_str(), t.host('D', "Swap/x.lnk").c_str()), 0);
         },
         NO_ERROR, false, true},
        {"a link off the drive swapped for one inside it", "D:\\Swap\\d.lnk\\Boot.txt",
         [](TestMachine& t) {
             ASSERT_EQ(::unlink(t.host('D', "Swap/d.lnk").c_str()), 0);
             t.write('D', "Inside/Boot.txt", "inside");
             ASSERT_EQ(::symlink("../Inside", t.host('D', "Swap/d.lnk").c_str()), 0);
         },
         NO_ERROR, true, false},
        {"a folder renamed by another process", "D:\\old\\F.TXT",
         [](TestMachine& t) {
             ASSERT_EQ(::rename(t.host('D', "Old").c_str(), t.host('D', "New").c_str()), 0);
         },
         ERROR_PATH_NOT_FOUND, false, false},
        {"... and found by its new name", "D:\\NEW\\f.txt", nullptr, NO_ERROR, true, false},
        {"a folder replaced by a link that leads off the drive", "D:\\GONE\\Boot.txt",
         [](TestMachine& t) {
             std::filesystem::remove_all(t.host('D', "Gone"));
             ASSERT_EQ(::symlink(t.host('C', "").c_str(), t.host('D', "Gone").c_str()), 0);
         },
         ERROR_PATH_NOT_FOUND, false, false},
    };
    for (const BetweenCalls& c : cases) {
        SCOPED_TRACE(c.what);
        paths::resolve(c.path);
        if (c.change) c.change(m);
        paths::Resolved r = paths::resolve(c.path);
        EXPECT_EQ(r.error, c.errorAfter);
        EXPECT_EQ(r.exists, c.existsAfter);
        EXPECT_EQ(r.reserved, c.reservedAfter);
    }
}

// A drive whose root is a link (the machine names a folder through a link):
// its real path is the link's target, and a new target is seen at once.
TEST(RootRealPath, FollowsTheRootWhereverItLeadsNow) {
    TestMachine m;
    std::string one = m.folder() + "/real/one", two = m.folder() + "/real/two", link = m.folder() + "/D";
    for (const std::string& disk : {one, two}) {
        std::filesystem::create_directories(disk);
        std::ofstream(disk + "/f.txt") << disk;
        // Absolute links into each folder, seen from both.
        ASSERT_EQ(::symlink((one + "/f.txt").c_str(), (disk + "/one.lnk").c_str()), 0);
        ASSERT_EQ(::symlink((two + "/f.txt").c_str(), (disk + "/two.lnk").c_str()), 0);
    }
    ASSERT_EQ(::symlink(one.c_str(), link.c_str()), 0);
    m.config().drives[3].folder = link;
    m.save();

    auto sees = [](const char* path) { return paths::resolve(path).exists; };
    EXPECT_TRUE(sees("D:\\ONE.LNK"));
    EXPECT_FALSE(sees("D:\\two.lnk"));
    // The root link now leads to the other folder; the machine file is as it was.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink(two.c_str(), link.c_str()), 0);
    EXPECT_FALSE(sees("D:\\one.lnk"));
    EXPECT_TRUE(sees("D:\\TWO.LNK"));
    EXPECT_EQ(fileText("D:\\two.lnk"), two);
    // The folder it led to before moves away and another takes its name.
    ASSERT_EQ(::rename(two.c_str(), (two + ".old").c_str()), 0);
    std::filesystem::create_directories(two);
    std::ofstream(two + "/f.txt") << "newcomer";
    ASSERT_EQ(::symlink((two + ".old/f.txt").c_str(), (two + "/old.lnk").c_str()), 0);
    EXPECT_FALSE(sees("D:\\old.lnk"));
    EXPECT_EQ(fileText("D:\\f.txt"), "newcomer");
}

// A diskette swapped in the drive between two calls: links on each diskette
// lead inside only while that diskette is in the drive.
TEST(RootRealPath, ADisketteSwappedInTheDriveHasItsOwnRoot) {
    TestMachine m;
    std::string one = m.newDiskette("one", "ONE"), two = m.newDiskette("two", "TWO");
    for (const std::string& disk : {one, two}) {
        std::ofstream(disk + "/f.txt") << disk;
        ASSERT_EQ(::symlink((one + "/f.txt").c_str(), (disk + "/one.lnk").c_str()), 0);
        ASSERT_EQ(::symlink((two + "/f.txt").c_str(), (disk + "/two.lnk").c_str()), 0);
    }
    auto seen = [](const char* path) { return paths::resolve(path).exists; };
    m.insert('A', one);
    EXPECT_TRUE(seen("A:\\one.lnk"));
    EXPECT_FALSE(seen("A:\\two.lnk"));
    m.insert('A', two);
    EXPECT_FALSE(seen("A:\\one.lnk"));
    EXPECT_TRUE(seen("A:\\two.lnk"));
    EXPECT_EQ(fileText("A:\\F.TXT"), two);
    m.insert('A', one);
    EXPECT_TRUE(seen("A:\\one.lnk"));
    EXPECT_EQ(fileText("A:\\F.TXT"), one);
}

// The root is asked about only when nothing below it answers: a diskette
// folder taken away on the host, without the machine file changing, still
// makes every path on the drive not ready, and a hard error says so.
TEST(DriveRoot, TakenAwayOnTheHostTheDriveIsNotReady) {
    TestMachine m;
    m.write('A', "DIR/f.txt", "f");
    m.write('A', "g.txt", "g");
    EXPECT_TRUE(paths::resolve("A:\\DIR\\F.TXT").exists);
    std::string disk = m.root('A');
    ASSERT_EQ(::rename(disk.c_str(), (disk + ".away").c_str()), 0);
    for (const char* path : {"A:\\", "A:\\g.txt", "A:\\DIR\\f.txt", "A:\\dir\\F.TXT", "A:\\new", "A:\\.zel-label"}) {
        SCOPED_TRACE(path);
        m.clearTranscript();
        EXPECT_EQ(paths::resolve(path).error, ERROR_NOT_READY);
        std::vector<std::string> lines = m.transcript();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(lines[0].find(' ') + 1), "harderror A: 21");
    }
    // A plain file where the folder was is no diskette either.
    std::ofstream(disk) << "not a folder";
    EXPECT_EQ(paths::resolve("A:\\g.txt").error, ERROR_NOT_READY);
    ASSERT_EQ(::unlink(disk.c_str()), 0);
    ASSERT_EQ(::rename((disk + ".away").c_str(), disk.c_str()), 0);
    EXPECT_TRUE(paths::resolve("A:\\G.TXT").exists);
}

}  // namespace
}  // namespace zel::test
