// The store file and its journal as processes leave them, whole or cut
// short by a crash at any point.
#include <zel/desktop.h>

#include "objects/store.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zel::test::TestMachine;

namespace {

const std::string STORE = "ZEL/DESKTOP/OBJECTS.DAT";
const std::string JOURNAL = "ZEL/DESKTOP/OBJECTS.JNL";

std::string Object(int handle, const std::string& title, const std::string& setup = "") {
    return "object " + std::to_string(handle) + " \"DKProgram\" \"" + title + "\" \"<DK_DESKTOP>\" \"\" \"" +
           setup + "\"\n";
}

// The titles of the store's objects in order, "!" + the error when it
// cannot be read.
std::vector<std::string> Titles() {
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    if (!s) return {"!" + error};
    std::vector<std::string> titles;
    for (const zel::objects::ObjectRecord& o : s->objects) titles.push_back(o.title);
    return titles;
}

HOBJECT Create(const std::string& title, const std::string& setup = "") {
    return WinCreateObject("DKProgram", title.c_str(), setup.c_str(), "<DK_DESKTOP>", CO_REPLACEIFEXISTS);
}

using Titled = std::vector<std::string>;

}  // namespace

// Files as a crash leaves them: the reader sees the store before or after
// the change that was under way, and the next change builds on it.
TEST(DesktopJournal, WhatACrashLeavesIsReadAndWrittenOn) {
    const std::string main1 = "# ZEL desktop object store, journal 1\n" + Object(1, "A");
    struct Case {
        const char* what;
        std::string store, journal;  // "-": no such file
        Titled seen;
    } cases[] = {
        {"torn last record", main1, "journal 1\n" + Object(2, "B") + "object 3 \"DKProg", {"A", "B"}},
        {"torn first record", main1, "journal 1\nobject 2 \"DK", {"A"}},
        {"torn header", main1, "jour", {"A"}},
        {"journal created, nothing written yet", main1, "", {"A"}},
        {"a replacement in the journal",
         main1 + Object(2, "B"),
         "journal 1\n" + Object(1, "A2") + Object(3, "C") + Object(2, "B2"),
         {"A2", "B2", "C"}},
        {"renamed in, old journal not yet removed",
         "# ZEL desktop object store, journal 2\n" + Object(1, "A") + Object(2, "B"),
         "journal 1\n" + Object(2, "B") + "remove object 2\n",
         {"A", "B"}},
        {"the new store file not yet renamed in", main1, "journal 1\n" + Object(2, "B"), {"A", "B"}},
        {"a store file without a generation passes a journal by",
         "# ZEL desktop object store\n" + Object(1, "A"),
         "journal 1\n" + Object(2, "B"),
         {"A"}},
        {"a journal without a store file", "-", "journal 1\n" + Object(2, "B"), {}},
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.mkdir('C', "ZEL/DESKTOP");
        if (c.store != "-") m.write('C', STORE, c.store);
        if (c.journal != "-") m.write('C', JOURNAL, c.journal);
        m.write('C', "ZEL/DESKTOP/.objects.new", "# half a store fi");
        EXPECT_EQ(Titles(), c.seen) << c.what;
        HOBJECT next = Create("Next");
        EXPECT_NE(next, NULLHANDLE) << c.what;
        Titled after = c.seen;
        after.push_back("Next");
        EXPECT_EQ(Titles(), after) << c.what;
        EXPECT_EQ(Create("Last"), next + 1) << c.what;
        after.push_back("Last");
        EXPECT_EQ(Titles(), after) << c.what;
    }
}

TEST(DesktopJournal, ABrokenJournalIsNeitherUsedNorOverwritten) {
    const std::string main1 = "# ZEL desktop object store, journal 1\n" + Object(1, "A");
    struct Case {
        const char* what;
        std::string journal;
        const char* error;
    } cases[] = {
        {"a garbled record", "journal 1\n" + Object(2, "B") + "objekt 3\n" + Object(4, "D"), "line 3"},
        {"no header", Object(2, "B"), "line 1"},
        {"a record cut short in the middle", "journal 1\nobject 2 \"DK" + Object(3, "C"), "line 2"},
    };
    for (const Case& c : cases) {
        TestMachine m;
        m.write('C', STORE, main1);
        m.write('C', JOURNAL, c.journal);
        Titled seen = Titles();
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_NE(seen[0].find("OBJECTS.JNL: " + std::string(c.error)), std::string::npos) << c.what << seen[0];
        EXPECT_EQ(Create("Next"), NULLHANDLE) << c.what;
        EXPECT_EQ(m.read('C', JOURNAL), c.journal) << c.what;
        EXPECT_EQ(m.read('C', STORE), main1) << c.what;
    }
}

// Changes after the first go to the journal; a replaced object keeps its
// place and handle there too, and a deregistered class is gone.
TEST(DesktopJournal, ChangesAreAppendedAndReplaceInPlace) {
    TestMachine m;
    m.write('D', "CLS.DLL", "dll");
    HOBJECT a = Create("A", "X=1;");
    HOBJECT b = Create("B", "X=1;");
    HOBJECT c = Create("C", "X=1;");
    ASSERT_TRUE(WinRegisterObjectClass("DKCls", "D:\\CLS.DLL"));
    const std::string file = *m.read('C', STORE);
    EXPECT_EQ(Create("B", "X=2;"), b);
    EXPECT_EQ(Create("A", "X=2;"), a);
    ASSERT_TRUE(WinDeregisterObjectClass("DKCls"));
    // The store file stays as the first change wrote it.
    EXPECT_EQ(m.read('C', STORE), file);
    EXPECT_EQ(file.rfind("# ZEL desktop object store, journal ", 0), 0u) << file;
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->objects.size(), 3u);
    EXPECT_EQ(s->objects[0].handle, a);
    EXPECT_EQ(s->objects[0].setup, "X=2;");
    EXPECT_EQ(s->objects[1].handle, b);
    EXPECT_EQ(s->objects[1].setup, "X=2;");
    EXPECT_EQ(s->objects[2].handle, c);
    EXPECT_EQ(s->objects[2].setup, "X=1;");
    EXPECT_TRUE(s->classes.empty());
}

// A change that adds nothing writes nothing.
TEST(DesktopJournal, AnUnchangedStoreIsNotWritten) {
    TestMachine m;
    ASSERT_NE(Create("A", "X=1;"), NULLHANDLE);
    ASSERT_NE(Create("B"), NULLHANDLE);
    auto journal = m.read('C', JOURNAL);
    ASSERT_TRUE(journal);
    ASSERT_NE(Create("A", "X=1;"), NULLHANDLE);
    EXPECT_EQ(m.read('C', JOURNAL), journal);
}

// Past its limit the journal goes into a new store file, and the store reads
// the same before and after.
TEST(DesktopJournal, AGrownJournalIsFoldedIntoTheStoreFile) {
    TestMachine m;
    const std::string big(4000, 'x');
    Titled titles;
    bool folded = false;
    for (int i = 0; i < 40; ++i) {
        titles.push_back("T" + std::to_string(i));
        ASSERT_NE(Create(titles.back(), "BIG=" + big + ";"), NULLHANDLE);
        if (i > 0 && !m.exists('C', JOURNAL)) folded = true;
        // Replacing the first object each time keeps its place.
        ASSERT_NE(Create("T0", "N=" + std::to_string(i) + ";"), NULLHANDLE);
    }
    EXPECT_TRUE(folded);
    EXPECT_LE(m.read('C', JOURNAL).value_or("").size(), 64u * 1024);
    EXPECT_EQ(Titles(), titles);
    std::string error;
    auto s = zel::objects::readStore(zel::currentMachine(), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->objects[0].setup, "N=39;");
    EXPECT_EQ(s->objects[0].handle, 1u);
    EXPECT_EQ(s->objects[39].handle, 40u);
}
