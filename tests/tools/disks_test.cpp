// zel disks, run as a real process: the toolkit's set from media/, and small
// media folders of the tests' own for the spreading rules and the refusals.
#include "run_helpers.h"

#include "packed_format.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

using namespace e2e;

namespace {

// A sanitizer build's programs do not fit on a diskette: its toolkit sets
// are built with --large-programs, which counts them as nothing, and its
// image sets with small stand-in programs.
constexpr bool SANITIZED = SANITIZED_BUILD;

// The option goes in front of the caller's arguments, and zelDisks then puts the program and
// "disks" before it, so it still comes ahead of the media and output folders that end the list.
std::vector<std::string> withPrograms(std::vector<std::string> args) {
    if (SANITIZED) args.insert(args.begin(), "--large-programs");
    return args;
}

// A 1.44M image of 1474560 bytes has 2880 sectors, so 2847 leaves 33 for the boot sector, the
// allocation tables and the root directory. A 1.2M image of 1228800 bytes has 2400 sectors, and
// 2371 leaves 29.
constexpr uint64_t SECTOR = 512;
constexpr uint64_t DATA_SECTORS_144 = 2847;
constexpr uint64_t DATA_SECTORS_12 = 2371;

Outcome zelDisks(std::vector<std::string> args) {
    args.insert(args.begin(), {ZEL_BIN, "disks"});
    return runProgram(args);
}

// Relative paths ("/" between names) of every file below a folder, hidden
// names (the volume label file) left out.
std::vector<std::string> filesBelow(const fs::path& root) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().filename().string()[0] == '.') continue;
        if (e.is_regular_file()) out.push_back(e.path().lexically_relative(root).string());
    }
    // Directory iteration has no fixed order. Sorting lets callers compare two lists directly and
    // search one with binary_search.
    std::sort(out.begin(), out.end());
    return out;
}

// Counts up from DISK1 and stops at the first number that is missing, so element n is DISK(n+1)
// and the order is numeric, with DISK10 after DISK9. A set that was not built gives an empty list,
// and a folder beyond a gap is not seen.
std::vector<fs::path> diskettesOf(const fs::path& set) {
    std::vector<fs::path> out;
    for (int n = 1; fs::is_directory(set / ("DISK" + std::to_string(n))); ++n)
        out.push_back(set / ("DISK" + std::to_string(n)));
    return out;
}

// What a diskette's data area holds, counted as its file system lays it
// out: whole sectors per file, each subdirectory the sectors of its entries
// with "." and "..". Also the root directory's entries (with the label).
// Every file counts with its size, the programs too (but for the programs
// of a sanitizer build, which --large-programs puts beyond the room).
struct Usage {
    uint64_t sectors = 0;
    uint64_t rootEntries = 1;
};

// Works in two passes: the first counts the names directly in the root, files and folders alike,
// and the second walks the whole tree for sectors. The root directory itself adds no sectors,
// because its space lies outside the data area.
Usage usageOf(const fs::path& disk) {
    Usage u;
    for (auto& e : fs::directory_iterator(disk))
        if (e.path().filename().string()[0] != '.') ++u.rootEntries;
    for (auto& e : fs::recursive_directory_iterator(disk)) {
        if (e.path().filename().string()[0] == '.') continue;
        // Only .EXE files directly in the diskette's root count as programs. A sample program
        // deeper down is packed data and takes its sectors in a sanitizer build too.
        bool program = e.path().parent_path() == disk && e.path().extension() == ".EXE";
        // Rounds up to whole sectors: 512 bytes take one, 513 take two, and an empty file takes
        // none.
        if (e.is_regular_file() && !(program && SANITIZED))
            u.sectors += (fs::file_size(e.path()) + SECTOR - 1) / SECTOR;
        if (e.is_directory()) {
            // A directory entry is 32 bytes, so 14 names with "." and ".." make 16 entries, or 512
            // bytes, and fill one sector. A fifteenth name makes 544 bytes and takes a second.
            uint64_t entries = 2;
            for (auto& sub : fs::directory_iterator(e.path())) entries += sub.path().filename().string()[0] != '.';
            u.sectors += (entries * 32 + SECTOR - 1) / SECTOR;
        }
    }
    return u;
}

// The bytes come back whatever the status says, so a caller has to check the status as well as the
// contents.
std::vector<uint8_t> unpacked(const fs::path& p, zel::packed::Status& status) {
    std::string packed = slurp(p);
    std::vector<uint8_t> out;
    status = zel::packed::unpack(packed.data(), packed.size(), out);
    return out;
}

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Fake programs for the small sets: the builder only copies them.
void makePrograms(const fs::path& dir) {
    // The names match the "program" lines that SmallSet::describe writes, and the builder looks
    // them up in the folder given with --programs.
    spit(dir / "castor32", "#!/bin/sh\necho castor32\n");
    spit(dir / "ferrix", "#!/bin/sh\necho ferrix\n");
    fs::permissions(dir / "castor32", fs::perms::owner_all);
    fs::permissions(dir / "ferrix", fs::perms::owner_all);
}

// ----- the toolkit's set, built once for both formats -----

class ToolkitSet : public ::testing::Test {
protected:
    // The suite shares one temporary folder and two finished builds, since packing the toolkit is
    // the slow part. The path functions below dereference tmp, so they work only between
    // SetUpTestSuite and TearDownTestSuite, and the tests must leave the folders unchanged for one
    // another.
    static inline TempDir* tmp = nullptr;
    static inline Outcome built144, built12;
    static fs::path set144() { return tmp->path / "set144"; }
    static fs::path set12() { return tmp->path / "set12"; }
    // Only the 1.44M build writes this copy. The 1.2M set is checked against it too, which holds
    // because the format changes where files land, not what they contain.
    static fs::path tree() { return tmp->path / "unpacked"; }

    static void SetUpTestSuite() {
        tmp = new TempDir;
        // A low level keeps the test quick; the spreading is the same.
        built144 =
            zelDisks(withPrograms({"--level", "3", "--unpacked", tree().string(), MEDIA_DIR, set144().string()}));
        built12 = zelDisks(withPrograms({"--format", "1.2M", "--level", "3", MEDIA_DIR, set12().string()}));
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }
    // The outcomes are checked here and not where the builds run, so a failed build fails each
    // test with the builder's own error text and its body does not run on a missing set.
    void SetUp() override {
        ASSERT_EQ(built144.code, 0) << built144.err;
        ASSERT_EQ(built12.code, 0) << built12.err;
    }
};

TEST_F(ToolkitSet, LabelsAndDiskNumDescribeBothFormats) {
    std::vector<fs::path> d144 = diskettesOf(set144()), d12 = diskettesOf(set12());
    EXPECT_GE(d144.size(), 3u);
    // This means "at least as many": with four 1.44M diskettes the 1.2M set must have more than
    // three. The smaller format cannot need fewer.
    EXPECT_GT(d12.size(), d144.size() - 1);
    for (const auto& disks : {d144, d12})
        for (size_t n = 0; n < disks.size(); ++n)
            EXPECT_EQ(slurp(disks[n] / ".zel-label"), "ZEL TLKT " + std::to_string(n + 1)) << disks[n];
    // The 1.2M count comes first, then the 1.44M count, each followed by a space, so five and four
    // diskettes give "5 4 ". Both sets carry the same text, which means a build has to plan both
    // formats whichever one it writes.
    std::string want = std::to_string(d12.size()) + " " + std::to_string(d144.size()) + " ";
    EXPECT_EQ(slurp(set144() / "DISK1/DISK.NUM"), want);
    EXPECT_EQ(slurp(set12() / "DISK1/DISK.NUM"), want);
    EXPECT_TRUE(contains(built144.out, "DISK.NUM \"" + want + "\"")) << built144.out;
}

TEST_F(ToolkitSet, NoDisketteOverflows) {
    for (auto [set, sectors] : {std::pair{set144(), DATA_SECTORS_144}, std::pair{set12(), DATA_SECTORS_12}})
        for (const fs::path& disk : diskettesOf(set)) {
            Usage u = usageOf(disk);
            EXPECT_LE(u.sectors, sectors) << disk;
            // The count includes the volume label, which takes one of the root directory's 224
            // entries.
            EXPECT_LE(u.rootEntries, 224u) << disk;
        }
}

TEST_F(ToolkitSet, EveryFileIsOnExactlyOneDisketteAndUnpacksToItsOriginal) {
    std::vector<std::string> originals = filesBelow(tree());
    ASSERT_GT(originals.size(), 100u);
    for (const fs::path& set : {set144(), set12()}) {
        // Maps a relative path to the diskettes that hold it. It starts empty for each set, or a
        // file of the first set would look duplicated in the second.
        std::map<std::string, std::vector<fs::path>> where;
        for (const fs::path& disk : diskettesOf(set))
            for (const std::string& f : filesBelow(disk)) where[f].push_back(disk);
        // These lie in the root of diskette 1 and are not looked up among the originals, because
        // the programs and DISK.NUM come from the build and not from the media tree.
        std::set<std::string> rootFiles = {"CASTOR32.EXE", "FERRIX.EXE", "INSTALL.EXE", "DKCREATE.EXE",
                                           "INSTALL.HLP",  "READ.ME",    "DISK.NUM"};
        for (const auto& [f, disks] : where) {
            bool root = rootFiles.count(f) != 0;
            bool known = root || std::binary_search(originals.begin(), originals.end(), f);
            EXPECT_TRUE(known) << f << " is on the set but not in the media";
            if (root) {
                // Comparing the whole list covers both rules at once: the file is on DISK1, and it
                // is on no other diskette.
                EXPECT_EQ(disks, std::vector<fs::path>{set / "DISK1"}) << f;
            }
        }
        for (const std::string& f : originals) {
            // READ.ME is carried as it is, not packed, so unpacking it would fail. Its copy is
            // compared with the media in a test of its own.
            if (f == "READ.ME") continue;
            // operator[] adds an empty list for a file that is on no diskette, so a lost file
            // shows up as size 0. The assertion has to stop the test there, because where[f][0]
            // below needs an element.
            ASSERT_EQ(where[f].size(), 1u) << f << " in " << set;
            zel::packed::Status s;
            std::vector<uint8_t> got = unpacked(where[f][0] / f, s);
            EXPECT_EQ(s, zel::packed::Status::Ok) << f;
            // The comparison happens inside EXPECT_TRUE so that a mismatch prints the file's name
            // and not the full contents of both files.
            EXPECT_TRUE(bytes(got) == slurp(tree() / f)) << f << " does not unpack to its original";
        }
    }
}

TEST_F(ToolkitSet, TheMediaFilesPassUnchangedAndGeneratedOnesHaveTheirSizes) {
    // The description the set is built from also serves as the list of expectations here, so a
    // file added to it is checked without a change to this test.
    std::string set = slurp(fs::path(MEDIA_DIR) / "diskette-set");
    size_t generated = 0;
    for (const std::string& line : lines(set)) {
        std::istringstream in(line);
        std::string key, path;
        uint64_t size = 0;
        // Other kinds of line are skipped before path and size are read. The path is written with
        // backslashes and has to be turned into a host path before it is used.
        if (!(in >> key) || key != "generate") continue;
        in >> path >> size;
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_EQ(fs::file_size(tree() / path), size) << path;
        ++generated;
    }
    // Guards against a pass in which no line was recognised and nothing was compared; the lower
    // bounds on the other counters do the same.
    EXPECT_GT(generated, 50u);
    // The built files (the sample programs, the class DLL and HELPDEMO's
    // help library) are the build's, byte for byte.
    size_t built = 0;
    for (const std::string& line : lines(set)) {
        std::istringstream in(line);
        std::string key, path, file;
        // A "built" line names the path on the set first and then the source file relative to the
        // build folder.
        if (!(in >> key >> path >> file) || key != "built") continue;
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_TRUE(slurp(tree() / path) == slurp(fs::path(BUILD_DIR) / file)) << path;
        if (!path.ends_with(".HLP")) {
            EXPECT_GT(fs::file_size(tree() / path), 1000u) << path;
        }
        ++built;
    }
    EXPECT_EQ(built, 14u);
    size_t own = 0;
    for (const std::string& f : filesBelow(tree())) {
        // A file without a counterpart at the same path in the media folder was generated or
        // built, and the two loops above have dealt with it. What remains must have been copied
        // without a changed byte.
        if (!fs::exists(fs::path(MEDIA_DIR) / f)) continue;
        EXPECT_TRUE(slurp(fs::path(MEDIA_DIR) / f) == slurp(tree() / f)) << f;
        ++own;
    }
    EXPECT_GT(own, 50u);
}

TEST_F(ToolkitSet, DisketteOneCarriesTheProgramsAndTheReadMeAsTheyAre) {
    fs::path d1 = set144() / "DISK1";
    for (const char* program : {"CASTOR32.EXE", "FERRIX.EXE", "DKCREATE.EXE"}) {
        ASSERT_TRUE(fs::is_regular_file(d1 / program)) << program;
        // Checks that copying kept the owner's execute bit, without which the program could not be
        // started from the diskette folder.
        EXPECT_NE(fs::status(d1 / program).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
        std::string head = slurp(d1 / program).substr(0, 4);
        // The literal is split because a hex escape takes as many hex digits as follow it: in one
        // piece, the E of "ELF" would become part of the escape.
        EXPECT_EQ(head,
                  "\x7f"
                  "ELF")
            << program << " is not the host program";
    }
    EXPECT_EQ(slurp(d1 / "READ.ME"), slurp(fs::path(MEDIA_DIR) / "READ.ME"));
    // The read-me is copied after diskette 1 into the last selected group's
    // tree, so diskette 1 carries a directory of every group.
    EXPECT_TRUE(fs::is_directory(d1 / "C/SAMPLES"));
    EXPECT_TRUE(fs::is_regular_file(d1 / "BOOK/BOOKS.TXT"));
    EXPECT_TRUE(fs::is_regular_file(d1 / "SC/README.TXT"));
    for (const fs::path& disk : diskettesOf(set144()))
        if (disk != d1) {
            EXPECT_FALSE(fs::exists(disk / "READ.ME")) << disk;
        }
}

// An installation on the older system copies no object files: it moves
// the DLL directory as it is, and the command file it leaves registers the
// sample class from \ZOROZA20\DLL\DESKCLS.DLL. The directory's list of
// its DLLs names each of them.
TEST_F(ToolkitSet, TheDllDirectoryHoldsTheSampleClassAndItsListIsTrue) {
    ASSERT_TRUE(fs::is_regular_file(tree() / "DLL/DESKCLS.DLL"));
    // The class DLL is on the set twice, once beside its sample and once in the DLL directory, and
    // both copies must come from the same build.
    EXPECT_TRUE(slurp(tree() / "DLL/DESKCLS.DLL") == slurp(tree() / "C/SAMPLES/DESKCLS/DESKCLS.DLL"));
    std::string list = slurp(tree() / "DLL/DLLS.TXT");
    std::set<std::string> listed, present;
    for (const std::string& line : lines(list)) {
        std::istringstream in(line);
        std::string first;
        // An entry of the list is an indented line whose first word ends in ".DLL"; headings and
        // running text that start at the margin are ignored. Reading a word succeeded, so the line
        // is not empty and line[0] exists.
        if (in >> first && first.size() > 4 && first.compare(first.size() - 4, 4, ".DLL") == 0 && line[0] == ' ')
            listed.insert(first);
    }
    for (const std::string& f : filesBelow(tree() / "DLL"))
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".DLL") == 0) present.insert(f);
    // Comparing sets catches both mistakes: a DLL that the list forgets and a listed name that is
    // not in the directory.
    EXPECT_EQ(listed, present) << list;
}

// The installer walks the catalogue's directories and merges some of them
// into one target folder; the media must give it something to walk in each
// and never two files of one name in a merged folder.
TEST_F(ToolkitSet, TheMediaFitTheCatalogue) {
    const char* catalogue[] = {"C/SAMPLES", "SC",     "ZCL/SAMPLES", "ASM/SAMPLES", "ICON",      "DLL",
                               "CARHELP",   "QA",     "QADLL",       "QAHELP",      "BOOK",      "ZELBIN",
                               "ZELHELP",   "ZELLIB", "VQMC",        "C/ZELH",      "ASM/ZELINC"};
    for (const char* dir : catalogue) EXPECT_FALSE(filesBelow(tree() / dir).empty()) << dir;

    // Both helpers look at one level only and add the bool as 0 or 1. That is what separates a
    // folder holding files of its own from one holding just subfolders.
    auto ownFiles = [&](const fs::path& d) {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(d)) n += e.is_regular_file();
        return n;
    };
    auto subdirs = [&](const fs::path& d) {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(d)) n += e.is_directory();
        return n;
    };
    EXPECT_EQ(ownFiles(tree() / "C/SAMPLES"), 0u) << "C\\SAMPLES holds only subdirectories";
    EXPECT_GE(subdirs(tree() / "C/SAMPLES"), 10u);
    EXPECT_GT(ownFiles(tree() / "ZCL/SAMPLES"), 0u);
    EXPECT_EQ(subdirs(tree() / "ZCL/SAMPLES"), 2u);
    EXPECT_GT(ownFiles(tree() / "CARHELP"), 0u);
    EXPECT_GE(subdirs(tree() / "CARHELP"), 2u);
    for (const char* book : {"ZELPREF.BOK", "ZELCPREF.BOK", "ZELWSREF.BOK", "ZELGXREF.BOK", "ZELHMREF.BOK",
                             "ZELDSREF.BOK", "ZELMSREF.BOK", "ZELTOOLS.BOK", "ZELTKT.IDX", "VQM.DLL"})
        EXPECT_TRUE(fs::is_regular_file(tree() / "BOOK" / book)) << book;

    // Folders that the installer merges into one target folder.
    std::vector<std::pair<const char*, std::vector<const char*>>> merged = {
        {"ZELHELP", {"CARHELP", "QAHELP", "ZELHELP"}}, {"ZELBIN", {"QA", "ZELBIN"}}, {"DLL", {"QADLL", "DLL"}}};
    for (const auto& [target, sources] : merged) {
        std::map<std::string, std::string> seen;
        for (const char* s : sources)
            for (const std::string& f : filesBelow(tree() / s)) {
                // Only the bare name counts, in capitals, because names on the target differ by
                // more than case. QA/TOOL.EXE and ZELBIN/tool.exe would both become TOOL.EXE and
                // clash.
                std::string name = fs::path(f).filename().string();
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                // emplace leaves an existing entry alone and returns it, so on a clash the message
                // can name the file that claimed the name first.
                auto [it, fresh] = seen.emplace(name, std::string(s) + "/" + f);
                EXPECT_TRUE(fresh) << name << " of " << s << " would overwrite " << it->second << " in " << target;
            }
    }
}

// ----- the set as diskette images, beside the same set as folders -----

// What `mdir -/ -a -i IMAGE ::` lists: every file below the root ("/"
// between names) with its size; freeBytes what it says is free.
struct Listing {
    std::map<std::string, uint64_t> files;
    uint64_t freeBytes = 0;
};

Listing mdirListing(const fs::path& image) {
    Outcome r = runProgram({"/usr/bin/mdir", "-/", "-a", "-i", image.string(), "::"});
    EXPECT_EQ(r.code, 0) << r.err;
    Listing l;
    std::string dir;
    for (const std::string& line : lines(r.out)) {
        // The heading gives the folder for the lines that follow. Its prefix is 17 characters
        // long, so "Directory for ::/C/SAMPLES" leaves "C/SAMPLES", and the root's heading leaves
        // an empty string.
        if (line.rfind("Directory for ::/", 0) == 0) {
            dir = line.substr(17);
            continue;
        }
        if (line.find("bytes free") != std::string::npos) {
            // The number may be broken into groups, so its digits are gathered from the whole
            // line: "18 432 bytes free" becomes 18432.
            std::string digits;
            for (char c : line)
                if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
            l.freeBytes = std::stoull(digits);
            continue;
        }
        // What is left after this are directory entries, which start in the first column. Volume
        // lines and the totals of a folder start with a blank, and the grand total is caught by
        // its text.
        if (line.size() < 13 || line[0] == ' ' || line.rfind("Total files", 0) == 0) continue;
        std::istringstream rest(line.substr(12));
        std::string size;
        if (!(rest >> size) || size == "<DIR>") continue;
        auto trim = [](std::string t) {
            while (!t.empty() && t.back() == ' ') t.pop_back();
            return t;
        };
        // The name fills columns 0 to 7 and the extension columns 9 to 11, both padded with
        // blanks. "READ" and "ME" are joined to "READ.ME", and a name without an extension gets no
        // dot, which gives the same keys as folderListing.
        std::string name = trim(line.substr(0, 8)), ext = trim(line.substr(9, 3));
        std::string file = ext.empty() ? name : name + "." + ext;
        l.files[dir.empty() ? file : dir + "/" + file] = std::stoull(size);
    }
    return l;
}

// Uses the same keys and values as Listing::files, so the two maps can be compared as they are.
// The label file is missing here because filesBelow leaves out hidden names.
std::map<std::string, uint64_t> folderListing(const fs::path& disk) {
    std::map<std::string, uint64_t> out;
    for (const std::string& f : filesBelow(disk)) out[f] = fs::file_size(disk / f);
    return out;
}

// "  DISK3.img "ZEL TLKT 3"    20 files  1,439,232 of 1,457,664 bytes ..." -> bytes free.
std::vector<uint64_t> summaryFree(const std::string& out) {
    std::vector<uint64_t> free;
    for (const std::string& line : lines(out)) {
        size_t files = line.find(" files  ");
        if (line.rfind("  DISK", 0) != 0 || files == std::string::npos) continue;
        // Skips the eight characters of " files  " and reads "used of room" as three words. In the
        // line above that is 1,457,664 - 1,439,232 = 18,432 bytes, or 36 sectors; the room itself
        // is 2847 sectors of 512 bytes.
        std::istringstream in(line.substr(files + 8));
        std::string used, of, room;
        in >> used >> of >> room;
        auto number = [](const std::string& t) {
            std::string d;
            for (char c : t)
                if (c != ',') d += c;
            return std::stoull(d);
        };
        free.push_back(number(room) - number(used));
    }
    return free;
}

class ImageSet : public ::testing::Test {
protected:
    static inline TempDir* tmp = nullptr;
    // The keys are the output folders' names, such as "1.44M-folders" and "1.2M-images", so
    // at(key) is where that build wrote its set.
    static inline std::map<std::string, Outcome> built;  // by folder name
    static fs::path at(const std::string& name) { return tmp->path / name; }

    static void SetUpTestSuite() {
        tmp = new TempDir;
        std::vector<std::string> programs;
        if (SANITIZED) {
            // A sanitizer build's own programs are too large for an image, and --large-programs is
            // refused together with --images. Small scripts under the same names take their place,
            // in the folder sets as well, so that folder and image still match.
            makePrograms(at("bin"));
            spit(at("bin") / "dkcreate", "#!/bin/sh\necho dkcreate\n");
            programs = {"--programs", at("bin").string()};
        }
        for (const char* format : {"1.44M", "1.2M"})
            for (bool images : {false, true}) {
                std::string name = std::string(format) + (images ? "-images" : "-folders");
                // The machine is made before the build, because --shelf puts the finished images
                // on the shelf of this machine.
                if (images) runProgram({ZEL_BIN, "new", at("M-" + name).string()});
                std::vector<std::string> args = {"--format", format, "--level", "3"};
                // The 1.2 MB sets with every generated file twice as large: ten
                // diskettes or more, so that DISK10 comes into the shelf's order.
                if (std::string(format) == "1.2M") args.insert(args.end(), {"--scale", "2"});
                args.insert(args.end(), programs.begin(), programs.end());
                if (images) args.insert(args.end(), {"--images", "--shelf", at("M-" + name).string()});
                args.push_back(MEDIA_DIR);
                args.push_back(at(name).string());
                built[name] = zelDisks(args);
            }
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }
    void SetUp() override {
        for (const auto& [name, r] : built) ASSERT_EQ(r.code, 0) << name << ": " << r.err;
    }
};

TEST_F(ImageSet, EachImageHoldsWhatItsFolderHoldsWithItsLabel) {
    for (auto [format, bytes] : {std::pair{"1.44M", 1474560u}, std::pair{"1.2M", 1228800u}}) {
        SCOPED_TRACE(format);
        std::vector<fs::path> folders = diskettesOf(at(std::string(format) + "-folders"));
        fs::path images = at(std::string(format) + "-images");
        ASSERT_GE(folders.size(), 3u);
        // No image follows the last one that has a folder. Together with the loop below this makes
        // the two sets equally long.
        EXPECT_FALSE(fs::exists(images / ("DISK" + std::to_string(folders.size() + 1) + ".img")));
        EXPECT_FALSE(fs::exists(images / "DISK1"));
        for (size_t n = 1; n <= folders.size(); ++n) {
            fs::path image = images / ("DISK" + std::to_string(n) + ".img");
            SCOPED_TRACE(image.string());
            ASSERT_TRUE(fs::is_regular_file(image));
            EXPECT_EQ(fs::file_size(image), bytes);
            Listing l = mdirListing(image);
            // Compares names and sizes in both directions, so an extra file in the image fails as
            // well as a missing one. Contents are compared for DISK.NUM alone, after the loop.
            EXPECT_EQ(l.files, folderListing(folders[n - 1]));
            Outcome label = runProgram({"/usr/bin/mlabel", "-s", "-i", image.string()});
            EXPECT_EQ(label.code, 0) << label.err;
            EXPECT_TRUE(contains(label.out, "Volume label is ZEL TLKT " + std::to_string(n))) << label.out;
        }
        Outcome diskNum = runProgram({"/usr/bin/mtype", "-i", (images / "DISK1.img").string(), "::DISK.NUM"});
        EXPECT_EQ(diskNum.out, slurp(folders[0] / "DISK.NUM"));
    }
}

// The room a plan fills is the room the image has: what the summary says
// is left on each diskette is what mdir finds free.
TEST_F(ImageSet, TheRoomLeftIsWhatTheImageHasFree) {
    for (const char* format : {"1.44M", "1.2M"}) {
        SCOPED_TRACE(format);
        std::string name = std::string(format) + "-images";
        std::vector<uint64_t> free = summaryFree(built[name].out);
        ASSERT_GE(free.size(), 3u) << built[name].out;
        // The summary lists the diskettes in order, so line n, at index n - 1, belongs to
        // DISKn.img.
        for (size_t n = 1; n <= free.size(); ++n)
            EXPECT_EQ(mdirListing(at(name) / ("DISK" + std::to_string(n) + ".img")).freeBytes, free[n - 1]) << n;
    }
}

TEST_F(ImageSet, DisksPutsTheWholeSetOnTheShelf) {
    std::string ini = slurp(at("M-1.44M-images") / "machine.ini");
    size_t count = diskettesOf(at("1.44M-folders")).size();
    for (size_t n = 1; n <= count; ++n) {
        // The line break at the end is part of the search, so the image path has to end its line
        // in machine.ini.
        std::string disk =
            "disk = " + (at("1.44M-images") / ("DISK" + std::to_string(n) + ".img")).string() + "\n";
        EXPECT_TRUE(contains(ini, disk)) << disk << ini;
    }
    EXPECT_TRUE(contains(built["1.44M-images"].out, "on the shelf of")) << built["1.44M-images"].out;
}

TEST_F(ImageSet, TheShelfTakesImagesInTheOrderOfTheirNumbers) {
    fs::path machine = at("M");
    ASSERT_EQ(runProgram({ZEL_BIN, "new", machine.string()}).code, 0);
    // The 1.2 MB set has ten diskettes or more; the host lists DISK10 before DISK2.
    std::vector<fs::path> images;
    for (const auto& e : fs::directory_iterator(at("1.2M-images")))
        if (e.path().extension() == ".img") images.push_back(e.path());
    // Sorting by name puts DISK10.img before DISK2.img. The shelf command thus gets the images in
    // the wrong order on purpose, and the numbered order expected below has to come from the
    // command itself.
    std::sort(images.begin(), images.end());
    ASSERT_GE(images.size(), 10u);
    std::vector<std::string> args = {ZEL_BIN, "shelf", machine.string()};
    for (const fs::path& p : images) args.push_back(p.string());
    Outcome r = runProgram(args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> listed;
    // Takes the text between the first and the last quotation mark of a line, which is the
    // diskette's label. The list keeps the order of the output, since that order is what is being
    // tested.
    for (const std::string& line : lines(r.out))
        if (contains(line, "\"ZEL TLKT "))
            listed.push_back(line.substr(line.find('"') + 1, line.rfind('"') - line.find('"') - 1));
    std::vector<std::string> want;
    for (size_t n = 1; n <= images.size(); ++n) want.push_back("ZEL TLKT " + std::to_string(n));
    EXPECT_EQ(listed, want) << r.out;

    Outcome in =
        runProgram({ZEL_BIN, "insert", machine.string(), "A:", (at("1.2M-images") / "DISK1.img").string()});
    EXPECT_EQ(in.code, 0) << in.err;
    EXPECT_TRUE(contains(in.out, "(\"ZEL TLKT 1\")")) << in.out;

    // A damaged image goes neither into the drive nor onto the shelf.
    std::string before = slurp(machine / "machine.ini");
    fs::path bad = at("BAD.img");
    std::string bytes = slurp(at("1.2M-images") / "DISK2.img");
    // One sector is cut off the end: 1228800 bytes become 1228288, which no longer matches the
    // size of the format.
    spit(bad, bytes.substr(0, bytes.size() - 512));
    for (const std::vector<std::string>& cmd :
         {std::vector<std::string>{ZEL_BIN, "insert", machine.string(), "A:", bad.string()},
          std::vector<std::string>{ZEL_BIN, "shelf", machine.string(), bad.string()}}) {
        Outcome refused = runProgram(cmd);
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(contains(refused.err, "is a damaged diskette image")) << refused.err;
    }
    EXPECT_EQ(slurp(machine / "machine.ini"), before);
}

// ----- the larger variant: every generated file twice as large, many small files more -----

class ToolkitVariant : public ::testing::Test {
protected:
    static constexpr int EXTRA = 300;
    static inline TempDir* tmp = nullptr;
    static inline Outcome first, second;
    // Both builds get the same options and differ only in their output folders, so a difference
    // between set(1) and set(2) comes from the builder.
    static fs::path set(int n) { return tmp->path / ("set" + std::to_string(n)); }
    static fs::path tree(int n) { return tmp->path / ("unpacked" + std::to_string(n)); }

    static void SetUpTestSuite() {
        tmp = new TempDir;
        for (int n : {1, 2}) {
            (n == 1 ? first : second) =
                zelDisks(withPrograms({"--level", "1", "--scale", "2", "--extra-files", std::to_string(EXTRA),
                                       "--unpacked", tree(n).string(), MEDIA_DIR, set(n).string()}));
        }
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(first.code, 0) << first.err;
        ASSERT_EQ(second.code, 0) << second.err;
    }
};

TEST_F(ToolkitVariant, IsTheSameSetEveryTime) {
    std::vector<fs::path> one = diskettesOf(set(1)), two = diskettesOf(set(2));
    ASSERT_EQ(one.size(), two.size());
    for (size_t n = 0; n < one.size(); ++n) {
        std::vector<std::string> files = filesBelow(one[n]);
        // The lists must agree before the contents are compared, because the loop opens the second
        // set's files under the first set's names.
        ASSERT_EQ(files, filesBelow(two[n])) << one[n];
        for (const std::string& f : files) {
            EXPECT_TRUE(slurp(one[n] / f) == slurp(two[n] / f)) << one[n] / f;
        }
    }
    // Names are enough here: the packed files on the diskettes were already compared byte for
    // byte.
    EXPECT_EQ(filesBelow(tree(1)), filesBelow(tree(2)));
}

TEST_F(ToolkitVariant, GeneratedFilesScaleAndSmallFilesSpreadOverTheTrees) {
    for (const std::string& line : lines(slurp(fs::path(MEDIA_DIR) / "diskette-set"))) {
        std::istringstream in(line);
        std::string key, path;
        uint64_t size = 0;
        if (!(in >> key) || key != "generate") continue;
        in >> path >> size;
        std::replace(path.begin(), path.end(), '\\', '/');
        // The description still holds the plain size. With --scale 2 a line that says 40000 must
        // yield a file of 80000 bytes.
        EXPECT_EQ(fs::file_size(tree(1) / path), 2 * size) << path;
    }
    std::set<std::string> folders;
    int extra = 0;
    for (const std::string& f : filesBelow(tree(1))) {
        fs::path p(f);
        // The added files are recognised by names that start with "ZX"; a media file with such a
        // name would be counted among them and upset the total.
        if (p.filename().string().rfind("ZX", 0) != 0) continue;
        ++extra;
        folders.insert(p.parent_path().string());
        uint64_t size = fs::file_size(tree(1) / f);
        EXPECT_TRUE(size >= 200 && size <= 4096) << f << " " << size;
    }
    EXPECT_EQ(extra, EXTRA);
    EXPECT_EQ(folders.size(), 17u) << "one folder per tree of the set";
}

// The variant is a set like any other: planned within the diskettes, its
// count in DISK.NUM, every file on one diskette, unpacking to the unpacked
// copy that an installation is checked against.
TEST_F(ToolkitVariant, EveryFileChecksAgainstTheUnpackedCopy) {
    std::vector<fs::path> disks = diskettesOf(set(1));
    std::string num = slurp(disks[0] / "DISK.NUM");
    // Drops the 1.2M count, which stands first. From "12 10 " this leaves "10 ", the count for
    // 1.44M, the format built when no --format is given.
    EXPECT_EQ(num.substr(num.find(' ') + 1), std::to_string(disks.size()) + " ");
    std::map<std::string, std::vector<fs::path>> where;
    for (const fs::path& disk : disks) {
        Usage u = usageOf(disk);
        EXPECT_LE(u.sectors, DATA_SECTORS_144) << disk;
        EXPECT_LE(u.rootEntries, 224u) << disk;
        for (const std::string& f : filesBelow(disk)) where[f].push_back(disk);
    }
    for (const std::string& f : filesBelow(tree(1))) {
        if (f == "READ.ME") continue;
        // As in the toolkit's test, the assertion keeps where[f][0] away from an empty list when a
        // file is on no diskette.
        ASSERT_EQ(where[f].size(), 1u) << f;
        zel::packed::Status s;
        std::vector<uint8_t> got = unpacked(where[f][0] / f, s);
        EXPECT_EQ(s, zel::packed::Status::Ok) << f;
        EXPECT_TRUE(bytes(got) == slurp(tree(1) / f)) << f << " does not unpack to its original";
    }
}

// ----- small sets -----

class SmallSet : public ::testing::Test {
protected:
    // tmp must stay the first member: media and programs are initialised from its path, and
    // members are initialised in the order of their declaration. Each test has its own fixture
    // object and so its own empty folder.
    TempDir tmp;
    fs::path media = tmp.path / "media";
    fs::path programs = tmp.path / "bin";
    void SetUp() override {
        makePrograms(programs);
        spit(media / "READ.ME", "read me\r\n");
    }
    void describe(const std::string& body) {
        spit(media / "diskette-set",
             "program CASTOR32.EXE castor32\nprogram FERRIX.EXE ferrix\nroot READ.ME\n" + body);
    }
    // Extra options go between the fixed ones and the two folders, so the media folder and then
    // the output folder always come last. Without a --format among them the set is for 1.44M
    // diskettes.
    Outcome build(const fs::path& out, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--level", "1", "--programs", programs.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(media.string());
        args.push_back(out.string());
        return zelDisks(args);
    }
};

TEST_F(SmallSet, AFolderIsSplitOnlyWhereItMustBe) {
    // BIG: program-like data that packs to more than two diskettes; SMALL fits whole.
    std::string body = "tree BIG\ntree SMALL\n";
    for (int i = 0; i < 8; ++i)
        body += "generate BIG\\PART" + std::to_string(i) + ".DAT 900000 exe " + std::to_string(i + 1) + "\n";
    body += "generate SMALL\\ONE.TXT 40000 text 77\ngenerate SMALL\\TWO.TXT 40000 text 78\n";
    describe(body);
    Outcome r = build(tmp.path / "out");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<fs::path> disks = diskettesOf(tmp.path / "out");
    ASSERT_GE(disks.size(), 3u) << r.out;
    size_t withBig = 0, withSmall = 0;
    for (const fs::path& d : disks) {
        // is_directory adds 0 or 1, so the sums are the number of diskettes on which a part of the
        // folder lies.
        withBig += fs::is_directory(d / "BIG");
        withSmall += fs::is_directory(d / "SMALL");
        EXPECT_LE(usageOf(d).sectors, DATA_SECTORS_144) << d;
    }
    EXPECT_GE(withBig, 3u);
    // SMALL fits on one diskette as a whole, so finding it on two would mean that it was split
    // without need.
    EXPECT_EQ(withSmall, 1u);
    std::string num = slurp(disks[0] / "DISK.NUM");
    EXPECT_EQ(num.substr(num.find(' ') + 1), std::to_string(disks.size()) + " ");
}

TEST_F(SmallSet, GeneratedFilesAreTheSameEveryTime) {
    describe(
        "tree T\ngenerate T\\A.BOK 70000 book 1a2b\ngenerate T\\B.LIB 50000 lib ffff0000\n"
        "generate T\\C.ICO 2198 icon 3\ngenerate T\\D.H 30000 header 4\n");
    // --unpacked writes the files as generated, before packing, so the comparison below tests the
    // generator by itself.
    ASSERT_EQ(build(tmp.path / "one", {"--unpacked", (tmp.path / "u1").string()}).code, 0);
    ASSERT_EQ(build(tmp.path / "two", {"--unpacked", (tmp.path / "u2").string()}).code, 0);
    for (const char* f : {"T/A.BOK", "T/B.LIB", "T/C.ICO", "T/D.H"}) {
        EXPECT_EQ(fs::file_size(tmp.path / "u1" / f), fs::file_size(tmp.path / "u2" / f));
        EXPECT_TRUE(slurp(tmp.path / "u1" / f) == slurp(tmp.path / "u2" / f)) << f;
    }
    EXPECT_NE(slurp(tmp.path / "u1/T/A.BOK"), slurp(tmp.path / "u1/T/B.LIB"));
}

TEST_F(SmallSet, AnOlderSetIsReplacedAndAnythingElseIsLeftAlone) {
    describe("tree T\ngenerate T\\A.TXT 1000 text 1\n");
    fs::path out = tmp.path / "out";
    ASSERT_EQ(build(out).code, 0);
    // One small file needs just DISK1, so DISK7 stands for what a longer earlier set left behind.
    // It is checked by name because diskettesOf would stop at the gap and not notice it.
    spit(out / "DISK7/STALE", "x");
    ASSERT_EQ(build(out).code, 0);
    EXPECT_FALSE(fs::exists(out / "DISK7"));
    EXPECT_TRUE(fs::exists(out / "DISK1/T/A.TXT"));

    fs::path other = tmp.path / "other";
    spit(other / "KEEP.TXT", "mine");
    // The folder holds a file that belongs to no set, so the build must refuse it, and neither
    // remove that file nor add a diskette beside it.
    Outcome r = build(other);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "not empty")) << r.err;
    EXPECT_EQ(slurp(other / "KEEP.TXT"), "mine");
    EXPECT_FALSE(fs::exists(other / "DISK1"));
}

TEST_F(SmallSet, RefusalsSayWhy) {
    struct Case {
        const char* name;
        std::string body;
        std::string message;
    };
    // Each body has one thing wrong. The first case is refused for 1.2M although a 1.44M set is
    // asked for, because both formats are planned for DISK.NUM. The cases with a.txt and a.exe
    // show that paths are compared without regard to case.
    std::vector<Case> cases = {
        {"file bigger than a diskette", "tree T\ngenerate T\\HUGE.DAT 4000000 exe 9\n",
         "does not fit on a 1.2M diskette"},
        {"long name", "tree T\ngenerate T\\LONGFILENAME.TXT 10 text 1\n", "not a short path"},
        {"unknown kind", "tree T\ngenerate T\\A.TXT 10 poem 1\n", "diskette-set:5: unknown kind"},
        {"outside every tree", "tree T\ngenerate U\\A.TXT 10 text 1\n", "is not below a tree"},
        {"empty tree", "tree T\ntree U\ngenerate T\\A.TXT 10 text 1\n", "the tree U holds no files"},
        {"twice", "tree T\ngenerate T\\A.TXT 10 text 1\ngenerate T\\a.txt 10 text 2\n", "on the set twice"},
        {"garbage", "tree T\nplease pack everything\n", "diskette-set:5: not understood"},
        {"built, not there", "tree T\nbuilt T\\A.EXE share/none/A.EXE\n",
         "diskette-set:5: " + std::string(BUILD_DIR) + "/share/none/A.EXE is missing; build the project first"},
        {"built outside every tree", "tree T\ngenerate T\\B.TXT 10 text 1\nbuilt U\\A.EXE share/samples/HELLO.EXE\n",
         "diskette-set:6: U\\A.EXE is not below a tree"},
        {"built twice", "tree T\nbuilt T\\A.EXE share/samples/HELLO.EXE\ngenerate T\\a.exe 10 exe 1\n",
         "on the set twice"},
        {"built, long name", "tree T\nbuilt T\\SAMPLEPROGRAM.EXE share/samples/HELLO.EXE\n", "not a short path"},
    };
    for (const Case& c : cases) {
        describe(c.body);
        // Every case has its own output folder, so a refusal cannot come from something an earlier
        // case left in it.
        Outcome r = build(tmp.path / c.name);
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_TRUE(contains(r.err, c.message)) << c.name << ": " << r.err;
    }
    // The description is a good one again, which leaves the missing program as the only reason to
    // refuse.
    describe("tree T\ngenerate T\\A.TXT 10 text 1\n");
    fs::remove(programs / "ferrix");
    Outcome r = build(tmp.path / "noprog");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "ferrix is missing")) << r.err;
}

TEST_F(SmallSet, ProgramsThatFillDisketteOneAreRefusedUnlessCountedAsNothing) {
    describe("tree T\ngenerate T\\A.TXT 10 text 1\n");
    // 1,500,000 bytes exceed the 1,457,664 of a 1.44M data area, so this program alone is more
    // than diskette 1 can take.
    spit(programs / "castor32", std::string(1500000, 'p'));
    Outcome r = build(tmp.path / "big");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.err, "diskette 1's root files take")) << r.err;
    EXPECT_TRUE(contains(r.err, "CASTOR32.EXE 1,500,000")) << r.err;
    Outcome images = build(tmp.path / "images", {"--images", "--large-programs"});
    // Code 2 stands apart from the 1 of a set that cannot be built: here the options contradict
    // each other.
    EXPECT_EQ(images.code, 2);  // a wrong command line
    EXPECT_TRUE(contains(images.err, "--large-programs is for a folder set")) << images.err;
    Outcome large = build(tmp.path / "large", {"--large-programs"});
    ASSERT_EQ(large.code, 0) << large.err;
    // Counting a program as nothing affects the plan alone; the file is still copied at its full
    // size.
    EXPECT_EQ(fs::file_size(tmp.path / "large/DISK1/CASTOR32.EXE"), 1500000u);
}

TEST_F(SmallSet, VariantRefusalsSayWhy) {
    // At its plain size the file has room on either format, so in the last case it is the scale of
    // 4, or 2,800,000 bytes, that makes it too big.
    describe("tree T\ngenerate T\\A.DAT 700000 exe 9\n");
    struct Case {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "65"}, "--scale"},
        {{"--extra-files", "1000000"}, "--extra-files"},
        {{"--scale", "4"}, "does not fit"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Outcome r = build(tmp.path / ("out" + std::to_string(n++)), c.options);
        // Any failure code will do here, because the cases mix wrong option values with a set that
        // cannot be planned; the message tells them apart.
        EXPECT_NE(r.code, 0) << c.options[0] << " " << c.options[1];
        EXPECT_TRUE(contains(r.err, c.message)) << c.options[0] << " " << c.options[1] << ": " << r.err;
    }
}

TEST(ZelDisks, HelpNamesTheOptions) {
    // Help that was asked for is a success: the code is 0 and the text is looked for in the
    // standard output, not among the errors.
    Outcome r = zelDisks({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"--format", "1.2M", "--images", "--shelf", "--large-programs", "--unpacked",
                             "--scale", "--extra-files", "DISK.NUM", "ZEL TLKT"})
        EXPECT_TRUE(contains(r.out, word)) << word << "\n" << r.out;
}

}  // namespace
