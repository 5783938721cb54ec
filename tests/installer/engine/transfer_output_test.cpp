// The reading of the transfer utility's output: byte streams written into a
// real pipe, read by ReadTransferOutput, with dialog 102 taking the status
// lines and the error reports.
#include <string>

#include "engine/transfer.h"
#include "installer_fixture.h"
#include "resources/tk32dlg.h"
#include "shell/install_state.h"
#include "status_sink.h"

using namespace installer_test;
using namespace engine_test;

namespace {

const std::string transferError = "An error occurred while transferring files for ";
const std::string locating = "Locating requested files, please wait...";
const char* const target = "D:\\ZOROZA20\\C\\SAMPLES\\EXAMPLE";

// One stream of bytes and what the dialog and the group's state must show after it. Carriage
// returns end the lines and line feeds are dropped wherever they stand, even inside a name. A line
// that begins with a blank ends the reading.
struct OutputCase {
    const char* name;
    std::string bytes;
    std::string line260;  // "" and line 270 still "Locating ...": no progress line seen
    // Differs from reportedError when the utility gives number 0 or no number: the report then
    // carries 0, but the group is marked 1, since 0 would read as success.
    int failed;
    int reportedError;    // -1: no report
};

std::string Transferring(const std::string& file) { return "Transferring " + file + " to"; }

// With the four characters of "-A:\" in front, 251 more fill a line to exactly 255. The "\tail.c"
// that follows is cut off, so the long name itself becomes the file name shown.
const std::string longName(251, 'x');
const std::string longUpper(251, 'X');

const OutputCase outputCases[] = {
    {"progress then end", "-A:\\C\\SAMPLES\\EXAMPLE\\example.c\r\n 1 file(s) transferred.\r\n",
     Transferring("EXAMPLE.C"), 0, -1},
    {"line feeds before carriage returns", "\n-A:\\X\\a.c\n\r\n\n 1 file(s)\n\r", Transferring("A.C"), 0, -1},
    {"no line feeds", "-A:\\X\\first.c\r-A:\\X\\second.h\r 2 file(s)\r", Transferring("SECOND.H"), 0, -1},
    {"line feed inside a line", "-A:\\X\\a\n.c\r \r", Transferring("A.C"), 0, -1},
    {"information line ignored", "C: volume ZEL TLKT 1\r \r", "", 0, -1},
    {"empty lines ignored", "\r\r\n\r \r", "", 0, -1},
    {"progress without backslash", "-readme.txt\r \r", Transferring("README.TXT"), 0, -1},
    {"only letters are upper-cased", "-A:\\X\\a-b_9.c~\r \r", Transferring("A-B_9.C~"), 0, -1},
    {"line longer than 255 characters is cut", "-A:\\" + longName + "\\tail.c\r \r", Transferring(longUpper), 0,
     -1},
    {"error line", "-A:\\X\\a.c\rSYS0002: The system cannot find the file specified.\r\n",
     Transferring("A.C"), 2, 2},
    {"error number with leading blanks", "SYS  12: x\r", "", 12, 12},
    {"error number cut after the seventh character", "SYS00021234\r", "", 2, 2},
    {"error number 0 still fails", "SYS0000: nothing\r", "", 1, 0},
    {"error line without digits still fails", "ERROR\r", "", 1, 0},
    {"one-character line is an error line", "X\r", "", 1, 0},
    {"output after the end line is not read", " done\rSYS0005: denied\r", "", 0, -1},
    {"output ends without an end line", "-A:\\X\\a.c\r", Transferring("A.C"), ERROR_BROKEN_PIPE,
     ERROR_BROKEN_PIPE},
    {"output ends inside the end line", " 1 file(s)", "", ERROR_BROKEN_PIPE, ERROR_BROKEN_PIPE},
    {"no output at all", "", "", ERROR_BROKEN_PIPE, ERROR_BROKEN_PIPE},
};

class TransferOutputTest : public InstallerTest {};

TEST_F(TransferOutputTest, ReadsTheProtocolByteByByte) {
    for (const OutputCase& c : outputCases) {
        SCOPED_TRACE(c.name);
        PrepareState(Selection{{0, 'D', 0}});
        // A new sink for each case, so that reports and status lines of the case before cannot be
        // counted here.
        StatusSink sink;
        sink.Open();
        HFILE readEnd = 0, writeEnd = 0;
        ASSERT_EQ(DosCreatePipe(&readEnd, &writeEnd, 0), NO_ERROR);
        ULONG written = 0;
        // An empty stream skips the write, and the reader meets a closed pipe at once.
        if (!c.bytes.empty()) {
            // The whole stream is written before anything reads it, on the same thread. It has to
            // fit into the pipe's buffer, or the write would block; the longest case has 265
            // bytes.
            ASSERT_EQ(DosWrite(writeEnd, c.bytes.data(), c.bytes.size(), &written), NO_ERROR);
        }
        // Must come before the reading: while a write end is open, the cases without an end line
        // would wait for more bytes instead of ending with ERROR_BROKEN_PIPE.
        DosClose(writeEnd);
        // ReadTransferOutput takes its handle from this shared structure, not as a parameter.
        transferPipe.readEnd = readEnd;
        installState.groups[1].failed = 0;  // the utility has been started

        ReadTransferOutput(target, 1);
        DosClose(readEnd);

        EXPECT_EQ(installState.groups[1].failed, c.failed);
        EXPECT_EQ(sink.Line(DID_STATUS_LINE1), c.line260);
        // Without a progress line the second status line must still hold the text for locating
        // files, and the target must not appear.
        if (c.line260.empty()) {
            EXPECT_EQ(sink.Line(DID_STATUS_LINE2), locating);
            EXPECT_EQ(sink.Line(DID_STATUS_LINE3), "");
        } else {
            EXPECT_EQ(sink.Line(DID_STATUS_LINE2), target);
            EXPECT_EQ(sink.Line(DID_STATUS_LINE3), "Please wait...");
        }
        if (c.reportedError < 0) {
            EXPECT_TRUE(sink.reports.empty());
        } else {
            // ASSERT, because the lines below index the first report.
            ASSERT_EQ(sink.reports.size(), 1u);
            EXPECT_EQ(sink.reports[0].text, transferError);
            EXPECT_EQ(sink.reports[0].group, 1);
            EXPECT_EQ(sink.reports[0].error, c.reportedError);
        }
    }
}

}  // namespace
