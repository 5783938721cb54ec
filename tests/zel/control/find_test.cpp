// Searches: patterns, attribute matching, "." and "..", order, buffers, handles.
#include "api_helpers.h"
#include "test_machine.h"

#include <zel/older.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>

namespace zel::test {
namespace {

using Names = std::vector<std::string>;

class Find : public testing::Test {
protected:
    void SetUp() override {
        m.write('D', "Dir/b.txt", "b");
        m.write('D', "Dir/A.c", "a");
        m.write('D', "Dir/Zeta", "z");
        m.write('D', "Dir/.hidden", "h");
        m.write('D', "Dir/ro.dat", "r", 0444);
        m.mkdir('D', "Dir/Sub");
        m.mkdir('D', "Empty");
        m.write('D', "top.txt", "t");
        m.write('D', ".zel-label", "DATA");
        ASSERT_EQ(::symlink(m.host('C', "").c_str(), m.host('D', "Dir/out").c_str()), 0);
        ASSERT_EQ(::symlink("b.txt", m.host('D', "Dir/in.txt").c_str()), 0);
        ASSERT_EQ(::symlink(m.host('C', "CONFIG.SYS").c_str(), m.host('D', "Dir/leak.sys").c_str()), 0);
    }
    TestMachine m;
};

TEST_F(Find, PatternsAndAttributes) {
    const struct {
        const char* query;
        ULONG attr;
        Names names;
    } cases[] = {
        {"D:\\Dir\\*", FILE_DIRECTORY, {".", "..", "A.c", "b.txt", "in.txt", "ro.dat", "Sub", "Zeta"}},
        {"D:\\Dir\\*", FILE_NORMAL, {"A.c", "b.txt", "in.txt", "ro.dat", "Zeta"}},
        {"D:\\Dir\\*.*", FILE_NORMAL, {"A.c", "b.txt", "in.txt", "ro.dat", "Zeta"}},
        {"d:\\dir\\*.C", FILE_NORMAL, {"A.c"}},
        {"D:\\Dir\\?.c", FILE_NORMAL, {"A.c"}},
        {"D:\\Dir\\*TXT", FILE_NORMAL, {"b.txt", "in.txt"}},
        {"D:\\Dir\\z*", FILE_NORMAL, {"Zeta"}},
        {"D:\\Dir\\*", FILE_DIRECTORY | FILE_HIDDEN, {".", "..", ".hidden", "A.c", "b.txt", "in.txt", "ro.dat", "Sub", "Zeta"}},
        {"D:\\DIR\\SUB", FILE_DIRECTORY, {"Sub"}},
        {"D:\\Dir\\SUB", FILE_NORMAL, {}},
        {"D:\\Dir\\Sub\\*", FILE_DIRECTORY, {".", ".."}},
        {"D:\\Dir\\Sub\\*", FILE_NORMAL, {}},
        {"D:\\*", FILE_DIRECTORY, {"Dir", "Empty", "top.txt"}},
        {"D:\\*.*", FILE_NORMAL, {"top.txt"}},
        {"D:*", FILE_NORMAL, {"top.txt"}},
        {"\\*", FILE_NORMAL, {"CONFIG.SYS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Listing l = list(c.query, c.attr);
        if (c.names.empty()) {
            EXPECT_EQ(l.error, ERROR_NO_MORE_FILES);
            continue;
        }
        EXPECT_EQ(l.error, 0u);
        EXPECT_EQ(l.names, c.names);
    }
}

TEST_F(Find, EntryAttributesAndSizes) {
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst("D:\\Dir\\*", &h, FILE_DIRECTORY, &buf, sizeof buf, &count, FIL_STANDARD), 0u);
    EXPECT_STREQ(buf.achName, ".");
    EXPECT_EQ(buf.attrFile, static_cast<ULONG>(FILE_DIRECTORY));
    std::map<std::string, FILEFINDBUF3> seen;
    do {
        seen[buf.achName] = buf;
        count = 1;
    } while (DosFindNext(h, &buf, sizeof buf, &count) == 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DosFindClose(h), 0u);
    EXPECT_EQ(seen["Sub"].attrFile, static_cast<ULONG>(FILE_DIRECTORY));
    EXPECT_EQ(seen["ro.dat"].attrFile, static_cast<ULONG>(FILE_READONLY));
    EXPECT_EQ(seen["A.c"].attrFile, static_cast<ULONG>(FILE_NORMAL));
    EXPECT_EQ(seen["A.c"].cbFile, 1u);
    EXPECT_EQ(seen["A.c"].cchName, 3u);
}

TEST_F(Find, Errors) {
    const struct {
        const char* query;
        APIRET error;
    } cases[] = {
        {"D:\\Dir\\b.txt\\*", ERROR_PATH_NOT_FOUND},  // a file is walked as a folder
        {"D:\\Missing\\*", ERROR_PATH_NOT_FOUND},
        {"D:\\Missing\\Deeper\\*", ERROR_PATH_NOT_FOUND},
        {"D:\\Dir\\out\\*", ERROR_PATH_NOT_FOUND},    // a link out of the drive
        {"D:\\Dir\\*.none", ERROR_NO_MORE_FILES},
        {"D:\\Empty\\*", ERROR_NO_MORE_FILES},        // FILE_NORMAL: not even . and ..
        {"Q:\\*", ERROR_INVALID_DRIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        HDIR h = HDIR_CREATE;
        FILEFINDBUF3 buf;
        ULONG count = 1;
        EXPECT_EQ(DosFindFirst(c.query, &h, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD), c.error);
        EXPECT_EQ(h, HDIR_CREATE);  // no handle was given out
    }
    EXPECT_EQ(DosFindClose(12345), ERROR_INVALID_HANDLE);
    ULONG count = 1;
    FILEFINDBUF3 buf;
    EXPECT_EQ(DosFindNext(12345, &buf, sizeof buf, &count), ERROR_INVALID_HANDLE);
}

// A search below a file fails the same however the file is reached: the
// answer for a plain file comes without a walk of the path, and must agree
// with the walk's for every other way to it.
TEST_F(Find, ASearchBelowAFileFailsHoweverTheFileIsReached) {
    for (const char* query :
         {"D:\\Dir\\b.txt\\*", "D:\\DIR\\B.TXT\\*", "D:\\Dir\\in.txt\\*", "D:\\.zel-label\\*",
          "D:\\Dir\\out\\CONFIG.SYS\\*", "D:\\Dir\\leak.sys\\*", "D:\\Dir\\Sub\\..\\b.txt\\*"}) {
        SCOPED_TRACE(query);
        for (ULONG attr : {ULONG{FILE_NORMAL}, ULONG{FILE_DIRECTORY}}) {
            HDIR h = HDIR_CREATE;
            FILEFINDBUF3 buf;
            ULONG count = 1;
            EXPECT_EQ(DosFindFirst(query, &h, attr, &buf, sizeof buf, &count, FIL_STANDARD), ERROR_PATH_NOT_FOUND);
            EXPECT_EQ(h, HDIR_CREATE);
        }
    }
    m.config().drives[0].diskette = "";
    m.save();
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf;
    ULONG count = 1;
    EXPECT_EQ(DosFindFirst("A:\\FILE\\*", &h, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD),
              ERROR_NOT_READY);
}

// A folder the host will not open, or will list but not tell about its
// entries, is not an empty one: the search fails with the reason, in both
// forms, and gives out no handle.
TEST_F(Find, AFolderThatCannotBeReadFailsTheSearch) {
    m.write('D', "Locked/inside.txt", "x");
    for (mode_t mode : {mode_t(0), mode_t(0444)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(m.host('D', "Locked").c_str(), mode), 0);
        {
            WithoutAccessOverride unprivileged;
            for (ULONG attr : {ULONG(FILE_NORMAL), ULONG(FILE_DIRECTORY)}) {
                SCOPED_TRACE(attr);
                HDIR h = HDIR_CREATE;
                FILEFINDBUF3 buf;
                ULONG count = 1;
                EXPECT_EQ(DosFindFirst("D:\\Locked\\*", &h, attr, &buf, sizeof buf, &count, FIL_STANDARD),
                          ERROR_ACCESS_DENIED);
                EXPECT_EQ(h, HDIR_CREATE);
                EXPECT_EQ(count, 0u);
            }
            HDIR16 h16 = HDIR_CREATE16;
            FILEFINDBUF16 buf16;
            USHORT count16 = 1;
            APIRET16 rc16 =
                DosFindFirst2("D:\\Locked\\*", &h16, FILE_NORMAL, &buf16, sizeof buf16, &count16, FIL_STANDARD, 0);
            EXPECT_EQ(rc16, ERROR_ACCESS_DENIED);
            EXPECT_EQ(h16, HDIR_CREATE16);
            // The folder itself is listed in the one that holds it.
            EXPECT_EQ(list("D:\\Lock*", FILE_DIRECTORY).names, (Names{"Locked"}));
        }
        ::chmod(m.host('D', "Locked").c_str(), 0755);
    }
}

TEST_F(Find, SeveralEntriesPerCallChainedAndAligned) {
    alignas(4) char buf[4096];
    HDIR h = HDIR_SYSTEM;
    ULONG count = 100;
    ASSERT_EQ(DosFindFirst("D:\\Dir\\*", &h, FILE_DIRECTORY, buf, sizeof buf, &count, FIL_STANDARD), 0u);
    EXPECT_EQ(h, HDIR_SYSTEM);
    ASSERT_EQ(count, 8u);
    Names names;
    size_t at = 0;
    for (ULONG i = 0; i < count; ++i) {
        FILEFINDBUF3 e;
        std::memcpy(&e, buf + at, std::min(sizeof e, sizeof buf - at));
        names.emplace_back(e.achName, e.cchName);
        if (i + 1 < count) {
            EXPECT_GT(e.oNextEntryOffset, 0u);
            EXPECT_EQ(e.oNextEntryOffset % 4, 0u);
            EXPECT_GE(e.oNextEntryOffset, offsetof(FILEFINDBUF3, achName) + e.cchName + 1);
        } else {
            EXPECT_EQ(e.oNextEntryOffset, 0u);
        }
        at += e.oNextEntryOffset;
    }
    EXPECT_EQ(names, (Names{".", "..", "A.c", "b.txt", "in.txt", "ro.dat", "Sub", "Zeta"}));
    EXPECT_EQ(DosFindNext(h, buf, sizeof buf, &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(h), 0u);

    // The count limits the entries; then the buffer does.
    h = HDIR_CREATE;
    count = 3;
    ASSERT_EQ(DosFindFirst("D:\\Dir\\*", &h, FILE_DIRECTORY, buf, sizeof buf, &count, FIL_STANDARD), 0u);
    EXPECT_EQ(count, 3u);
    count = 100;
    ASSERT_EQ(DosFindNext(h, buf, 2 * 36 + 10, &count), 0u);  // room for two short names
    EXPECT_EQ(count, 2u);
    FILEFINDBUF3 e;
    std::memcpy(&e, buf, sizeof e);
    EXPECT_STREQ(e.achName, "b.txt");
    count = 1;
    EXPECT_EQ(DosFindNext(h, buf, 20, &count), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosFindClose(h), 0u);
}

TEST_F(Find, SearchesAreIndependent) {
    HDIR a = HDIR_CREATE, b = HDIR_CREATE;
    FILEFINDBUF3 ba, bb;
    ULONG ca = 1, cb = 1;
    ASSERT_EQ(DosFindFirst("D:\\Dir\\*", &a, FILE_NORMAL, &ba, sizeof ba, &ca, FIL_STANDARD), 0u);
    ASSERT_EQ(DosFindFirst("D:\\*", &b, FILE_DIRECTORY, &bb, sizeof bb, &cb, FIL_STANDARD), 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, HDIR_SYSTEM);
    EXPECT_STREQ(ba.achName, "A.c");
    EXPECT_STREQ(bb.achName, "Dir");
    ca = cb = 1;
    ASSERT_EQ(DosFindNext(a, &ba, sizeof ba, &ca), 0u);
    ASSERT_EQ(DosFindNext(b, &bb, sizeof bb, &cb), 0u);
    EXPECT_STREQ(ba.achName, "b.txt");
    EXPECT_STREQ(bb.achName, "Empty");
    EXPECT_EQ(DosFindClose(a), 0u);
    EXPECT_EQ(DosFindClose(a), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindClose(b), 0u);
}

// The names are taken when the search begins; each entry's status when it is
// given out: an entry removed meanwhile is passed over, one that changed is
// given as it is now, and one that turned into a folder is left out of a
// search for files. The entries after them keep their order.
TEST_F(Find, EntriesChangedWhileTheSearchIsOpen) {
    for (const char* n : {"a1", "b2", "c3", "d4", "e5"}) m.write('D', std::string("Live/") + n, "x");
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 e;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst("D:\\Live\\*", &h, FILE_NORMAL, &e, sizeof e, &count, FIL_STANDARD), 0u);
    EXPECT_STREQ(e.achName, "a1");
    ASSERT_EQ(::unlink(m.host('D', "Live/b2").c_str()), 0);
    m.write('D', "Live/c3", "longer");
    ASSERT_EQ(::unlink(m.host('D', "Live/d4").c_str()), 0);
    m.mkdir('D', "Live/d4");
    Names names;
    std::map<std::string, ULONG> sizes;
    for (count = 1; DosFindNext(h, &e, sizeof e, &count) == NO_ERROR; count = 1) {
        ASSERT_EQ(count, 1u);
        names.emplace_back(e.achName);
        sizes[e.achName] = e.cbFile;
    }
    EXPECT_EQ(names, (Names{"c3", "e5"}));
    EXPECT_EQ(sizes["c3"], 6u);
    EXPECT_EQ(DosFindClose(h), 0u);
}

TEST_F(Find, OrderDoesNotDependOnTheHost) {
    // Names that differ only in case (a host that keeps both) go by their bytes;
    // a name that begins another goes first, and '_' comes after every letter
    // (letters fold to upper case, which sorts before it).
    for (const char* n : {"delta", "Alpha", "charlie", "BRAVO", "echo.1", "Echo.0", "bravo", "Brav", "a_b", "aZ"})
        m.write('D', std::string("Order/") + n, "");
    Listing l = list("D:\\order\\*", FILE_NORMAL);
    EXPECT_EQ(l.names, (Names{"Alpha", "aZ", "a_b", "Brav", "BRAVO", "bravo", "charlie", "delta", "Echo.0", "echo.1"}));
}

}  // namespace
}  // namespace zel::test
