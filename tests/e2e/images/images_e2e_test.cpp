// The whole headless installation of all three groups, once from the
// toolkit's set as folders and once from the same set as diskette images
// (`zel disks --images`), on a drive of each size: the same files on the
// drives, the same transcript and the same choice of DISK.NUM's field.
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace e2e;

namespace {

// A sanitizer build's programs are larger than a diskette (zel disks
// refuses to make images of them); the images are read under the
// sanitizers by the control program's own tests.
constexpr bool SANITIZED = SANITIZED_BUILD;

struct Drive {
    const char* format;  // zel disks --format
    const char* size;    // zel new --diskette A=SIZE
};

// What an installation left: every file below the drives with its bytes,
// and the transcript's lines of each program (the programs' lines
// interleave as their processes happen to run).
struct Installed {
    std::map<std::string, std::string> files;
    std::map<std::string, std::vector<std::string>> transcript;
    size_t prompts = 0;
};

class ImageInstall : public ::testing::TestWithParam<Drive> {
protected:
    TempDir tmp;

    Outcome zel(std::vector<std::string> args) {
        args.insert(args.begin(), ZEL_BIN);
        return runProgram(args);
    }

    // Builds the set in the form asked for, installs it on a new machine and
    // returns what the installation left.
    Installed Install(const std::string& name, bool images) {
        Installed out;
        fs::path set = tmp.path / (name + "-set"), machine = tmp.path / name;
        std::vector<std::string> disks = {"disks",
                                          "--format",
                                          GetParam().format,
                                          "--level",
                                          "1",
                                          "--programs",
                                          fs::path(CASTOR32_BIN).parent_path().string()};
        if (images) disks.push_back("--images");
        disks.insert(disks.end(), {MEDIA_DIR, set.string()});
        Outcome built = zel(disks);
        EXPECT_EQ(built.code, 0) << built.err;
        Outcome made = zel({"new", machine.string(), "--diskette", std::string("A=") + GetParam().size});
        EXPECT_EQ(made.code, 0) << made.err;
        auto disk = [&](int n) { return (set / ("DISK" + std::to_string(n) + (images ? ".img" : ""))).string(); };
        int count = 0;
        while (fs::exists(disk(count + 1))) ++count;
        EXPECT_GE(count, 3);
        Outcome inserted = zel({"insert", machine.string(), "A:", disk(1)});
        EXPECT_EQ(inserted.code, 0) << inserted.err;

        // The installer asks for as many diskettes as DISK.NUM's field for
        // the drive says; the script inserts the set's diskettes in order.
        std::string script =
            "wait dialog 101\nkey Enter\nwait frame 1\n"
            "click frame 1 button 0\nclick frame 1 button 1\nclick frame 1 button 2\nmenu 220\n";
        for (int n = 2; n <= count; ++n) script += "wait msgbox 630 60\ninsert A: " + disk(n) + "\nanswer Enter\n";
        script +=
            "wait text frame 1 12 \"- Install successful on drive C\" 60\n"
            "menu 230\nanswer Yes\nwait msgbox 620\nanswer OK\n";
        fs::path scriptFile = tmp.path / (name + ".script"), transcript = tmp.path / (name + ".transcript");
        spit(scriptFile, script);
        Outcome r = runProgram({"/usr/bin/timeout", "-k", "5", "120", ZEL_BIN, "run", machine.string(),
                                "--headless", "--script", scriptFile.string(), "--transcript", transcript.string(),
                                "--", "A:\\CASTOR32.EXE"});
        EXPECT_EQ(r.code, 0) << r.err << slurp(transcript);

        for (const char* d : {"C", "D"}) {
            fs::path root = machine / "drives" / d;
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file())
                    out.files[std::string(d) + ":/" + fs::relative(e.path(), root).string()] = slurp(e.path());
        }
        // The paths of the set and of the machine differ between the two
        // installations; nothing else may.
        for (std::string line : lines(slurp(transcript))) {
            for (const auto& [from, to] : {std::pair{set.string(), std::string("SET")},
                                           std::pair{machine.string(), std::string("MACHINE")}})
                for (size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, from.size(), to);
            for (const char* suffix : {".img"})
                for (size_t at; (at = line.find(suffix)) != std::string::npos;) line.erase(at, 4);
            if (line.rfind("CASTOR32 msgbox 630 ", 0) == 0) ++out.prompts;
            out.transcript[line.substr(0, line.find(' '))].push_back(line);
        }
        EXPECT_EQ(out.prompts + 1, static_cast<size_t>(count));
        return out;
    }
};

TEST_P(ImageInstall, FromImagesAsFromFolders) {
    if (SANITIZED) GTEST_SKIP() << "a sanitizer build's programs do not fit on a diskette image";
    Installed folders = Install("folders", false);
    Installed images = Install("images", true);
    EXPECT_GT(folders.files.size(), 200u);
    EXPECT_EQ(folders.prompts, images.prompts);
    ASSERT_GT(folders.transcript["CASTOR32"].size(), 100u);
    // The installer's threads (the dialogs', the transfer's) and the
    // utility's runs interleave their lines as they happen to run: each
    // program's lines are the same lines, and its runs of the utility and
    // its prompts come in the same order.
    for (auto& [program, lines] : folders.transcript) {
        SCOPED_TRACE(program);
        std::vector<std::string>& other = images.transcript[program];
        auto only = [](const std::vector<std::string>& all, const std::string& prefix) {
            std::vector<std::string> out;
            for (const std::string& l : all)
                if (l.rfind(prefix, 0) == 0) out.push_back(l);
            return out;
        };
        for (const char* ordered : {"CASTOR32 exec ", "CASTOR32 msgbox ", "FERRIX start "})
            EXPECT_EQ(only(lines, ordered), only(other, ordered));
        std::sort(lines.begin(), lines.end());
        std::sort(other.begin(), other.end());
        EXPECT_EQ(lines, other);
    }
    ASSERT_EQ(folders.files.size(), images.files.size());
    for (const auto& [path, bytes] : folders.files) {
        auto it = images.files.find(path);
        ASSERT_NE(it, images.files.end()) << path;
        EXPECT_TRUE(it->second == bytes) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, ImageInstall, ::testing::Values(Drive{"1.44M", "35"}, Drive{"1.2M", "525"}),
                         [](const ::testing::TestParamInfo<Drive>& i) {
                             return std::string(i.param.size[0] == '3' ? "ThreeAndAHalfInch"
                                                                       : "FiveAndAQuarterInch");
                         });

}  // namespace
