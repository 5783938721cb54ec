// The desktop on the screen: `zel desktop MACHINE --window` driven headless
// by a script, on a desktop the installer made from the real diskette set,
// and on a store written by hand that changes while the desktop runs; the
// programs it starts show their windows on its screen.
#include "graphics/png.h"
#include "run_helpers.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

using namespace e2e;

namespace {

class Desktop : public ::testing::Test {
protected:
    TempDir tmp;
    fs::path machine = tmp.path / "M";
    fs::path transcript = tmp.path / "transcript.txt";

    Outcome zel(std::vector<std::string> args, int seconds = 120) {
        args.insert(args.begin(), {"/usr/bin/timeout", "-k", "5", std::to_string(seconds), ZEL_BIN});
        return runProgram(args);
    }
    fs::path script(const std::string& name, const std::string& text) {
        spit(tmp.path / name, text);
        return tmp.path / name;
    }
    std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }
    // The desktop run under script s, its started programs under p.
    Outcome RunDesktop(const fs::path& s, const fs::path& p = {}) {
        std::vector<std::string> args{"desktop",  machine.string(), "--window",     "--headless",
                                      "--script", s.string(),       "--transcript", transcript.string()};
        if (!p.empty()) args.insert(args.end(), {"--program-script", p.string()});
        return zel(args);
    }
    // Position of the first transcript line that holds `text`, npos when none.
    size_t at(const std::string& t, const std::string& text) { return t.find(text); }
    // How many pixels two pictures of one size differ in.
    static size_t differing(const zel::gfx::Canvas& a, const zel::gfx::Canvas& b) {
        if (a.width() != b.width() || a.height() != b.height()) return SIZE_MAX;
        size_t n = 0;
        for (size_t i = 0; i < static_cast<size_t>(a.width()) * a.height(); ++i)
            n += a.pixels()[i] != b.pixels()[i];
        return n;
    }
};

// Install Sample Programs from the diskette set, then open the Toolkit
// folder and Sample Programs from the desktop, start "Hello World" and see
// its window; closed, it leaves the desktop as it was.
TEST_F(Desktop, TheInstalledSampleRunsFromTheDesktop) {
    ASSERT_EQ(zel(disksArguments({MEDIA_DIR, (tmp.path / "set").string()})).code, 0);
    ASSERT_EQ(zel({"new", machine.string(), "--fixed", "C", "--fixed", "D", "--diskette", "A"}).code, 0);
    ASSERT_EQ(zel({"insert", machine.string(), "A:", (tmp.path / "set/DISK1").string()}).code, 0);
    int disks = 0;
    for (auto& e : fs::directory_iterator(tmp.path / "set"))
        disks += e.path().filename().string().rfind("DISK", 0) == 0;
    std::string install =
        "wait dialog 101\nkey Enter\nwait frame 1\nclick frame 1 button 0\n"
        "menu 210\nwait dialog 100\nselect dialog 100 210 \"D\"\n"
        "click dialog 100 button 220\nwait gone dialog 100\nmenu 220\n";
    for (int n = 2; n <= disks; ++n)
        install += "wait msgbox 630 120\ninsert A: " + quoted(tmp.path / "set" / ("DISK" + std::to_string(n))) +
                   "\nanswer Enter\n";
    install +=
        "wait text frame 1 10 \"- Install successful on drive D\" 120\n"
        "menu 230\nwait msgbox 600\nanswer Yes\nwait msgbox 620\nanswer OK\n";
    Outcome installed = zel({"run", machine.string(), "--headless", "--script",
                             script("install.script", install).string(), "--", "A:\\CASTOR32.EXE"},
                            240);
    ASSERT_EQ(installed.code, 0) << installed.err;

    // HELLO shows its window on the desktop's screen: the desktop's own
    // screenshot has it, Alt+F4 reaches it through that screen (it has the
    // keyboard since its window came up), and the desktop is still there.
    fs::path folders = tmp.path / "folders.png", hello = tmp.path / "hello.png", after = tmp.path / "after.png";
    std::string opened =
        "wait desktop\n"
        "dblclick desktop 1\n"  // Toolkit
        "wait folder \"<DK_TOOLKIT>\"\n"
        "dblclick folder \"<DK_TOOLKIT>\" 1\n"  // Sample Programs
        "wait folder \"<DK_CSAMPLE>\"\n";
    std::string closed =
        "key Alt+F4\nwait gone folder \"<DK_CSAMPLE>\"\n"
        "key Alt+F4\nwait gone folder \"<DK_TOOLKIT>\"\n"
        "expect text desktop 1 \"Toolkit\"\n"
        "key Alt+F4\n";
    fs::path desk =
        script("desktop.script", opened + "screenshot " + quoted(folders) +
                                     "\n"
                                     "dblclick folder \"<DK_CSAMPLE>\" 9\n"  // Files Sample - Data, in its folder
                                     "dblclick folder \"<DK_CSAMPLE>\" 1\n"  // Hello World
                                     "wait window \"Hello\" 60\n"
                                     "screenshot " +
                                     quoted(hello) +
                                     "\n"
                                     "key Alt+F4\n"
                                     "wait gone window \"Hello\" 60\n"
                                     // Desktop Class Sample, opened through the installed DESKCLS.DLL
                                     "dblclick folder \"<DK_CSAMPLE>\" 29\n"
                                     "wait text folder \"<DK_CSAMPLE>\" 29 \"Sample Object (1)\" 30\n"
                                     "wait folder \"<DK_CSAMPLE>\"\n"
                                     "screenshot " +
                                     quoted(after) + "\n" + closed);
    Outcome r = RunDesktop(desk);
    std::string t = slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(at(t, "DESKTOP show desktop \"Desktop\"\n"), std::string::npos) << t;
    EXPECT_NE(at(t, "DESKTOP show folder \"<DK_TOOLKIT>\" \"Toolkit\"\n"), std::string::npos) << t;
    EXPECT_NE(at(t, "DESKTOP hide folder \"<DK_CSAMPLE>\"\n"), std::string::npos) << t;
    size_t folder = at(t, "DESKTOP show folder \"<DK_CSAMPLE>\" \"Sample Programs\"\n");
    size_t exec = at(t, "DESKTOP exec \"D:\\\\ZOROZA20\\\\C\\\\SAMPLES\\\\HELLO\\\\HELLO.EXE\" \"\"\n");
    size_t shown = at(t, "HELLO show frame 1 \"Hello\"\n");
    size_t ended = at(t, "HELLO exit 0");
    size_t deskEnded = at(t, "DESKTOP exit 0");
    ASSERT_NE(folder, std::string::npos) << t;
    ASSERT_NE(exec, std::string::npos) << t;
    ASSERT_NE(shown, std::string::npos) << t;
    ASSERT_NE(ended, std::string::npos) << t;
    ASSERT_NE(deskEnded, std::string::npos) << t;
    EXPECT_LT(folder, exec);
    EXPECT_LT(exec, shown);
    EXPECT_LT(shown, ended);
    EXPECT_LT(ended, deskEnded);
    // FILES.EXE DATA began in its STARTUPDIR, where DATA is.
    EXPECT_TRUE(contains(r.out, "DATA ")) << r.out;
    EXPECT_FALSE(contains(r.out, "0 files, 0 bytes")) << r.out;
    // HELLO's window is on the desktop's screenshot, and gone from the one after
    zel::gfx::Canvas withHello, without, before;
    std::string err;
    ASSERT_TRUE(zel::gfx::readPng(hello.string(), withHello, err)) << err;
    ASSERT_TRUE(zel::gfx::readPng(after.string(), without, err)) << err;
    ASSERT_TRUE(zel::gfx::readPng(folders.string(), before, err)) << err;
    EXPECT_GT(differing(withHello, without), 10000u);
    std::error_code ec;  // kept for looking at
    fs::create_directories(ZEL_SHOT_DIR, ec);
    fs::copy_file(hello, fs::path(ZEL_SHOT_DIR) / "desktop-shared-hello.png", fs::copy_options::overwrite_existing,
                  ec);
    EXPECT_LT(differing(before, without), 2000u);  // the folders as they were (an icon's selection aside)

    // A started program may also run under a script of its own (the program
    // script) while it shows its windows on the desktop's screen: it takes its
    // own screenshot and waits until the desktop's script closes it.
    fs::path own = tmp.path / "own.png";
    fs::path program =
        script("hello.script", "wait frame 1\nscreenshot " + quoted(own) + "\nwait gone frame 1 60\n");
    desk = script("desktop2.script", opened +
                                         "dblclick folder \"<DK_CSAMPLE>\" 1\n"
                                         "wait window \"Hello\" 60\n"
                                         "click window \"Hello\"\n"
                                         "key Alt+F4\n"
                                         "wait gone window \"Hello\" 60\n" +
                                         closed);
    fs::remove(transcript);
    r = RunDesktop(desk, program);
    t = slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_LT(at(t, "HELLO show frame 1 \"Hello\"\n"), at(t, "HELLO exit 0")) << t;
    EXPECT_NE(at(t, "DESKTOP exit 0"), std::string::npos) << t;
    EXPECT_GT(fs::file_size(own), 0u);
}

// A store written by hand: a folder with a program that runs, one whose file
// is missing (the system's message box with the error's text) and a class
// object it cannot open; an object added while the desktop runs appears.
TEST_F(Desktop, ItOpensWhatItCanReportsWhatFailsAndFollowsTheStore) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::path c = machine / "drives" / "C";
    fs::copy_file(SAMPLES_DIR "/HELLO.EXE", c / "HELLO.EXE");
    std::string store =
        "# ZEL desktop object store\n"
        "object 1 \"DKFolder\" \"Things\" \"<DK_DESKTOP>\" \"<T>\" \"OBJECTID=<T>;\"\n"
        "object 2 \"DKProgram\" \"Hello\" \"<T>\" \"\" \"EXENAME=C:\\\\HELLO.EXE;\"\n"
        "object 3 \"DKProgram\" \"Missing\" \"<T>\" \"\" \"EXENAME=C:\\\\NONE.EXE;\"\n"
        "object 4 \"DKSample\" \"Counter\" \"<T>\" \"\" \"\"\n";
    spit(c / "ZEL/DESKTOP/OBJECTS.DAT", store);

    fs::path desk = script("desktop.script",
                           "wait desktop\n"
                           "expect text desktop 1 \"Things\"\n"
                           "dblclick desktop 1\nwait folder \"<T>\"\n"
                           "dblclick folder \"<T>\" 2\nwait msgbox 1\n"
                           "answer OK\n"
                           // the ids stay valid names: the folder is the second frame
                           "dblclick frame 2 3\nwait msgbox 2\nanswer OK\n"
                           // HELLO's window comes up over the folder, with the keyboard
                           "dblclick folder \"<T>\" 1\nwait window \"Hello\" 30\n"
                           "wait text desktop 2 \"Later\" 30\n"
                           // opened again, the folder comes to the front under its name
                           "dblclick desktop 2\nwait folder \"<L>\"\n"
                           "dblclick desktop 1\nwait folder \"<T>\"\n"
                           "key Alt+F4\nwait gone folder \"<T>\"\n"
                           "key Alt+F4\nwait gone folder \"<L>\"\nkey Alt+F4\n");
    std::thread later([&] {
        // Once the desktop shows, a second object lands on it.
        for (int i = 0; i < 600 && !contains(slurp(transcript), "show desktop"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        spit(c / "ZEL/DESKTOP/OBJECTS.DAT",
             store + "object 5 \"DKFolder\" \"Later\" \"<DK_DESKTOP>\" \"<L>\" \"OBJECTID=<L>;\"\n");
    });
    // A click on the desktop gives the keys back to it; HELLO, still
    // running when the desktop ends, has lost the screen it was shown on,
    // and ends.
    Outcome r = RunDesktop(desk);
    later.join();
    std::string t = slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(
        at(t, "DESKTOP msgbox 1 0x4040 \"Missing\" \"SYS0002: The system cannot find the file specified.\"\n"),
        std::string::npos)
        << t;
    EXPECT_NE(at(t, "DESKTOP msgbox 2 "), std::string::npos) << t;
    EXPECT_NE(at(t, "HELLO start"), std::string::npos) << t;
    EXPECT_TRUE(contains(r.err, "HELLO: the screen it was shown on has gone")) << r.err;
}

// The process of a started program killed while its window is on the
// desktop's screen: the window goes, the keys are the desktop's again.
TEST_F(Desktop, AProgramKilledLeavesTheDesktopsScreen) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::path c = machine / "drives" / "C";
    fs::copy_file(SAMPLES_DIR "/HELLO.EXE", c / "HELLO.EXE");
    spit(c / "ZEL/DESKTOP/OBJECTS.DAT",
         "# ZEL desktop object store\n"
         "object 1 \"DKFolder\" \"Things\" \"<DK_DESKTOP>\" \"<T>\" \"OBJECTID=<T>;\"\n"
         "object 2 \"DKProgram\" \"Hello\" \"<T>\" \"\" \"EXENAME=C:\\\\HELLO.EXE;\"\n");
    fs::path shown = tmp.path / "shown.png", after = tmp.path / "after.png";
    fs::path desk = script("desktop.script",
                           "wait desktop\ndblclick desktop 1\nwait folder \"<T>\"\n"
                           "dblclick folder \"<T>\" 1\nwait window \"Hello\" 30\n"
                           "screenshot " +
                               quoted(shown) +
                               "\n"
                               "wait gone window \"Hello\" 60\n"
                               "screenshot " +
                               quoted(after) +
                               "\n"
                               "key Alt+F4\nwait gone folder \"<T>\"\n"
                               "expect text desktop 1 \"Things\"\nkey Alt+F4\n");
    // HELLO is this test's program file: its process is the one whose
    // program is that file.
    std::string program = fs::canonical(c / "HELLO.EXE").string();
    std::thread killer([&] {
        // once the desktop has seen its window (the screenshot after the wait)
        for (int i = 0; i < 1200 && !fs::exists(shown); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 200; ++i) {
            for (auto& e : fs::directory_iterator("/proc")) {
                std::error_code ec;
                fs::path exe = fs::read_symlink(e.path() / "exe", ec);
                if (!ec && exe == program) {
                    ::kill(std::stoi(e.path().filename().string()), SIGKILL);
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    Outcome r = RunDesktop(desk);
    killer.join();
    std::string t = slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(at(t, "HELLO show frame 1 \"Hello\"\n"), std::string::npos) << t;
    EXPECT_EQ(at(t, "HELLO exit"), std::string::npos) << t;
    EXPECT_NE(at(t, "DESKTOP exit 0"), std::string::npos) << t;
    zel::gfx::Canvas a, b;
    std::string err;
    ASSERT_TRUE(zel::gfx::readPng(shown.string(), a, err)) << err;
    ASSERT_TRUE(zel::gfx::readPng(after.string(), b, err)) << err;
    EXPECT_GT(differing(a, b), 10000u);
}

// An object of a registered class opens through its class's DLL: the
// DESKCLS sample counts the openings in its title, from the COUNT of its
// setup; a class whose DLL is missing gets the system's message.
TEST_F(Desktop, AnObjectOfARegisteredClassOpensThroughItsDll) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::path c = machine / "drives" / "C";
    fs::copy_file(SAMPLES_DIR "/DESKCLS.DLL", c / "DESKCLS.DLL");
    fs::create_directories(c / "ZEL/DESKTOP");
    spit(c / "ZEL/DESKTOP/OBJECTS.DAT",
         "# ZEL desktop object store\n"
         "class \"DKSample\" \"C:\\\\DESKCLS.DLL\"\n"
         "class \"DKGone\" \"C:\\\\NONE.DLL\"\n"
         "object 1 \"DKSample\" \"Sample Object\" \"<DK_DESKTOP>\" \"\" \"COUNT=4;\"\n"
         "object 2 \"DKGone\" \"Gone\" \"<DK_DESKTOP>\" \"\" \"\"\n");
    fs::path desk = script("desktop.script",
                           "wait desktop\n"
                           "dblclick desktop 1\nwait text desktop 1 \"Sample Object (5)\" 30\n"
                           "dblclick desktop 1\nwait text desktop 1 \"Sample Object (6)\" 30\n"
                           "dblclick desktop 2\nwait msgbox 3\nanswer OK\n"
                           "key Alt+F4\n");
    Outcome r = RunDesktop(desk);
    std::string t = slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(at(t, "DESKTOP msgbox 3 0x4040 \"Gone\" \"SYS0002: The system cannot find the file specified.\"\n"),
              std::string::npos)
        << t;
    // The title the class gave stays in the store.
    Outcome tree = zel({"desktop", machine.string()});
    EXPECT_TRUE(contains(tree.out, "\"Sample Object (6)\" (DKSample)")) << tree.out;
}

TEST_F(Desktop, TheTreeStaysAndTheWindowsOptionsNeedWindow) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    Outcome tree = zel({"desktop", machine.string()});
    EXPECT_EQ(tree.code, 0);
    EXPECT_TRUE(contains(tree.out, "(empty)")) << tree.out;
    Outcome misuse = zel({"desktop", machine.string(), "--headless"});
    EXPECT_EQ(misuse.code, 2);
    EXPECT_TRUE(contains(misuse.err, "zel desktop: ")) << misuse.err;
}

// Each run puts the shell on the boot drive anew; a desktop of the same
// machine still running holds the old file open for running, which the
// host will not let anyone overwrite: the second run still starts.
TEST_F(Desktop, ASecondDesktopStartsWhileTheFirstStillRuns) {
    ASSERT_EQ(zel({"new", machine.string()}).code, 0);
    fs::path firstTranscript = tmp.path / "first.txt";
    // the first waits for a text that never comes, then ends
    fs::path waiting = script("waiting.script", "wait desktop\nwait text desktop 1 \"never\" 20\n");
    std::thread first([&] {
        zel({"desktop", machine.string(), "--window", "--headless", "--script", waiting.string(), "--transcript",
             firstTranscript.string()});
    });
    for (int i = 0; i < 600 && !contains(slurp(firstTranscript), "show desktop"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(contains(slurp(firstTranscript), "show desktop"));
    Outcome second = RunDesktop(script("closing.script", "wait desktop\nkey Alt+F4\n"));
    first.join();
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(contains(slurp(transcript), "DESKTOP exit 0")) << slurp(transcript);
    size_t strays = 0;
    for (auto& e : fs::directory_iterator(machine / "drives" / "C" / "ZEL"))
        strays += e.path().filename().string().find(".new-") != std::string::npos;
    EXPECT_EQ(strays, 0u);
}

}  // namespace
