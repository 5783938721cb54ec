// ZEL paths onto host paths: letter case, confinement, links, the label file.
#include "control/paths.h"
#include "api_helpers.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
