// Files that take their name only once whole: ZelOpenNameless and
// ZelNameFile, and DosCopy's copies, both as the host makes them nameless and
// as they are made on a host that cannot (a hidden name beside the target).
#include "api_helpers.h"
#include "control/nameless.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel::test {
namespace {

// What the host folder holds, sorted.
std::vector<std::string> hostNames(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool hidden(const std::string& name) { return name.rfind(".zel-copy.", 0) == 0; }

// Runs each test as the host lets this process make nameless files, as a
// host that lets it name them only through /proc, and as one that cannot
// make them.
class NamelessFiles : public ::testing::TestWithParam<nameless::Way> {
protected:
    void SetUp() override { nameless::useOnly(GetParam()); }
    void TearDown() override { nameless::useOnly(nameless::Way::Best); }
    bool hiddenNames() const { return GetParam() == nameless::Way::HiddenNames; }
};

TEST_P(NamelessFiles, AFileHasItsNameOnlyOnceWhole) {
    TestMachine m;
    m.mkdir('D', "DIR");
    HFILE h = 0;
    ASSERT_EQ(ZelOpenNameless("d:\\dir\\New.txt", &h), NO_ERROR);
    ASSERT_EQ(writeText(h, "first "), NO_ERROR);
    // Nothing carries the name meanwhile; a host that cannot make nameless
    // files shows one hidden file.
    std::vector<std::string> meanwhile = hostNames(m.host('D', "DIR"));
    if (hiddenNames()) {
        ASSERT_EQ(meanwhile.size(), 1u);
        EXPECT_TRUE(hidden(meanwhile[0])) << meanwhile[0];
    } else {
        EXPECT_TRUE(meanwhile.empty());
    }
    FILESTATUS3 st;
    EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\NEW.TXT", FIL_STANDARD, &st, sizeof st), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(ZelNameFile(h), NO_ERROR);
    EXPECT_EQ(ZelNameFile(h), ERROR_ACCESS_DENIED);  // it has its name
    EXPECT_EQ(*m.read('D', "DIR/New.txt"), "first ");
    // The handle stays open on the named file.
    ASSERT_EQ(writeText(h, "second"), NO_ERROR);
    ASSERT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(*m.read('D', "DIR/New.txt"), "first second");
    EXPECT_EQ(hostNames(m.host('D', "DIR")), std::vector<std::string>{"New.txt"});
    // Its lookup sees it at once, by any spelling.
    EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\NEW.TXT", FIL_STANDARD, &st, sizeof st), NO_ERROR);
    EXPECT_EQ(st.cbFile, 12u);
}

TEST_P(NamelessFiles, OneClosedUnnamedLeavesNothingAndGivesBackItsRoom) {
    MachineLayout layout;
    layout.fixed = {{'C'}, {'D', 100000}};
    TestMachine m(layout);
    const std::string most(90000, 'x');
    HFILE h = 0;
    ASSERT_EQ(ZelOpenNameless("D:\\GONE.BIN", &h), NO_ERROR);
    ASSERT_EQ(writeText(h, most), NO_ERROR);
    EXPECT_EQ(writeText(h, most), ERROR_DISK_FULL);  // the drive counts its bytes
    ASSERT_EQ(DosClose(h), NO_ERROR);
    EXPECT_TRUE(hostNames(m.root('D')).empty());
    // Its room is free again.
    ASSERT_EQ(ZelOpenNameless("D:\\KEPT.BIN", &h), NO_ERROR);
    ASSERT_EQ(writeText(h, most), NO_ERROR);
    ASSERT_EQ(ZelNameFile(h), NO_ERROR);
    ASSERT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(hostNames(m.root('D')), std::vector<std::string>{"KEPT.BIN"});
}

TEST_P(NamelessFiles, ANameTakenMeanwhileIsNeverReplaced) {
    TestMachine m;
    HFILE h = 0;
    ASSERT_EQ(ZelOpenNameless("D:\\report.txt", &h), NO_ERROR);
    ASSERT_EQ(writeText(h, "new"), NO_ERROR);
    m.write('D', "REPORT.TXT", "there first");  // another spelling of the name
    EXPECT_EQ(ZelNameFile(h), ERROR_ACCESS_DENIED);
    ASSERT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(hostNames(m.root('D')), std::vector<std::string>{"REPORT.TXT"});
    EXPECT_EQ(*m.read('D', "REPORT.TXT"), "there first");

    // A name taken when it is opened may be free again when it is named.
    m.write('D', "old.txt", "old");
    ASSERT_EQ(ZelOpenNameless("D:\\OLD.TXT", &h), NO_ERROR);
    ASSERT_EQ(writeText(h, "new"), NO_ERROR);
    ASSERT_EQ(DosDelete("D:\\OLD.TXT"), NO_ERROR);
    ASSERT_EQ(ZelNameFile(h), NO_ERROR);
    ASSERT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(*m.read('D', "OLD.TXT"), "new");
}

TEST_P(NamelessFiles, WhatCannotBeOpenedOrNamed) {
    TestMachine m;
    m.mkdir('D', "DIR");
    const struct {
        const char* path;
        APIRET error;
    } opens[] = {
        {"D:\\NOFOLDER\\X.TXT", ERROR_PATH_NOT_FOUND},
        {"D:\\", ERROR_ACCESS_DENIED},
        {"Q:\\X.TXT", ERROR_INVALID_DRIVE},
        {"D:\\A*.TXT", ERROR_INVALID_NAME},
    };
    for (const auto& c : opens) {
        SCOPED_TRACE(c.path);
        HFILE h = 0;
        EXPECT_EQ(ZelOpenNameless(c.path, &h), c.error);
    }
    EXPECT_EQ(ZelOpenNameless("D:\\X", nullptr), ERROR_INVALID_PARAMETER);
    m.eject('A');
    DosError(FERR_DISABLEHARDERR);
    HFILE none = 0;
    EXPECT_EQ(ZelOpenNameless("A:\\X.TXT", &none), ERROR_NOT_READY);
    DosError(FERR_ENABLEHARDERR);
    // A name a folder has is refused when the file would take it.
    HFILE onFolder = 0;
    ASSERT_EQ(ZelOpenNameless("D:\\dir", &onFolder), NO_ERROR);
    EXPECT_EQ(ZelNameFile(onFolder), ERROR_ACCESS_DENIED);
    DosClose(onFolder);

    EXPECT_EQ(ZelNameFile(200), ERROR_INVALID_HANDLE);
    HFILE plain = 0;
    ASSERT_EQ(openFile("D:\\PLAIN.TXT", plain, OPEN_OR_CREATE, READWRITE), NO_ERROR);
    EXPECT_EQ(ZelNameFile(plain), ERROR_ACCESS_DENIED);  // it has a name
    DosClose(plain);

    // One handle of it until it is named: a copy closed would end it.
    HFILE h = 0, copy = 0xFFFFFFFFu;
    ASSERT_EQ(ZelOpenNameless("D:\\DIR\\ONE.TXT", &h), NO_ERROR);
    EXPECT_EQ(DosDupHandle(h, &copy), ERROR_ACCESS_DENIED);
    copy = h;
    HFILE other = 0;
    ASSERT_EQ(openFile("D:\\OTHER.TXT", other, OPEN_OR_CREATE, READWRITE), NO_ERROR);
    EXPECT_EQ(DosDupHandle(other, &copy), ERROR_ACCESS_DENIED);  // nor is it closed by one put over it
    ASSERT_EQ(ZelNameFile(h), NO_ERROR);
    copy = 0xFFFFFFFFu;
    EXPECT_EQ(DosDupHandle(h, &copy), NO_ERROR);
    DosClose(copy);
    DosClose(other);
    DosClose(h);
    EXPECT_TRUE(m.exists('D', "DIR/ONE.TXT"));
}

TEST_P(NamelessFiles, AFileWrittenWholeInOneCall) {
    MachineLayout layout;
    layout.fixed = {{'C'}, {'D', 100000}};
    TestMachine m(layout);
    m.mkdir('D', "DIR");
    const std::string bytes = "all of it";
    ASSERT_EQ(ZelWriteNewFile("D:\\dir\\Whole.txt", bytes.data(), static_cast<ULONG>(bytes.size())), NO_ERROR);
    EXPECT_EQ(*m.read('D', "DIR/Whole.txt"), bytes);
    ASSERT_EQ(ZelWriteNewFile("D:\\DIR\\EMPTY", nullptr, 0), NO_ERROR);
    EXPECT_EQ(*m.read('D', "DIR/EMPTY"), "");
    ASSERT_EQ(ZelWriteNewFile("D:\\DIR\\RUN.EXE", "#!/bin/sh\n", 10), NO_ERROR);
    struct stat st;
    ASSERT_EQ(::stat(m.host('D', "DIR/RUN.EXE").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    const std::string big(200000, 'x');
    const struct {
        const char* path;
        const void* data;
        ULONG size;
        APIRET error;
    } refused[] = {
        {"D:\\DIR\\WHOLE.TXT", "other", 5, ERROR_ACCESS_DENIED},  // taken, in another case
        {"D:\\DIR", "other", 5, ERROR_ACCESS_DENIED},            // a folder's name
        {"D:\\DIR\\BIG.BIN", big.data(), static_cast<ULONG>(big.size()), ERROR_DISK_FULL},
        {"D:\\NOFOLDER\\X", "x", 1, ERROR_PATH_NOT_FOUND},
        {"D:\\DIR\\NULL", nullptr, 1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ZelWriteNewFile(c.path, c.data, c.size), c.error);
    }
    // Nothing of the refused ones is left, and the first is as it was.
    EXPECT_EQ(hostNames(m.host('D', "DIR")), (std::vector<std::string>{"EMPTY", "RUN.EXE", "Whole.txt"}));
    EXPECT_EQ(*m.read('D', "DIR/Whole.txt"), bytes);
}

TEST_P(NamelessFiles, AProgramFileCanRunOnceNamed) {
    TestMachine m;
    HFILE h = 0;
    ASSERT_EQ(ZelOpenNameless("D:\\TOOL.EXE", &h), NO_ERROR);
    ASSERT_EQ(writeText(h, "#!/bin/sh\n"), NO_ERROR);
    ASSERT_EQ(ZelNameFile(h), NO_ERROR);
    ASSERT_EQ(DosClose(h), NO_ERROR);
    struct stat st;
    ASSERT_EQ(::stat(m.host('D', "TOOL.EXE").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_P(NamelessFiles, ACopyLeavesNothingButItself) {
    TestMachine m;
    m.write('C', "SRC.TXT", "source bytes");
    m.write('D', "Old.txt", "older");
    ASSERT_EQ(DosCopy("C:\\SRC.TXT", "D:\\NEW.TXT", 0), NO_ERROR);
    ASSERT_EQ(DosCopy("C:\\SRC.TXT", "D:\\OLD.TXT", DCPY_EXISTING), NO_ERROR);
    EXPECT_EQ(hostNames(m.root('D')), (std::vector<std::string>{"NEW.TXT", "Old.txt"}));
    EXPECT_EQ(*m.read('D', "NEW.TXT"), "source bytes");
    EXPECT_EQ(*m.read('D', "Old.txt"), "source bytes");
}

INSTANTIATE_TEST_SUITE_P(Host, NamelessFiles,
                         ::testing::Values(nameless::Way::Best, nameless::Way::LinkByProc,
                                           nameless::Way::HiddenNames),
                         [](const auto& info) {
                             switch (info.param) {
                                 case nameless::Way::Best: return "Best";
                                 case nameless::Way::LinkByProc: return "LinkByProc";
                                 default: return "HiddenNames";
                             }
                         });

}  // namespace
}  // namespace zel::test
