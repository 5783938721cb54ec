// Saving machine.ini: over the old file at every diskette change, from
// several threads at once, and failing without leaving anything behind.
#include "control/machine.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace zel::test {
namespace {

namespace fs = std::filesystem;

// What the machine folder holds besides the machine's own files.
std::vector<std::string> Strays(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        // The mark may stand anywhere in the name. Folder order is unspecified, which does not
        // matter here because callers compare the result with an empty list.
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MachineWrite, EachDisketteChangeReplacesTheWholeFile) {
    TestMachine tm;
    std::string disks[2] = {tm.newDiskette("DISK1", "ONE"), tm.newDiskette("DISK2", "TWO")};
    std::string error;
    for (int i = 0; i < 7; ++i) {
        // The seven rounds save DISK1, DISK2, none, DISK2, DISK1, none, DISK1. The text therefore
        // shrinks as well as grows, and a save that wrote over the old file in place would leave
        // the tail of a longer text behind.
        tm.config().drives[0].diskette = i % 3 == 2 ? "" : disks[i % 2];
        ASSERT_TRUE(saveMachine(tm.config(), error)) << error;
        auto back = loadMachine(tm.folder(), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->drives[0].diskette, tm.config().drives[0].diskette) << i;
        EXPECT_EQ(back->drives['D' - 'A'].folder, tm.config().drives['D' - 'A'].folder) << i;
        EXPECT_EQ(Strays(tm.folder()), std::vector<std::string>{}) << i;
    }
    // The first save of a machine, with no file to replace.
    MachineConfig fresh = tm.config();
    fresh.folder = tm.folder() + "/fresh";
    // The folder has to be there before the save, so that only the file is missing.
    fs::create_directory(fresh.folder);
    ASSERT_TRUE(saveMachine(fresh, error)) << error;
    auto back = loadMachine(fresh.folder, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->drives[0].diskette, fresh.drives[0].diskette);
}

TEST(MachineWrite, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    // The steps are plain function pointers, so the lambdas below cannot capture anything. That is
    // why the folder is passed in.
    struct Case {
        const char* what;
        void (*arrange)(const std::string& folder);
        void (*undo)();
        const char* named;  // what the error names
    } cases[] = {
        {"the file cannot be replaced",
         [](const std::string& folder) {
             // A save ends by renaming its new file over the old one, and a plain file cannot be
             // renamed over a folder.
             fs::remove(folder + "/machine.ini");
             fs::create_directories(folder + "/machine.ini/inside");
         },
         [] {}, "machine.ini: cannot be replaced"},
        {"the text cannot be written",
         [](const std::string&) {
             // Writing past the size limit raises SIGXFSZ, which ends the process by default. With
             // the signal ignored the write fails with an error instead, so this comes before the
             // limit is lowered.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small{};
             ::getrlimit(RLIMIT_FSIZE, &small);
             // Only the soft limit drops to 16 bytes, too few for the file's text. The hard limit
             // stays, so the undo step can raise the soft one again without privileges.
             small.rlim_cur = 16;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [] {
             rlimit back{};
             ::getrlimit(RLIMIT_FSIZE, &back);
             back.rlim_cur = back.rlim_max;
             ::setrlimit(RLIMIT_FSIZE, &back);
             std::signal(SIGXFSZ, SIG_DFL);
         },
         ".tmp."},
    };
    for (const Case& c : cases) {
        // A new machine for each case, since the arranging step may destroy its file.
        TestMachine tm;
        if (std::string(c.what) == "the folder cannot take a file" && ::geteuid() == 0)
            continue;  // root writes anyway
        std::string file = tm.folder() + "/machine.ini";
        c.arrange(tm.folder());
        // Taken after arranging. In the first case a folder stands under the name, so there are no
        // bytes to keep and the comparison at the end is skipped.
        std::string before = fs::is_regular_file(file) ? Bytes(file) : "";
        // A changed setting makes the new text differ from the old, so a save that did go through
        // would show.
        tm.config().screenWidth = 800;
        std::string error;
        bool saved = saveMachine(tm.config(), error);
        // Undone before anything is checked, because the size limit holds for the whole process
        // and would also hit test output written to a file.
        c.undo();
        EXPECT_FALSE(saved) << c.what;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(Strays(tm.folder()), std::vector<std::string>{}) << c.what;
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(Bytes(file), before) << c.what;
        }
    }
}

// Threads of one process save at once: each save is whole, and the file
// ends as one of them.
TEST(MachineWrite, ThreadsSavingAtOnceEachWriteAWholeFile) {
    TestMachine tm;
    const int threads = 4, each = 10;
    std::vector<std::thread> pool;
    // One slot for each thread, all made beforehand, so no two threads write the same element and
    // no lock is needed.
    std::vector<int> failed(threads, 0);
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Each thread changes its own copy; the shared configuration is only read.
            MachineConfig m = tm.config();
            for (int i = 0; i < each; ++i) {
                // Thread 2 in round 7 saves the width 1207, so the number tells which save
                // produced the file.
                m.screenWidth = 1000 + t * 100 + i;
                std::string error;
                failed[t] += saveMachine(m, error) ? 0 : 1;
            }
        });
    for (std::thread& th : pool) th.join();
    for (int f : failed) EXPECT_EQ(f, 0);
    std::string error;
    auto back = loadMachine(tm.folder(), error);
    ASSERT_TRUE(back) << error;
    // A thread saves in order, so the last replacement of all is some thread's final save: 1009,
    // 1109, 1209 or 1309, each leaving 9. Another remainder would mean an older save came out on
    // top.
    EXPECT_EQ(back->screenWidth % 100, each - 1) << back->screenWidth;
    EXPECT_EQ(Strays(tm.folder()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zel::test
