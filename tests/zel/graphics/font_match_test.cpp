// The font match is remembered only while nothing that could change it has
// changed; a cache that cannot be read or written costs nothing but the time.
#include "graphics/font_match.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using zel::gfx::FontMatch;
using zel::gfx::matchFont;

namespace {

class FontMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("font-match-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        cache = (dir / "sub" / "font-match").string();
        ::setenv("ZEL_FONT_CACHE", cache.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZEL_FONT_CACHE");
        fs::remove_all(dir);
    }
    std::string read() const {
        std::ifstream in(cache);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& text) const {
        std::ofstream(cache, std::ios::trunc) << text;
    }
    fs::path dir;
    std::string cache;
};

TEST_F(FontMatchTest, TheAnswerIsRememberedAndUsedWhileItsStampsHold) {
    FontMatch first;
    ASSERT_TRUE(matchFont("DejaVu Sans:pixelsize=13", 10, first));
    EXPECT_TRUE(fs::exists(first.file));
    EXPECT_EQ(first.pixels, 13);
    const std::string entry = read();
    ASSERT_EQ(entry.rfind("DejaVu Sans:pixelsize=13\t" + first.file + "\t", 0), 0u) << entry;

    // A remembered entry is taken as it stands: point it at another file
    // with that file's own stamp, and the answer is that file.
    fs::path other = dir / "other.ttf";
    fs::copy_file(first.file, other);
    struct stat st;
    ASSERT_EQ(::stat(other.c_str(), &st), 0);
    std::string stamp = std::to_string(st.st_ino) + "." + std::to_string(st.st_size) + "." +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    std::string edited = entry;
    edited.replace(edited.find(first.file), first.file.size(), other.string());
    edited.replace(edited.rfind('\t') + 1, std::string::npos, stamp + "\n");
    write(edited);
    FontMatch again;
    ASSERT_TRUE(matchFont("DejaVu Sans:pixelsize=13", 10, again));
    EXPECT_EQ(again.file, other.string());
    EXPECT_EQ(again.pixels, 13);
}

TEST_F(FontMatchTest, AnEntryWhoseStampsChangedIsAskedAgainAndReplaced) {
    FontMatch first;
    ASSERT_TRUE(matchFont("DejaVu Sans", 10, first));
    EXPECT_EQ(first.pixels, 10);
    // The configuration's stamps as another host had them, and a line that
    // is no entry: both give way to the configuration's own answer.
    std::string entry = read();
    size_t stamps = entry.find("\tenv=");
    ASSERT_NE(stamps, std::string::npos);
    std::string stale = entry.substr(0, stamps) + "\tenv=;; 1.2.3.4" + entry.substr(entry.rfind('\t'));
    stale.replace(stale.find(first.file), first.file.size(), "/nonexistent/font.ttf");
    write("not an entry\n" + stale + "Other Face\t/x.ttf\t0\t10\tenv=\t-\n");
    FontMatch again;
    ASSERT_TRUE(matchFont("DejaVu Sans", 10, again));
    EXPECT_EQ(again.file, first.file);
    const std::string now = read();
    EXPECT_EQ(now.find("not an entry"), std::string::npos);
    EXPECT_EQ(now.find("/nonexistent/"), std::string::npos);
    EXPECT_NE(now.find("Other Face\t/x.ttf"), std::string::npos) << "other patterns' entries are kept";
    EXPECT_NE(now.find(entry), std::string::npos);
}

TEST_F(FontMatchTest, WithoutAWritableCacheTheConfigurationAnswers) {
    // The cache's folder is a file: nothing can be remembered.
    std::ofstream(dir / "sub") << "x";
    FontMatch m;
    ASSERT_TRUE(matchFont("DejaVu Sans", 10, m));
    EXPECT_TRUE(fs::exists(m.file));
    EXPECT_FALSE(fs::exists(cache));
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "sub");
}

}  // namespace
