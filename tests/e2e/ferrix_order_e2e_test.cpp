// FERRIX.EXE's several threads seen from outside: whatever order the
// workers take the files in, a run shows and leaves what a run taking one
// file after the other does. A failure in the middle of a folder leaves the
// lines up to the failing file and the one error line; no file listed after
// it remains unless it was there before, with its old contents, and no file
// is half written.
#include "run_helpers.h"

#include "packed_format.h"

#include <gtest/gtest.h>

#include <random>

using namespace e2e;

namespace {

// Small enough for the readers to take each file (at most 64 KB listed,
// packed or not), and enough of them together (more than 4 MB) for the run
// to start its readers at all (ordered_run.cpp): otherwise it would run on
// one thread and this would prove nothing of the threads.
constexpr int FILES = 80;
constexpr size_t SIZE = 60000;  // each file's original size

std::string nameOf(int i) {  // F01.DAT .. F80.DAT: the listing order
    char buf[16];
    std::snprintf(buf, sizeof buf, "F%02d.DAT", i);
    return buf;
}

// Incompressible, so a packed file takes as much room on the target as a
// plain one and the room a run needs is easy to tell.
std::string contentOf(int i) {
    std::mt19937 rng(static_cast<uint32_t>(i));
    std::string s(SIZE, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

std::string packedOf(const std::string& text) {
    std::vector<uint8_t> p = zel::packed::pack(text.data(), text.size(), 1);
    return std::string(p.begin(), p.end());
}

std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = slurp(e.path());
    return out;
}

struct OrderCase {
    const char* name;
    std::vector<int> damaged;  // packed files with a flipped byte
    std::vector<int> folders;  // target names taken by a folder
    bool fullDrive;            // the target drive has room for files 1 .. 4 and half of 5
    int failing;               // 0: the run completes
    const char* number;        // its error
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FerrixOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path disk = tmp.path / "DISK";
    fs::path out = machine / "drives/D/OUT";

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }
};

// Files 2, 8 and 15 exist in the target before the run; every third file is
// packed.
TEST_P(FerrixOrder, EndsAsOneFileAfterTheOther) {
    const OrderCase& c = GetParam();
    const std::string old = "old contents";
    const std::vector<int> existing = {2, 8, 15};
    uint64_t room = 4 * SIZE + SIZE / 2 + existing.size() * old.size();
    std::vector<std::string> made{"new", machine.string()};
    if (c.fullDrive) made.insert(made.end(), {"--fixed", "D=" + std::to_string(room)});
    ASSERT_EQ(zel(made).code, 0);
    fs::create_directories(disk / "SRC");
    fs::copy_file(FERRIX_BIN, disk / "FERRIX.EXE");
    ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
    ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    fs::create_directories(out);

    auto has = [](const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); };
    for (int i = 1; i <= FILES; ++i) {
        std::string bytes = i % 3 == 0 || has(c.damaged, i) ? packedOf(contentOf(i)) : contentOf(i);
        if (has(c.damaged, i)) bytes[bytes.size() / 2] ^= 0x5A;
        spit(disk / "SRC" / nameOf(i), bytes);
        if (has(existing, i)) spit(out / nameOf(i), old);
        if (has(c.folders, i)) fs::create_directories(out / nameOf(i));
    }

    Outcome r = zel({"run", machine.string(), "--headless", "--", "A:\\FERRIX.EXE", "A:\\SRC\\*", "D:\\OUT"});

    int last = c.failing ? c.failing : FILES;  // the last file with a line
    std::string wantOut;
    for (int i = 1; i <= last; ++i) wantOut += "-A:\\SRC\\" + nameOf(i) + "\r\n";
    std::map<std::string, std::string> wantFiles;
    for (int i = 1; i <= FILES; ++i) {
        if (i < last || (i == last && !c.failing))
            wantFiles[nameOf(i)] = contentOf(i);
        else if (i > last && has(existing, i))
            wantFiles[nameOf(i)] = old;
    }
    if (c.failing) {
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.substr(0, 7), std::string("SYS") + c.number) << r.err;
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    } else {
        EXPECT_EQ(r.code, 0) << r.err;
        wantOut += " " + std::to_string(FILES) + " file(s) transferred.\r\n";
    }
    EXPECT_EQ(r.out, wantOut);
    std::map<std::string, std::string> got = filesIn(out);
    EXPECT_EQ(got.size(), wantFiles.size());
    for (const auto& [name, data] : wantFiles) {
        auto it = got.find(name);
        ASSERT_NE(it, got.end()) << name << " is missing";
        EXPECT_TRUE(it->second == data) << name << " holds " << it->second.size() << " bytes, not its "
                                        << (data == old ? "old contents" : "new contents");
    }
    for (const auto& [name, data] : got)
        EXPECT_TRUE(wantFiles.count(name)) << name << " (" << data.size() << " bytes) should not be there";
    for (int i : c.folders) EXPECT_TRUE(fs::is_directory(out / nameOf(i)));
}

INSTANTIATE_TEST_SUITE_P(Cases, FerrixOrder,
                         ::testing::Values(OrderCase{"complete", {}, {}, false, 0, ""},
                                           OrderCase{"damaged_fifth", {5}, {}, false, 5, "0023"},
                                           // Each later fault would be reported with its own number.
                                           OrderCase{"lowest_failure_wins", {5, 9}, {12}, false, 5, "0023"},
                                           OrderCase{"folder_in_the_way", {}, {7}, false, 7, "0005"},
                                           OrderCase{"full_drive_at_fifth", {}, {}, true, 5, "0112"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files too big to be unpacked in memory whole are streamed: one whose
// original is big (small on the diskette), one big on the diskette too
// (left open by the reader for the writer), between small ones.
TEST(FerrixBigFiles, AreStreamedInTheirPlace) {
    TempDir tmp;
    fs::path machine = tmp.path / "M", disk = tmp.path / "DISK", out = machine / "drives/D/OUT";
    auto zel = [](std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    };
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::create_directories(disk / "SRC");
    fs::copy_file(FERRIX_BIN, disk / "FERRIX.EXE");
    ASSERT_EQ(zel({"label", disk.string(), "ZEL TLKT 1"}).code, 0);
    ASSERT_EQ(zel({"insert", machine.string(), "A:", disk.string()}).code, 0);
    fs::create_directories(out);

    std::string text(80u << 20, 'x');  // packs to a few kilobytes
    for (size_t i = 0; i < text.size(); i += 4096) text[i] = static_cast<char>('a' + i / 4096 % 26);
    std::string noise(65u << 20, '\0');  // packs to more than it holds
    std::mt19937 rng(5);
    for (char& c : noise) c = static_cast<char>(rng());
    std::map<std::string, std::string> want = {
        {"A.TXT", "first"}, {"B.DAT", text}, {"C.DAT", noise}, {"D.TXT", contentOf(4)}};
    for (const auto& [name, data] : want) spit(disk / "SRC" / name, name == "A.TXT" ? data : packedOf(data));

    Outcome r = zel({"run", machine.string(), "--headless", "--", "A:\\FERRIX.EXE", "A:\\SRC\\*", "D:\\OUT"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "-A:\\SRC\\A.TXT\r\n-A:\\SRC\\B.DAT\r\n-A:\\SRC\\C.DAT\r\n-A:\\SRC\\D.TXT\r\n 4 file(s) transferred.\r\n");
    std::map<std::string, std::string> got = filesIn(out);
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, data] : want) EXPECT_TRUE(got[name] == data) << name;
}

}  // namespace
