// FERRIX.EXE killed in the middle of a big packed file: the file's real
// name never holds a short file, the file being written leaves nothing, and
// the next run into the folder completes (removing what killed runs of
// earlier builds left).
#include "run_helpers.h"

#include "packed_format.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace e2e;

namespace {

Outcome zel(std::vector<std::string> args) {
    args.insert(args.begin(), ZEL_BIN);
    return runProgram(args);
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The size of a file in `dir` that has no name, held open by a process of
// process group `group` (the host shows it as "DIR/#INODE (deleted)"), or -1.
long long namelessSize(pid_t group, const fs::path& dir) {
    std::string prefix = fs::canonical(dir).string() + "/#";
    std::error_code ec;
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        std::string pid = proc.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = slurp(proc.path() / "stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int pgrp = 0;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3 || pgrp != group)
            continue;
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", ec)) {
            std::string where = fs::read_symlink(fd.path(), ec).string();
            if (ec || where.compare(0, prefix.size(), prefix) != 0 || where.find(" (deleted)") == std::string::npos)
                continue;
            struct stat st;
            if (::stat(fd.path().c_str(), &st) == 0) return static_cast<long long>(st.st_size);
        }
    }
    return -1;
}

TEST(FerrixInterrupted, NeverLeavesAShortFileUnderItsName) {
    TempDir tmp;
    fs::path machine = tmp.path / "M", disk = tmp.path / "DISK", out = tmp.path / "M/drives/D/OUT";
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::create_directories(disk / "SRC");
    fs::copy_file(FERRIX_BIN, disk / "FERRIX.EXE");
    ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
    ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);

    std::string big;
    big.reserve(96u << 20);
    for (unsigned i = 0; big.size() < (96u << 20); ++i) big += "line " + std::to_string(i * 2654435761u) + "\r\n";
    std::vector<uint8_t> packed = zel::packed::pack(big.data(), big.size(), 1);
    spit(disk / "SRC/BIG.BIN", std::string(packed.begin(), packed.end()));
    spit(disk / "SRC/SMALL.TXT", "small");
    fs::create_directories(out);
    spit(out / "BIG.BIN", "the old contents");
    // What killed runs of earlier builds left, and names that only look
    // like it.
    spit(out / "~FX00042.TMP", "stale");
    spit(out / "~fx00007.tmp", "stale");
    spit(out / "~FX1.TMP", "kept");
    spit(out / "~FXABCDE.TMP", "kept");

    // The utility in a process group of its own, so that the kill reaches
    // it whatever runs it.
    fs::path outputFile = tmp.path / "run.out";
    std::string args[] = {ZEL_BIN,          "run",        machine.string(), "--headless", "--",
                          "A:\\FERRIX.EXE", "A:\\SRC\\*", "D:\\OUT"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZEL_", 4) != 0) env.push_back(*e);
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);

    // Killed once its line is out and its unpacking has begun.
    bool begun = false;
    int status = 0;
    for (int i = 0; i < 200000 && !begun; ++i) {
        begun = slurp(outputFile).find("-A:\\SRC\\BIG.BIN") != std::string::npos && namelessSize(pid, out) > 0;
        if (!begun) {
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(begun) << "the big file's transfer was never seen under way";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it could be killed";

    // The old file as it was (or none), never part of the new one, and
    // nothing else: the file being written had no name. The killed run had
    // removed what earlier runs left.
    std::vector<std::string> left = namesIn(out);
    if (fs::exists(out / "BIG.BIN")) {
        EXPECT_EQ(slurp(out / "BIG.BIN"), "the old contents");
        left.erase(left.begin());
    }
    EXPECT_EQ(left, (std::vector<std::string>{"~FX1.TMP", "~FXABCDE.TMP"}));

    Outcome again = zel({"run", machine.string(), "--headless", "--", "A:\\FERRIX.EXE", "A:\\SRC\\*", "D:\\OUT"});
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_TRUE(slurp(out / "BIG.BIN") == big) << "the big file is whole";
    EXPECT_EQ(slurp(out / "SMALL.TXT"), "small");
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"BIG.BIN", "SMALL.TXT", "~FX1.TMP", "~FXABCDE.TMP"}));
}

}  // namespace
