// DKCREATE.EXE: its lines run in-process on a temporary machine, the store
// read back through zel/objects; and the program itself started by
// DosExecPgm, so that its pieces arrive as the argument string does.
#include "dkcreate.h"

#include <zel/desktop.h>
#include <zel/dos.h>

#include "objects/store.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using zel::objects::ObjectRecord;
using zel::objects::Store;
using zel::test::TestMachine;

namespace {

// The tests that expect success write a file at this path first, since a line whose module is not
// on the machine is refused.
const std::string MODULE = "D:\\ZOROZA20\\DLL\\DESKCLS.DLL";
const std::string ICON = "ICONFILE=D:\\ZOROZA20\\C\\SAMPLES\\DESKCLS\\DESKCLS.ICO";

// The sample class's line as the command file has it, with its trailing blank.
std::string SampleLine(const std::string& location = "<DK_CSAMPLE>") {
    // The messages count pieces from the option: -R is 1, DKProgram 2, the module 3, and then, in
    // double quotes, the class name 4, the setup string 5, the title 6 and the location 7.
    return "-R DKProgram " + MODULE + " \"DKSample\" \"" + ICON + "\" \"Desktop Class Sample\" \"" + location + "\" ";
}

// An unreadable store is reported by EXPECT, as ASSERT cannot be used in a function that returns a
// value. The caller then goes on with an empty store, so its own size checks fail too.
Store ReadStore() {
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    EXPECT_TRUE(s) << error;
    return s ? *s : Store{};
}

// The store file's bytes ("" when there is none).
// The bytes of the store file and of its journal beside it ("" when there
// is neither): a run that leaves the store alone writes neither.
std::string StoreBytes() {
    const std::string file = zel::objects::storePath(zel::currentMachine());
    // The journal's path is the store's with the file name replaced. Without a slash, npos + 1
    // wraps to 0 and the bare journal name is left.
    const std::string journal = file.substr(0, file.find_last_of('/') + 1) + zel::objects::STORE_JOURNAL;
    std::string bytes;
    for (const std::string& path : {file, journal}) {
        std::ifstream in(path, std::ios::binary);
        // A missing file adds nothing, while one that exists adds at least its path. So even an
        // empty file that a run created makes the result differ from "".
        if (!in) continue;
        std::stringstream s;
        s << in.rdbuf();
        bytes += path + ":\n" + s.str();
    }
    return bytes;
}

// What the store holds, as its readers see it.
std::string StoreContent() {
    // Unlike the raw bytes, this text stays equal when a run makes a change and takes it back. An
    // unreadable store gives the error instead, which a comparison with good content shows.
    std::string error;
    std::optional<Store> s = zel::objects::readStore(zel::currentMachine(), error);
    return s ? zel::objects::format(*s) : "unreadable: " + error;
}

// The pointer goes into `s`, so the store must outlive it: keep the store in a local variable and
// do not pass a temporary. The first of several equal titles wins.
const ObjectRecord* Find(const Store& s, const std::string& title) {
    for (const ObjectRecord& o : s.objects)
        if (o.title == title) return &o;
    return nullptr;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// Each test gets a new machine with the sample module in place but no object store yet; tests that
// need the folder call MakeFolder.
class Dkcreate : public ::testing::Test {
protected:
    void SetUp() override {
        m.write('D', "ZOROZA20/DLL/DESKCLS.DLL", "class dll");
        // A folder with a module's name, for the line that must be refused because its module is
        // not a file.
        m.mkdir('D', "ZOROZA20/DLL/FOLDER.DLL");
    }
    // A folder on the desktop with object id `id`.
    void MakeFolder(const std::string& id) {
        // A failing ASSERT leaves only this helper, not the test that called it. CO_FAILIFEXISTS
        // makes a second folder with the same id an error instead of a silent replacement.
        ASSERT_NE(WinCreateObject("DKFolder", "Samples", ("OBJECTID=" + id + ";").c_str(), DK_DESKTOP_ID,
                                  CO_FAILIFEXISTS),
                  NULLHANDLE);
    }
    TestMachine m;
};

TEST(DkcreateGoodLine, RegistersTheClassAndPlacesItsObject) {
    struct Case {
        const char* name;
        bool folderExists;
        const char* location;  // where the object must be
        const char* said;      // a line of the output
    } cases[] = {
        {"into its folder", true, "<DK_CSAMPLE>", "DKCREATE: created \"Desktop Class Sample\" in <DK_CSAMPLE>."},
        {"folder missing", false, DK_DESKTOP_ID,
         "DKCREATE: the folder <DK_CSAMPLE> does not exist: created \"Desktop Class Sample\" on the desktop "
         "(<DK_DESKTOP>)."},
    };
    for (const Case& c : cases) {
        // A machine for each case keeps the class and object of the first case out of the second;
        // this is why the test does not use the fixture.
        TestMachine m;
        m.write('D', "ZOROZA20/DLL/DESKCLS.DLL", "class dll");
        if (c.folderExists) {
            ASSERT_NE(WinCreateObject("DKFolder", "Samples", "OBJECTID=<DK_CSAMPLE>;", DK_DESKTOP_ID, CO_FAILIFEXISTS),
                      NULLHANDLE);
        }
        dkcreate::Outcome o = dkcreate::run(SampleLine());
        EXPECT_EQ(o.code, dkcreate::DONE) << c.name << Joined(o.err);
        EXPECT_TRUE(o.err.empty()) << c.name << Joined(o.err);
        // ASSERT, because the next checks index both lines; the same goes for the class count
        // before classes[0].
        ASSERT_EQ(o.out.size(), 2u) << c.name << Joined(o.out);
        EXPECT_EQ(o.out[0], "DKCREATE: registered class DKSample (built on DKProgram), module " + MODULE + ".");
        EXPECT_EQ(o.out[1], c.said) << c.name;

        Store s = ReadStore();
        ASSERT_EQ(s.classes.size(), 1u) << c.name;
        EXPECT_EQ(s.classes[0].name, "DKSample");
        EXPECT_EQ(s.classes[0].module, MODULE);
        const ObjectRecord* o1 = Find(s, "Desktop Class Sample");
        ASSERT_NE(o1, nullptr) << c.name;
        EXPECT_EQ(o1->className, "DKSample");
        // With the folder missing, the object must be stored on the desktop itself, not under the
        // id of a folder that does not exist.
        EXPECT_EQ(o1->location, c.location) << c.name;
        EXPECT_EQ(o1->setup, ICON);
    }
}

TEST_F(Dkcreate, ALineItCannotUseSaysWhichPieceAndLeavesTheStoreAlone) {
    MakeFolder("<DK_CSAMPLE>");
    // Shows that the folder really reached the store's files; otherwise the comparisons below
    // could hold between two empty strings.
    const std::string before = StoreBytes();
    ASSERT_FALSE(before.empty());
    // `says` is only a part of the expected message. An unbalanced quote is blamed on the piece
    // where the pairing breaks: with the closing quote missing after DKSample, the line has 7
    // quotes and the message names piece 4, not the last one.
    struct Case {
        std::string line;
        int code;
        const char* says;
    } cases[] = {
        {"-R DKProgram " + MODULE + " \"DKSample\" \"" + ICON + "\" \"Desktop Class Sample\"", dkcreate::BAD_LINE,
         "piece 7 (the location) is missing"},
        {"-R DKProgram", dkcreate::BAD_LINE, "piece 3 (the module) is missing"},
        {"-R", dkcreate::BAD_LINE, "piece 2 (the class it builds on) is missing"},
        {"-R DKProgram " + MODULE + " \"DKSample \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>\"", dkcreate::BAD_LINE,
         "piece 4 (the class name): the double quotes are unbalanced"},
        {"-R DKProgram " + MODULE + " \"DKSample\" \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>", dkcreate::BAD_LINE,
         "piece 7 (the location): the double quotes are unbalanced"},
        {"-R DKProgram " + MODULE + " \"DKSample\" \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>\" \"", dkcreate::BAD_LINE,
         "text after piece 7 (the location): \" (the double quotes are unbalanced)"},
        {"-R DKProgram " + MODULE + " DKSample \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>\"", dkcreate::BAD_LINE,
         "piece 4 (the class name) must stand in double quotes"},
        {"-R DKKList E:\\ZOROZA20\\DLL\\DKCLSLST.DLL \"DKClassList\" \"ICONFILE=E:\\ZOROZA20\\\" \"Class List\" "
         "\"<DK_DEVTOOLS>\" ",
         dkcreate::BAD_LINE,
         "piece 3 (the module): E:\\ZOROZA20\\DLL\\DKCLSLST.DLL is not a file on this machine (SYS0015: "},
        {"-R DKProgram D:\\ZOROZA20\\DLL\\NONE.DLL \"DKSample\" \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>\"",
         dkcreate::BAD_LINE, "is not a file on this machine (SYS0002: The system cannot find the file specified.)"},
        {"-R DKProgram D:\\ZOROZA20\\DLL\\FOLDER.DLL \"DKSample\" \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>\"",
         dkcreate::BAD_LINE, "piece 3 (the module): D:\\ZOROZA20\\DLL\\FOLDER.DLL is a folder"},
        {"-R DKProgram " + MODULE + " \"\" \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>\"", dkcreate::BAD_LINE,
         "piece 4 (the class name) is empty"},
        {"-R DKProgram " + MODULE + " \"DKSample\" \"" + ICON + "\" \"\" \"<DK_CSAMPLE>\"", dkcreate::BAD_LINE,
         "piece 6 (the title) is empty"},
        {"-R DKProgram " + MODULE + " \"DKSample\" \"ICONFILE\" \"Title\" \"<DK_CSAMPLE>\"", dkcreate::BAD_LINE,
         "piece 5 (the setup string): the entry \"ICONFILE\" is not of the form KEY=VALUE"},
        {"-R DKProgram " + MODULE + " \"DKSample\" \"" + ICON + "\" \"Title\" \"DK_CSAMPLE\"", dkcreate::BAD_LINE,
         "piece 7 (the location) is not an object id of the form <NAME>"},
        {"-R DKProgram " + MODULE + " \"DKFolder\" \"" + ICON + "\" \"Title\" \"<DK_CSAMPLE>\"", dkcreate::REFUSED,
         "the desktop refused to register class DKFolder"},
        // The object cannot be made (an object id of a folder that holds
        // objects would turn it into a sample object): the class that was
        // registered for it is taken back.
        {"-R DKProgram " + MODULE + " \"DKSample\" \"OBJECTID=<DK_CSAMPLE>\" \"Title\" \"<DK_CSAMPLE>\"",
         dkcreate::REFUSED, "the registration of the class was taken back"},
    };
    // The folder must hold something for the last case.
    ASSERT_NE(WinCreateObject("DKProgram", "Inside", "", "<DK_CSAMPLE>", CO_FAILIFEXISTS), NULLHANDLE);
    // Taken after the object "Inside" was made, so that it includes everything the rows must leave
    // unchanged.
    const std::string withContent = StoreContent();
    for (const Case& c : cases) {
        // Read anew for each row, because a REFUSED row may change the files even though the
        // content ends up the same.
        const std::string bytes = StoreBytes();
        dkcreate::Outcome o = dkcreate::run(c.line);
        EXPECT_EQ(o.code, c.code) << c.line;
        // A line it cannot use writes nothing at all.
        if (c.code == dkcreate::BAD_LINE) {
            EXPECT_EQ(StoreBytes(), bytes) << c.line;
        }
        EXPECT_TRUE(o.out.empty()) << c.line << Joined(o.out);
        ASSERT_EQ(o.err.size(), 1u) << c.line << Joined(o.err);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the program's name.
        EXPECT_EQ(o.err[0].rfind("DKCREATE: ", 0), 0u) << o.err[0];
        EXPECT_NE(o.err[0].find(c.says), std::string::npos) << c.line << "\n" << o.err[0];
        // (A registration taken back is two changes that cancel out.)
        EXPECT_EQ(StoreContent(), withContent) << c.line;
    }
}

// Only <DK_CSAMPLE> gets a folder. The class list's <DK_DEVTOOLS> is missing, which is why the
// summary puts "(on the desktop)" after DKClassList alone.
TEST_F(Dkcreate, EndSummarisesTheRunsSinceTheLastEndAndStartsAfresh) {
    MakeFolder("<DK_CSAMPLE>");
    m.write('D', "ZOROZA20/DLL/DKCLSLST.DLL", "list dll");
    // The setup string ends in a backslash right before its closing quote. The line must still be
    // accepted, so a backslash may not escape a quote here.
    const std::string list = "-R DKKList D:\\ZOROZA20\\DLL\\DKCLSLST.DLL \"DKClassList\" \"ICONFILE=D:\\ZOROZA20\\\" "
                             "\"Class List\" \"<DK_DEVTOOLS>\" ";
    EXPECT_EQ(dkcreate::run(SampleLine()).code, dkcreate::DONE);
    EXPECT_EQ(dkcreate::run(list).code, dkcreate::DONE);
    EXPECT_EQ(dkcreate::run(SampleLine()).code, dkcreate::DONE);  // again: replaced, counted once
    // The module does not exist, yet the failure must be remembered under the class name, as the
    // summary lists DKOther.
    EXPECT_EQ(dkcreate::run("-R DKProgram D:\\NONE.DLL \"DKOther\" \"\" \"Other\" \"<DK_X>\"").code, dkcreate::BAD_LINE);
    EXPECT_TRUE(m.exists('C', "ZEL/INSTALL/DKCREATE.LOG"));

    Store s = ReadStore();
    size_t samples = 0;
    // Each comparison adds 0 or 1. Running the sample line twice must leave one object, not two.
    for (const ObjectRecord& o : s.objects) samples += o.title == "Desktop Class Sample";
    EXPECT_EQ(samples, 1u);

    dkcreate::Outcome end = dkcreate::run("-E");
    // Four runs give two classes and one failure, since the repeated sample counts once. That one
    // failure decides the exit code, although -E itself did its work.
    EXPECT_EQ(end.code, dkcreate::SOME_FAILED);
    EXPECT_EQ(end.out, std::vector<std::string>{"DKCREATE: 2 classes registered with their objects: DKSample, "
                                                "DKClassList (on the desktop); 1 line failed: DKOther."});
    // The log lasts from the first registration to -E. If it stayed, the next -E would report
    // these runs again.
    EXPECT_FALSE(m.exists('C', "ZEL/INSTALL/DKCREATE.LOG"));

    // Lower case and surrounding blanks are accepted; further text after the option, as in "-E
    // now", is not.
    dkcreate::Outcome again = dkcreate::run(" -e ");
    EXPECT_EQ(again.code, dkcreate::DONE);
    EXPECT_EQ(again.out, std::vector<std::string>{"DKCREATE: no class registered."});
    EXPECT_EQ(dkcreate::run("-E now").code, dkcreate::BAD_LINE);
}

// Help that was asked for goes to the output with DONE; help given because of a wrong call goes to
// the errors with USAGE. The other stream must stay empty.
TEST_F(Dkcreate, UsageForNoArgumentsUnknownOptionsAndHelp) {
    struct Case {
        const char* args;
        int code;
        bool onOutput;
        const char* says;
    } cases[] = {
        {"", dkcreate::USAGE, false, "Usage: DKCREATE -R"},
        {"   ", dkcreate::USAGE, false, "Usage: DKCREATE -R"},
        {"-X something", dkcreate::USAGE, false, "DKCREATE: unknown option -X"},
        {"-?", dkcreate::DONE, true, "Usage: DKCREATE -R"},
        {"--help", dkcreate::DONE, true, "  -E  ends the registrations"},
    };
    for (const Case& c : cases) {
        dkcreate::Outcome o = dkcreate::run(c.args);
        EXPECT_EQ(o.code, c.code) << c.args;
        const std::string text = Joined(c.onOutput ? o.out : o.err);
        EXPECT_NE(text.find(c.says), std::string::npos) << c.args << "\n" << text;
        EXPECT_TRUE((c.onOutput ? o.err : o.out).empty()) << c.args;
    }
    // The fixture writes no store, so any bytes here would come from one of these runs.
    EXPECT_TRUE(StoreBytes().empty());
}

TEST(DkcreateOlderSystem, RefusesOnVersion10AndWritesNothing) {
    zel::test::MachineLayout layout;
    // The version must be set before the machine is built from the layout. The module is written
    // as well, so that its absence cannot be the cause of the refusal.
    layout.version = 10;
    TestMachine m(layout);
    m.write('D', "ZOROZA20/DLL/DESKCLS.DLL", "class dll");
    dkcreate::Outcome o = dkcreate::run(SampleLine());
    EXPECT_EQ(o.code, dkcreate::REFUSED);
    ASSERT_EQ(o.err.size(), 1u);
    EXPECT_NE(o.err[0].find("this machine runs version 10"), std::string::npos) << o.err[0];
    EXPECT_TRUE(StoreBytes().empty());
    // A refused line still counts as failed for the next -E, though it leaves no trace in the
    // store.
    EXPECT_EQ(dkcreate::run("-E").out, std::vector<std::string>{"DKCREATE: no class registered; 1 line failed: DKSample."});
}

// The real program, started as a command file starts it: the argument
// string reaches it whole, so blanks and tabs inside a title stay.
TEST_F(Dkcreate, TheProgramReadsItsArgumentStringWhole) {
    std::ifstream in(DKCREATE_BIN, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A program that cannot be opened reads as no bytes, so stop here with its path instead of
    // failing later at the start.
    ASSERT_FALSE(bytes.str().empty()) << DKCREATE_BIN;
    m.write('C', "ZEL/INSTALL/DKCREATE.EXE", bytes.str(), 0755);
    const char* program = "C:\\ZEL\\INSTALL\\DKCREATE.EXE";
    auto start = [&](const std::string& args) {
        // The block is the program name, a zero, the argument string and two more zeros. They are
        // appended as characters because a zero inside a literal would end it.
        std::string block = std::string(program) + '\0' + args + '\0' + '\0';
        RESULTCODES rc{};
        // EXEC_SYNC waits for the program to end, so `rc` is filled in on return. codeResult is
        // the program's own exit code only when codeTerminate is TC_EXIT, hence the check that
        // follows.
        EXPECT_EQ(DosExecPgm(nullptr, 0, EXEC_SYNC, block.data(), nullptr, &rc, program), NO_ERROR);
        EXPECT_EQ(rc.codeTerminate, static_cast<ULONG>(TC_EXIT));
        return rc.codeResult;
    };
    // Two blanks and a tab: a program that split its arguments at white space and joined them
    // again with single blanks would lose both.
    const std::string title = "Desktop  Class\tSample";
    EXPECT_EQ(start("-R DKProgram " + MODULE + " \"DKSample\" \"" + ICON + "\" \"" + title + "\" \"<DK_CSAMPLE>\" "),
              static_cast<ULONG>(dkcreate::DONE));
    Store s = ReadStore();
    const ObjectRecord* o = Find(s, title);
    ASSERT_NE(o, nullptr) << "the title lost its blanks";
    // No folder was made in this test, so the object falls back to the desktop and the exit code
    // is still DONE.
    EXPECT_EQ(o->location, DK_DESKTOP_ID);
    EXPECT_EQ(start("-R DKProgram " + MODULE + " \"DKSample\""), static_cast<ULONG>(dkcreate::BAD_LINE));
    EXPECT_EQ(start(""), static_cast<ULONG>(dkcreate::USAGE));
    // Every start is a process of its own, so the failed line can be known here only from what an
    // earlier run left on the machine.
    EXPECT_EQ(start("-E"), static_cast<ULONG>(dkcreate::SOME_FAILED));
}

}  // namespace
