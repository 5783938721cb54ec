// The transcript's lines with and without the run's times, written from
// several threads at once.
#include "control/transcript.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace transcript = zel::transcript;

namespace {

// A transcript file of its own, with the variables the run would set; both
// are put back as they were.
class Transcript : public ::testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("zel-transcript-" + std::to_string(::getpid()) + ".txt");
    std::string oldFile, oldStart;
    bool hadFile = false, hadStart = false;

    void SetUp() override {
        if (const char* v = std::getenv(transcript::ZEL_TRANSCRIPT_ENV)) hadFile = true, oldFile = v;
        if (const char* v = std::getenv(transcript::ZEL_TRANSCRIPT_START_ENV)) hadStart = true, oldStart = v;
        fs::remove(file);
        ::setenv(transcript::ZEL_TRANSCRIPT_ENV, file.c_str(), 1);
        ::unsetenv(transcript::ZEL_TRANSCRIPT_START_ENV);
    }
    void TearDown() override {
        fs::remove(file);
        if (hadFile)
            ::setenv(transcript::ZEL_TRANSCRIPT_ENV, oldFile.c_str(), 1);
        else
            ::unsetenv(transcript::ZEL_TRANSCRIPT_ENV);
        if (hadStart)
            ::setenv(transcript::ZEL_TRANSCRIPT_START_ENV, oldStart.c_str(), 1);
        else
            ::unsetenv(transcript::ZEL_TRANSCRIPT_START_ENV);
    }
    std::vector<std::string> lines() {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

// The milliseconds of a timed line, -1 for a line without a time.
double millisOf(const std::string& line) {
    if (transcript::stripTime(line).size() == line.size()) return -1;
    return std::stod(line.substr(1));
}

TEST(TranscriptTime, PrefixAndStrip) {
    EXPECT_EQ(transcript::timePrefix(0), "+0.000 ");
    EXPECT_EQ(transcript::timePrefix(1234567), "+1234.567 ");
    EXPECT_EQ(transcript::timePrefix(999), "+0.999 ");
    EXPECT_EQ(transcript::timePrefix(-5), "+0.000 ");

    struct Case {
        const char* line;
        const char* stripped;
    } cases[] = {
        {"+1234.567 CASTOR32 start \"A:\\\\CASTOR32.EXE\"", "CASTOR32 start \"A:\\\\CASTOR32.EXE\""},
        {"+0.000 FERRIX exit 0", "FERRIX exit 0"},
        {"CASTOR32 text frame 1 12 \"+1 day\"", "CASTOR32 text frame 1 12 \"+1 day\""},
        {"+12.5", "+12.5"},
        {"+ CMD exit 0", "+ CMD exit 0"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(transcript::stripTime(c.line), c.stripped) << c.line;
}

TEST_F(Transcript, WithoutTheStartLinesAreUntimed) {
    transcript::line("plain 1");
    ::setenv(transcript::ZEL_TRANSCRIPT_START_ENV, "not a number", 1);
    transcript::line("plain 2");
    ::setenv(transcript::ZEL_TRANSCRIPT_START_ENV, "", 1);
    transcript::line("plain 3");
    std::string p = transcript::program();
    EXPECT_EQ(lines(), (std::vector<std::string>{p + " plain 1", p + " plain 2", p + " plain 3"}));
}

// The file stays open between lines, but every line is in the file named by
// the variable as soon as line() returns: after the file is removed, after
// another file is put in its place, and after the variable names another.
TEST_F(Transcript, EachLineGoesToTheFileOfThatNameAtOnce) {
    std::string p = transcript::program();
    transcript::line("one");
    EXPECT_EQ(lines(), (std::vector<std::string>{p + " one"}));
    fs::remove(file);
    transcript::line("two");
    EXPECT_EQ(lines(), (std::vector<std::string>{p + " two"}));
    fs::path other = file.string() + ".new";
    std::ofstream(other) << "kept\n";
    fs::rename(other, file);
    transcript::line("three");
    EXPECT_EQ(lines(), (std::vector<std::string>{"kept", p + " three"}));
    ::setenv(transcript::ZEL_TRANSCRIPT_ENV, other.c_str(), 1);
    transcript::line("four");
    ::setenv(transcript::ZEL_TRANSCRIPT_ENV, file.c_str(), 1);
    transcript::line("five");
    EXPECT_EQ(lines(), (std::vector<std::string>{"kept", p + " three", p + " five"}));
    std::ifstream moved(other);
    std::string l;
    EXPECT_TRUE(std::getline(moved, l));
    EXPECT_EQ(l, p + " four");
    fs::remove(other);
}

// Lines of several threads: each carries the time since the start, and in
// the file's order (the order of the writes) the times never decrease.
TEST_F(Transcript, TimedLinesOfOneProcessNeverGoBack) {
    long long start = transcript::monotonicMicros();
    ::setenv(transcript::ZEL_TRANSCRIPT_START_ENV, std::to_string(start).c_str(), 1);
    constexpr int THREADS = 4, EACH = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < EACH; ++i) transcript::line("tick " + std::to_string(t) + " " + std::to_string(i));
        });
    for (std::thread& t : threads) t.join();
    double elapsedMs = static_cast<double>(transcript::monotonicMicros() - start) / 1000.0;

    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), static_cast<size_t>(THREADS * EACH));
    double last = 0;
    std::vector<int> next(THREADS, 0);
    for (const std::string& l : got) {
        double ms = millisOf(l);
        ASSERT_GE(ms, last) << l;
        EXPECT_LE(ms, elapsedMs) << l;
        last = ms;
        std::istringstream rest{std::string(transcript::stripTime(l))};
        std::string name, tick;
        int t = -1, i = -1;
        rest >> name >> tick >> t >> i;
        EXPECT_EQ(name, transcript::program()) << l;
        ASSERT_TRUE(t >= 0 && t < THREADS) << l;
        EXPECT_EQ(i, next[t]++) << l;
    }
}

}  // namespace
