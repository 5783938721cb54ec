// The directory walk with the real transfer utility, in-process: the order
// of the utility runs, where the files land, and the failure paths.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/transfer.h"
#include "installer_fixture.h"
#include "shell/install_state.h"
#include "status_sink.h"

using namespace installer_test;
using namespace engine_test;

namespace {

// Returns what follows " exec " in each transcript line, in the order of the runs; the 6 is the
// length of that mark. Without ZEL_TRANSCRIPT the list is empty.
std::vector<std::string> ExecLines() {
    std::vector<std::string> out;
    const char* file = getenv("ZEL_TRANSCRIPT");
    if (!file) return out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(" exec ");
        if (at != std::string::npos) out.push_back(line.substr(at + 6));
    }
    return out;
}

// Builds the text ExecLines returns for one run. The transcript doubles backslashes, and pattern
// and target form one quoted argument: A:\SC\* and D:\ZOROZA20\SC become "A:\\SC\\*
// D:\\ZOROZA20\\SC" after the quoted program path.
std::string Exec(const std::string& pattern, const std::string& target) {
    auto escape = [](std::string s) {
        std::string out;
        for (char c : s) {
            if (c == '\\') out += '\\';
            out += c;
        }
        return out;
    };
    return "\"C:\\\\ferrix.exe\" \"" + escape(pattern + " " + target) + "\"";
}

// Runs the walk against a copy of the real utility on drive C:. The sink says no to every report
// unless a test sets its answer.
class TransferWalkTest : public InstallerTest {
protected:
    StatusSink sink;

    void SetUp() override {
        InstallerTest::SetUp();
        std::filesystem::copy_file(FERRIX_BIN, HostPath('C', "FERRIX.EXE"));
        const char* file = getenv("ZEL_TRANSCRIPT");
        // Empties the transcript, so that ExecLines sees just the runs of this test.
        if (file) std::ofstream(file, std::ios::trunc);
    }
    void Prepare(const Selection& selection) {
        PrepareState(selection);
        strcpy(installState.installDir, INSTALL_DIR);
        sink.Open();
    }
};

// The order of the list is part of the check: a directory's subdirectories are run before its own
// files, so ONE and TWO come before C\SAMPLES. A directory that holds nothing but subdirectories
// gets no run of its own.
TEST_F(TransferWalkTest, SubdirectoriesFirstAndOneRunPerDirectoryWithFiles) {
    WriteHostFile('A', "C/SAMPLES/ONE/one.c", "one");
    WriteHostFile('A', "C/SAMPLES/TWO/two.c", "two");
    WriteHostFile('A', "C/SAMPLES/SAMPLES.TXT", "list");
    // Only subdirectories: no run for ASM\SAMPLES or ASM\SAMPLES\ONLY.
    WriteHostFile('A', "ASM/SAMPLES/ONLY/DEEP/x.asm", "asm");
    // Help files and every subdirectory's files into ZELHELP.
    WriteHostFile('A', "CARHELP/DOS/b.hlp", "b");
    // The path below CARHELP is dropped from the target, so three source directories need three
    // runs into the same ZELHELP.
    WriteHostFile('A', "CARHELP/WIN/a.hlp", "a");
    WriteHostFile('A', "CARHELP/c.hlp", "c");
    // Not the group's: never walked.
    WriteHostFile('A', "BOOK/ref.bok", "book");
    Prepare(Selection{{'D', 0, 0}});

    TransferSelectedGroups();

    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(installState.groups[0].failed, 0);
    EXPECT_EQ(ExecLines(), (std::vector<std::string>{
                               Exec("A:\\C\\SAMPLES\\ONE\\*", "D:\\ZOROZA20\\C\\SAMPLES\\ONE"),
                               Exec("A:\\C\\SAMPLES\\TWO\\*", "D:\\ZOROZA20\\C\\SAMPLES\\TWO"),
                               Exec("A:\\C\\SAMPLES\\*", "D:\\ZOROZA20\\C\\SAMPLES"),
                               Exec("A:\\ASM\\SAMPLES\\ONLY\\DEEP\\*", "D:\\ZOROZA20\\ASM\\SAMPLES\\ONLY\\DEEP"),
                               Exec("A:\\CARHELP\\DOS\\*", "D:\\ZOROZA20\\ZELHELP"),
                               Exec("A:\\CARHELP\\WIN\\*", "D:\\ZOROZA20\\ZELHELP"),
                               Exec("A:\\CARHELP\\*", "D:\\ZOROZA20\\ZELHELP"),
                           }));
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/C/SAMPLES/ONE/one.c"), "one");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/C/SAMPLES/SAMPLES.TXT"), "list");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/ASM/SAMPLES/ONLY/DEEP/x.asm"), "asm");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/ZELHELP/a.hlp"), "a");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/ZELHELP/b.hlp"), "b");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/ZELHELP/c.hlp"), "c");
    EXPECT_FALSE(HostExists('D', "ZOROZA20/BOOK"));
    // No child process may stay registered once the walk is over.
    EXPECT_EQ(installState.transferChild, 0u);
}

// Group 1 is on D: and group 2 on E:. QA and QADLL belong to group 1 but follow group 2's drive,
// while BOOK stays on D:.
TEST_F(TransferWalkTest, SharedDirectoriesGoToTheToolsDrive) {
    WriteHostFile('A', "QA/qa.exe", "qa");
    WriteHostFile('A', "QADLL/qa.dll", "dll");
    WriteHostFile('A', "BOOK/ref.bok", "book");
    Prepare(Selection{{0, 'D', 'E'}});

    TransferSelectedGroups();

    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(ReadHostFile('E', "ZOROZA20/ZELBIN/qa.exe"), "qa");
    EXPECT_EQ(ReadHostFile('E', "ZOROZA20/DLL/qa.dll"), "dll");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/BOOK/ref.bok"), "book");
}

TEST_F(TransferWalkTest, AFailingRunIsReportedAndYesRetriesIt) {
    WriteHostFile('A', "C/SAMPLES/a.c", "a");
    WriteHostFile('A', "SC/s.c", "s");
    // A file where the target directory should be: the utility cannot
    // transfer into it.
    WriteHostFile('D', "ZOROZA20/C/SAMPLES", "in the way");
    Prepare(Selection{{'D', 0, 0}});
    // Called from inside the dialog's message handling, so the obstacle is gone before the retry
    // starts.
    sink.answer = [](const StatusReport&) {
        // The user clears the way and retries.
        RemoveHostFile('D', "ZOROZA20/C/SAMPLES");
        return true;
    };

    TransferSelectedGroups();

    // Exactly one report shows that the second run of the same directory succeeded. The retry also
    // sets the group's failed back to 0, and the walk goes on to SC.
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].text, "An error occurred while transferring files for ");
    EXPECT_EQ(sink.reports[0].group, 0);
    EXPECT_EQ(sink.reports[0].error, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(installState.groups[0].failed, 0);
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/C/SAMPLES/a.c"), "a");
    EXPECT_EQ(ReadHostFile('D', "ZOROZA20/SC/s.c"), "s");
    EXPECT_EQ(installState.installCancelled, 0u);
}

// The sink has no answer function, so the one report is answered with no. Group 0 stops before SC
// and keeps its error, and installCancelled becomes 1, yet group 1 is still transferred to E:.
TEST_F(TransferWalkTest, NoEndsTheGroupsWalkAndTheOtherGroupsGoOn) {
    WriteHostFile('A', "C/SAMPLES/a.c", "a");
    WriteHostFile('A', "SC/s.c", "s");
    WriteHostFile('A', "BOOK/ref.bok", "book");
    WriteHostFile('D', "ZOROZA20/C/SAMPLES", "in the way");
    Prepare(Selection{{'D', 'E', 0}});

    TransferSelectedGroups();

    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(installState.groups[0].failed, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(installState.installCancelled, 1u);
    EXPECT_FALSE(HostExists('D', "ZOROZA20/SC"));
    EXPECT_EQ(ReadHostFile('E', "ZOROZA20/BOOK/ref.bok"), "book");

    // A later pass of the same installation walks nothing of the failed group.
    const char* file = getenv("ZEL_TRANSCRIPT");
    // The runs of the first pass must not be counted again.
    std::ofstream(file, std::ios::trunc);
    // With group 1 deselected, a run recorded from here on could only be one of group 0.
    installState.groups[1].selected = 0;
    TransferSelectedGroups();
    EXPECT_TRUE(ExecLines().empty());
}

TEST_F(TransferWalkTest, AUtilityThatCannotStartIsReportedWithItsError) {
    WriteHostFile('A', "SC/s.c", "s");
    RemoveHostFile('C', "FERRIX.EXE");
    Prepare(Selection{{'D', 0, 0}});
    int tries = 0;
    // Yes to the first report (1 < 2) and no to the second (2 < 2 is false), which makes two
    // attempts and two reports.
    sink.answer = [&](const StatusReport&) { return ++tries < 2; };

    TransferSelectedGroups();

    ASSERT_EQ(sink.reports.size(), 2u);
    // A failed start has its own text, different from that of a failed transfer, and reports the
    // error of the start itself.
    EXPECT_EQ(sink.reports[1].text, "An error occured while trying to execute the UNPACK utility for ");
    EXPECT_EQ(sink.reports[1].error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(installState.groups[0].failed, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(installState.transferChild, 0u);
}

TEST_F(TransferWalkTest, AUtilityThatEndsWithoutItsEndLineHasFailed) {
    // A utility that starts, writes a progress line and ends: the pipe
    // must end with it (the installer keeps no copy of its write end), and
    // the run counts as failed with a broken pipe; Yes retries it.
    WriteHostFile('A', "SC/s.c", "s");
    RemoveHostFile('C', "FERRIX.EXE");
    std::string fake = HostPath('C', "FERRIX.EXE");
    // The backslashes are escaped once for C++ and once for printf, so the script writes
    // -A:\SC\s.c with a carriage return and line feed. The -- keeps printf from reading the
    // leading hyphen as an option. The temporary stream closes the file at the end of the
    // statement, before it is run.
    std::ofstream(fake) << "#!/bin/sh\nprintf -- '-A:\\\\SC\\\\s.c\\r\\n'\nexit 0\n";
    // Without execute permission the script could not start, and the test would meet the start
    // error instead of the broken pipe.
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    Prepare(Selection{{'D', 0, 0}});
    int tries = 0;
    sink.answer = [&](const StatusReport&) { return ++tries < 2; };

    TransferSelectedGroups();

    ASSERT_EQ(sink.reports.size(), 2u);
    EXPECT_EQ(sink.reports[0].text, "An error occurred while transferring files for ");
    EXPECT_EQ(sink.reports[0].error, ERROR_BROKEN_PIPE);
    EXPECT_EQ(installState.groups[0].failed, ERROR_BROKEN_PIPE);
    // The retry really started the utility again; it did not just repeat the report.
    EXPECT_EQ(ExecLines().size(), 2u);
    EXPECT_EQ(installState.transferChild, 0u);
    // Both handles are back to 0 after a failed run too, so no pipe end is left over for the next
    // one.
    EXPECT_EQ(transferPipe.readEnd, 0u);
    EXPECT_EQ(transferPipe.writeEnd, 0u);
}

}  // namespace
