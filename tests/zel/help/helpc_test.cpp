// `zel helpc` as a process: the installer's library source compiles with
// every panel its help tables name, and bad input fails with a message and
// no library.
#include "help/library.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int code;
    std::string output;
};

// The command runs through a shell, so args reach it unquoted and a path with a space would split
// in two. Stderr is folded into stdout, which lets the tests look for error messages in output. A
// code of -1 means there was no normal exit status to report.
Result helpc(const std::string& args) {
    std::string cmd = std::string(ZEL_BIN) + " helpc " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // Only after the read loop has met end of file: closing earlier could cut off a child that is
    // still writing.
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Binary mode keeps the library's bytes as they are; a file that cannot be opened gives an empty
// string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Helpc : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("helpc-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Helpc, TheInstallersLibraryHoldsEveryPanelItsTablesName) {
    // Checked both ways: --require makes the compiler fail if one of these is absent, and the size
    // comparison below fails if the source has gained a panel that is not listed here.
    const unsigned panels[] = {2100, 2110, 2120, 2130, 2140, 2150, 2160, 2170,
                               2180, 2190, 2200, 3100, 4100, 5100, 6100, 7000};
    std::string args;
    for (unsigned id : panels) args += " --require " + std::to_string(id);
    fs::path out = dir / "INSTALL.HLP";
    Result r = helpc(args + " " HELP_SOURCE " " + out.string());
    ASSERT_EQ(r.code, 0) << r.output;
    zel::help::Library lib;
    std::string error;
    ASSERT_TRUE(zel::help::decodeLibrary(slurp(out), lib, error)) << error;
    EXPECT_EQ(lib.title, "Toolkit Installation Help");
    EXPECT_EQ(lib.panels.size(), std::size(panels));
    for (unsigned id : panels) {
        const zel::help::Panel* p = lib.find(static_cast<uint16_t>(id));
        ASSERT_NE(p, nullptr) << id;
        EXPECT_FALSE(p->text.empty()) << id;
        // Short source lines, as the source asks of its writers.
        std::istringstream lines(p->text);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 64u) << id << ": " << line;
    }
}

TEST_F(Helpc, BadInputFailsAndWritesNothing) {
    fs::path src = dir / "T.HLS", out = dir / "T.HLP";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // compiler starts.
    std::ofstream(src) << ".title T\n.panel 1 One\nText\n";
    Result missing = helpc("--require 1 --require 9 " + src.string() + " " + out.string());
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("no panel 9"), std::string::npos) << missing.output;
    std::ofstream(src) << ".title T\nText\n";
    Result bad = helpc(src.string() + " " + out.string());
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.output.find("line 2: text before the first .panel"), std::string::npos) << bad.output;
    Result none = helpc((dir / "NONE.HLS").string() + " " + out.string());
    EXPECT_EQ(none.code, 1);
    // All three runs name the same output path and nothing deletes it between them, so one check
    // at the end covers each failure.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
