// castor32 end to end on diskettes the host makes awkward: a folder the
// installation cannot read, and a folder link back up the diskette's tree.
// One diskette, group 0 alone, `zel run --headless --script`.
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <set>

using namespace e2e;

namespace {

class Reliability : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path disk = machine / "set" / "DISK1";
    fs::path transcriptFile = tmp.path / "transcript.txt";

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
    // A machine with drives C and D, and diskette 1 of a one-diskette set
    // holding `files` (paths below the diskette's root) in drive A.
    void Machine(const std::vector<std::pair<std::string, std::string>>& files) {
        Outcome made = zel({"new", machine.string(), "--fixed", "C", "--fixed", "D", "--diskette", "A"});
        ASSERT_EQ(made.code, 0) << made.err;
        spit(disk / "DISK.NUM", "1 1 ");
        for (const auto& [path, bytes] : files) spit(disk / path, bytes);
        fs::copy_file(CASTOR32_BIN, disk / "CASTOR32.EXE");
        fs::copy_file(FERRIX_BIN, disk / "FERRIX.EXE");
        fs::copy_file(HELP_LIBRARY, disk / "INSTALL.HLP");
        ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
        ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    }
    void Run(const std::string& script) {
        Outcome r = zel({"run", machine.string(), "--headless", "--script", std::string(SCRIPT_DIR) + "/" + script,
                         "--transcript", transcriptFile.string(), "--", "A:\\CASTOR32.EXE"});
        ASSERT_EQ(r.code, 0) << r.err << slurp(transcriptFile);
    }
    std::vector<std::string> Transcript(const std::string& event) {
        std::vector<std::string> out;
        for (const std::string& l : lines(slurp(transcriptFile)))
            if (contains(l, event)) out.push_back(l);
        return out;
    }
    // Every file installed on drive C, as paths below the installation's folder.
    std::multiset<std::string> Installed() {
        std::multiset<std::string> out;
        fs::path top = machine / "drives" / "C" / "ZOROZA20";
        if (!fs::exists(top)) return out;
        for (const auto& e : fs::recursive_directory_iterator(top))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), top).string());
        return out;
    }
};

// The superuser reads every folder whatever its permission bits. The
// programs this test starts (and only this test's process: each test runs in
// a process of its own) give up that override for good, so that a folder
// without permissions is as unreadable to them as to any other user; the
// files stay readable as their owner's.
bool WithoutAccessOverride() {
    if (::geteuid() != 0) return true;
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
           ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

// A folder of a group that cannot be read holds files the installation
// cannot copy: the group fails with the error report, it is not passed over.
TEST_F(Reliability, AnUnreadableFolderFailsTheGroupWithTheErrorReport) {
    Machine({{"C/SAMPLES/HELLO/HELLO.C", "hello"}, {"C/SAMPLES/LOCKED/SECRET.C", "secret"}});
    fs::path locked = disk / "C" / "SAMPLES" / "LOCKED";
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    if (!WithoutAccessOverride()) {
        ::chmod(locked.c_str(), 0755);
        GTEST_SKIP() << "cannot give up the superuser's access to every folder";
    }
    Run("install_fails.script");
    ::chmod(locked.c_str(), 0755);  // for the clean-up: the owner may, without the override

    EXPECT_EQ(Transcript("show dialog 103").size(), 1u) << slurp(transcriptFile);
    EXPECT_TRUE(Transcript("- Install successful").empty());
    EXPECT_EQ(Installed().count("C/SAMPLES/LOCKED/SECRET.C"), 0u);
}

// A folder link to the folder that holds it leads nowhere new: the walk
// does not go round it, each file is installed once, and the group succeeds.
TEST_F(Reliability, AFolderLinkBackUpIsNotFollowed) {
    Machine({{"C/SAMPLES/HELLO/HELLO.C", "hello"}, {"C/SAMPLES/README.TXT", "samples"}});
    fs::create_directory_symlink("..", disk / "C" / "SAMPLES" / "HELLO" / "BACK");
    fs::create_directory_symlink(disk, disk / "C" / "TOP");  // the diskette's root
    Run("install_succeeds.script");

    EXPECT_TRUE(Transcript("show dialog 103").empty()) << slurp(transcriptFile);
    EXPECT_EQ(Installed(), (std::multiset<std::string>{"C/SAMPLES/HELLO/HELLO.C", "C/SAMPLES/README.TXT"}));
}

}  // namespace
