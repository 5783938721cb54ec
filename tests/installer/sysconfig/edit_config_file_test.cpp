// The configuration phase as a whole: each case a CONFIG.SYS before, the
// selection and drives, and the exact bytes after; then the runs that need
// the user's answer to an error report.
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "installer_fixture.h"
#include "report_sink.h"
#include "shell/install_state.h"
#include "sysconfig/book_files.h"
#include "sysconfig/config_file.h"
#include "sysconfig/edit_config_file.h"

using namespace installer_test;

namespace {

// Runs the configuration phase on files kept on the fixture's drives and compares CONFIG.SYS, its
// backup CONFIG.ORI and the shared installState afterwards. A table of cases covers runs without
// any error report; the single tests make a row or the backup fail and answer the report through a
// ReportSink. Each run needs the file in place, PrepareState for the selection and then
// sink.Attach before the code under test is called. The expected texts are composed from small
// line builders, so the cases show only what differs.
const std::string CRLF = "\r\n";

// "d:\ZOROZA20\sub;"
std::string Dir(char d, const std::string& sub) {
    // The closing semicolon belongs to the result, so two calls joined with + form one list value,
    // as the INCLUDE lines need.
    return std::string(1, d) + ":\\ZOROZA20\\" + sub + ";";
}
std::string Set(const std::string& name, const std::string& value) {
    return "SET " + name + "=" + value + CRLF;
}
// LIBPATH is a statement of its own in CONFIG.SYS, not an environment variable, so it takes no SET
// and cannot come from Set().
std::string Libpath(const std::string& value) {
    return "LIBPATH=" + value + CRLF;
}

// The lines the Development Tools rows append on drive d to a file that
// defines none of their variables, in row order, without the one named.
std::string ToolsLines(char d, const std::string& without = "") {
    // A variable is left out when the file under test already defines it: its directory is then
    // merged into that line instead of being appended here. ToolsLines('D', "PATH") thus gives
    // five lines, LIBPATH to LIB.
    std::string out;
    if (without != "LIBPATH") out += Libpath(Dir(d, "DLL"));
    if (without != "VQMC") out += Set("VQMC", Dir(d, "VQMC"));
    if (without != "HELP") out += Set("HELP", Dir(d, "ZELHELP"));
    // Two rows of the table feed this one line: the first appends the definition and the second
    // extends it, which is why the order of the two directories matters.
    if (without != "INCLUDE") out += Set("INCLUDE", Dir(d, "C\\ZELH") + Dir(d, "ASM\\ZELINC"));
    if (without != "LIB") out += Set("LIB", Dir(d, "ZELLIB"));
    if (without != "PATH") out += Set("PATH", Dir(d, "ZELBIN"));
    return out;
}

// The three reference settings name no drive, so one constant serves every selection. The case
// table below is built from these objects during static initialization, which follows the order of
// definition within a file; they must stay above it.
const std::string progref = Set("PROGREF20", BOOK_PROGRAMMING_REFERENCE);
const std::string gxref = Set("GXREF", BOOK_CROSS_REFERENCE);
const std::string helpndx = Set("HELPNDX", BOOK_HELP_INDEX);

// Not the same as an empty string: with this value the test removes CONFIG.SYS, and it also
// expects that no CONFIG.ORI comes into being.
const std::optional<std::string> missing;

// A realistic file, installed into with every group (D, E, F).
const std::string realisticBefore =
    "IFS=C:\\ZEL\\ZFS.IFS /CACHE:64\r\n"
    "libpath=.;c:\\zel\\dll;\r\n"
    "SET PATH=C:\\ZEL;C:\\ZEL\\SYSTEM\r\n"
    "SET HELP=C:\\ZEL\\HELP;\r\n"
    "SET BOOKSHELF=C:\\ZEL\\BOOK\r\n"
    "DEVICE=C:\\ZEL\\MOUSE.SYS\r\n";
// Lines already defined are changed where they stand: the keyword keeps its case, the value turns
// to upper case, and a value without a closing semicolon gets one before the new directory. What
// is absent goes to the end in row order: TMP for the samples, the reference settings for the
// information, then the tools' remaining variables. LIBPATH and HELP name F although D was
// selected as well, because the directories shared by the groups are taken from the tools' drive.
const std::string realisticAfter =
    "IFS=C:\\ZEL\\ZFS.IFS /CACHE:64\r\n"
    "libpath=.;C:\\ZEL\\DLL;F:\\ZOROZA20\\DLL;\r\n"
    "SET PATH=C:\\ZEL;C:\\ZEL\\SYSTEM;F:\\ZOROZA20\\ZELBIN;\r\n"
    "SET HELP=C:\\ZEL\\HELP;F:\\ZOROZA20\\ZELHELP;\r\n"
    "SET BOOKSHELF=C:\\ZEL\\BOOK;E:\\ZOROZA20\\BOOK;\r\n"
    "DEVICE=C:\\ZEL\\MOUSE.SYS\r\n"
    "SET TMP=D:\\\r\n" +
    progref + gxref + helpndx + Set("VQMC", Dir('F', "VQMC")) +
    Set("INCLUDE", Dir('F', "C\\ZELH") + Dir('F', "ASM\\ZELINC")) + Set("LIB", Dir('F', "ZELLIB"));

// One run of the table. The selection lists the drives of the samples, the information and the
// tools in that order, and 0 means the group is not installed.
struct EditCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no CONFIG.SYS
    Selection selection;
    std::string after;
    // Zero, the default, means the files arrived. A nonzero result keeps the group out of the
    // phase: with {3, 0, 0} and drives D and E only E's lines are written, without even the
    // samples' TMP, and the 3 must still be there afterwards.
    USHORT failedBefore[3] = {0, 0, 0};  // a group's transfer result
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

// The expected texts fix the matching rules. A directory counts as present only together with its
// semicolon and in any letter case: "lib=x;d:\zoroza20\zellib;y" is left alone, while a PATH
// ending in "ZELBIN" without one gets the entry a second time. Of two definitions the last is
// extended. An empty SET HELP= is filled in, but an empty LIBPATH= is passed over and a new line
// appended. Appended lines end in CR LF even in a file with lone LF or CR, and go before a 0x1A
// end mark.
const EditCase editCases[] = {
    {"NoPathAtAll", "DEVICE=C:\\ZEL\\X.SYS\r\n", {{0, 0, 'D'}}, "DEVICE=C:\\ZEL\\X.SYS\r\n" + ToolsLines('D')},
    {"LastLineWithoutLineEnd", "REM LAST", {{0, 0, 'D'}}, "REM LAST\r\n" + ToolsLines('D')},
    {"EmptyFile", "", {{0, 0, 'D'}}, ToolsLines('D')},
    {"MissingFile", missing, {{'D', 0, 0}},
     "LIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n"},
    {"PathDefinedTwiceOnlyTheLastChanges", "SET PATH=C:\\A;\r\nSET PATH=C:\\B\r\nREM END\r\n", {{0, 0, 'D'}},
     "SET PATH=C:\\A;\r\nSET PATH=C:\\B;D:\\ZOROZA20\\ZELBIN;\r\nREM END\r\n" + ToolsLines('D', "PATH")},
    {"LookalikesAreNotDefinitions", "REM SET PATH=X\r\nSET DPATH=X\r\nSET X=PATH=Y\r\nSET PATH =X\r\nSET PATH =PATH=X\r\n",
     {{0, 0, 'D'}},
     "REM SET PATH=X\r\nSET DPATH=X\r\nSET X=PATH=Y\r\nSET PATH =X\r\nSET PATH =PATH=X\r\n" + ToolsLines('D')},
    {"ContributionsPresentInOtherCaseChangeNothing",
     "libpath=d:\\zoroza20\\dll;\r\nset vqmc=d:\\zoroza20\\vqmc;\r\nset help=d:\\zoroza20\\zelhelp;\r\n"
     "set include=d:\\zoroza20\\c\\zelh;d:\\zoroza20\\asm\\zelinc;\r\nset lib=x;d:\\zoroza20\\zellib;y\r\n"
     "set path=d:\\zoroza20\\zelbin;\r\n",
     {{0, 0, 'D'}},
     "libpath=d:\\zoroza20\\dll;\r\nset vqmc=d:\\zoroza20\\vqmc;\r\nset help=d:\\zoroza20\\zelhelp;\r\n"
     "set include=d:\\zoroza20\\c\\zelh;d:\\zoroza20\\asm\\zelinc;\r\nset lib=x;d:\\zoroza20\\zellib;y\r\n"
     "set path=d:\\zoroza20\\zelbin;\r\n"},
    {"ValueEndingWithoutSemicolonGetsTheEntryAgain", "SET PATH=C:\\X;D:\\ZOROZA20\\ZELBIN\r\n", {{0, 0, 'D'}},
     "SET PATH=C:\\X;D:\\ZOROZA20\\ZELBIN;D:\\ZOROZA20\\ZELBIN;\r\n" + ToolsLines('D', "PATH")},
    {"MergeRewritesTheValueUpperCaseAndKeepsTheRest", "  set path=c:\\tools;c:\\bin  \r\nrem tail\r\n",
     {{0, 0, 'D'}}, "  set path=C:\\TOOLS;C:\\BIN;D:\\ZOROZA20\\ZELBIN;\r\nrem tail\r\n" + ToolsLines('D', "PATH")},
    {"BlanksAfterEqualsStayInnerBlanksCollapse", "SET PATH=  c:\\a   c:\\b\r\n", {{0, 0, 'D'}},
     "SET PATH=  C:\\A C:\\B;D:\\ZOROZA20\\ZELBIN;\r\n" + ToolsLines('D', "PATH")},
    {"TmpPresentIsNeverChanged", "SET TMP=C:\\TEMP\r\n", {{'D', 0, 0}},
     "SET TMP=C:\\TEMP\r\nLIBPATH=D:\\ZOROZA20\\DLL;\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n"},
    {"ReferenceSettingsPresentAreOverwritten", "SET PROGREF20=OLD.BOK\r\nset gxref=old1+old2\r\nREM\r\n",
     {{0, 'D', 0}},
     progref + "set gxref=" BOOK_CROSS_REFERENCE "\r\nREM\r\n" + Libpath(Dir('D', "DLL")) +
         Set("PATH", Dir('D', "ZELBIN")) + Set("HELP", Dir('D', "ZELHELP")) + Set("BOOKSHELF", Dir('D', "BOOK")) +
         helpndx},
    // Online Information alone: its tools, libraries and help sit in ZELBIN,
    // DLL and ZELHELP.
    {"InformationAlone", "", {{0, 'E', 0}},
     Libpath(Dir('E', "DLL")) + Set("PATH", Dir('E', "ZELBIN")) + Set("HELP", Dir('E', "ZELHELP")) +
         Set("BOOKSHELF", Dir('E', "BOOK")) + progref + gxref + helpndx},
    {"InformationAndToolsOnDifferentDrives", "", {{0, 'D', 'E'}},
     Libpath(Dir('E', "DLL")) + Set("PATH", Dir('E', "ZELBIN")) + Set("HELP", Dir('E', "ZELHELP")) +
         Set("BOOKSHELF", Dir('D', "BOOK")) + progref + gxref + helpndx + Set("VQMC", Dir('E', "VQMC")) +
         Set("INCLUDE", Dir('E', "C\\ZELH") + Dir('E', "ASM\\ZELINC")) + Set("LIB", Dir('E', "ZELLIB"))},
    {"EmptySetHelpCountsAsPresent", "SET HELP=\r\nREM NEXT\r\n", {{'D', 0, 0}},
     "SET HELP=D:\\ZOROZA20\\ZELHELP;\r\nREM NEXT\r\nLIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\n"},
    {"EmptyLibpathCountsAsAbsent", "LIBPATH=\r\n", {{'D', 0, 0}},
     "LIBPATH=\r\nLIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n"},
    {"LibpathAtTheFirstByte", "LIBPATH=.;C:\\ZEL\\DLL;\r\nSET X=1\r\n", {{'D', 0, 0}},
     "LIBPATH=.;C:\\ZEL\\DLL;D:\\ZOROZA20\\DLL;\r\nSET X=1\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n"},
    {"BothIncludeRowsExtendOneDefinition", "SET INCLUDE=C:\\INC\r\n", {{0, 0, 'D'}},
     "SET INCLUDE=C:\\INC;D:\\ZOROZA20\\C\\ZELH;D:\\ZOROZA20\\ASM\\ZELINC;\r\n" + ToolsLines('D', "INCLUDE")},
    {"SamplesAndToolsOnDifferentDrives", "", {{'D', 0, 'E'}},
     "LIBPATH=E:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=E:\\ZOROZA20\\ZELHELP;\r\n" +
         Set("VQMC", Dir('E', "VQMC")) + Set("INCLUDE", Dir('E', "C\\ZELH") + Dir('E', "ASM\\ZELINC")) +
         Set("LIB", Dir('E', "ZELLIB")) + Set("PATH", Dir('E', "ZELBIN"))},
    {"DefinitionOnTheLastLineBeforeTheEndOfFileMark", "LIBPATH=C:\\L\x1A", {{'D', 0, 0}},
     "LIBPATH=C:\\L;D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n\x1A"},
    {"AppendedLinesGoBeforeTheEndOfFileMark", "REM X\r\n\x1A", {{'D', 0, 0}},
     "REM X\r\nLIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n\x1A"},
    {"FileOfOnlyTheEndOfFileMark", "\x1A", {{'D', 0, 0}},
     "LIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n\x1A"},
    {"LoneLfLineEnds", "SET PATH=C:\\X\nREM Y\n", {{0, 0, 'D'}},
     "SET PATH=C:\\X;D:\\ZOROZA20\\ZELBIN;\nREM Y\n" + ToolsLines('D', "PATH")},
    {"LoneLfBeforeAndAfterTheDefinition", "REM A\nLIBPATH=C:\\L\nREM B\n", {{'D', 0, 0}},
     "REM A\nLIBPATH=C:\\L;D:\\ZOROZA20\\DLL;\nREM B\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n"},
    {"LoneCrLineEnds", "REM A\rSET PATH=C:\\X\rREM Y\r", {{0, 0, 'D'}},
     "REM A\rSET PATH=C:\\X;D:\\ZOROZA20\\ZELBIN;\rREM Y\r" + ToolsLines('D', "PATH")},
    {"ZeroByteInAValueIsKept", "SET PATH=c:\\a" + std::string(1, '\0') + "b\r\nREM\r\n", {{0, 0, 'D'}},
     "SET PATH=C:\\A" + std::string(1, '\0') + "B;D:\\ZOROZA20\\ZELBIN;\r\nREM\r\n" + ToolsLines('D', "PATH")},
    {"AGroupWhoseTransferFailedGetsNothing", "", {{'D', 0, 'E'}}, ToolsLines('E'), {3, 0, 0}},
    {"EveryGroupOnItsOwnDrive", realisticBefore, {{'D', 'E', 'F'}}, realisticAfter},
};

// The parameter interface is added to InstallerTest rather than inherited through TestWithParam,
// which would bring in testing::Test a second time.
class EditConfigFileTest : public InstallerTest, public testing::WithParamInterface<EditCase> {
protected:
    ReportSink sink;
};

TEST_P(EditConfigFileTest, WritesExactlyTheExpectedBytes) {
    const EditCase& c = GetParam();
    PrepareState(c.selection);
    // The transfer runs before this phase in an installation, so its results are planted here,
    // once the state for the selection exists.
    for (int g = 0; g < 3; ++g) installState.groups[g].failed = c.failedBefore[g];
    if (c.before) {
        WriteHostFile('C', "CONFIG.SYS", *c.before);
    } else {
        // Removed explicitly, so that the case holds even if the fixture has put a CONFIG.SYS on
        // the drive.
        RemoveHostFile('C', "CONFIG.SYS");
    }
    sink.Attach();

    EditConfigFile();

    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), c.after);
    // The backup must equal the text before the first row was applied, not some state between two
    // rows. For the missing file both sides are empty optionals, so no backup may appear.
    EXPECT_EQ(ReadHostFile('C', "CONFIG.ORI"), c.before);
    EXPECT_TRUE(sink.reports.empty());
    // A run without errors must neither clear an earlier failure nor add one.
    for (int g = 0; g < 3; ++g) EXPECT_EQ(installState.groups[g].failed, c.failedBefore[g]) << "group " << g;
    EXPECT_EQ(installState.installCancelled, 0u);
    EXPECT_STREQ(installState.installDir, "\\ZOROZA20\\");
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EditConfigFileTest, testing::ValuesIn(editCases),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

class EditConfigFileRunTest : public InstallerTest {
protected:
    ReportSink sink;
};

TEST_F(EditConfigFileRunTest, RunningTheSameInstallationTwiceChangesNothingMore) {
    WriteHostFile('C', "CONFIG.SYS", realisticBefore);
    PrepareState(Selection{{'D', 'E', 'F'}});
    sink.Attach();
    EditConfigFile();
    // Stops here on a mismatch, since the second run proves nothing unless it starts from the
    // right text.
    ASSERT_EQ(ReadHostFile('C', "CONFIG.SYS"), realisticAfter);
    EXPECT_EQ(ReadHostFile('C', "CONFIG.ORI"), realisticBefore);

    // The second installation starts from a fresh selection, as the install
    // command leaves it.
    PrepareState(Selection{{'D', 'E', 'F'}});
    sink.Attach();
    EditConfigFile();
    // Nothing is added because each directory is now found with its semicolon, TMP is present, and
    // the reference settings are overwritten with the values they already have.
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), realisticAfter);
    // The backup is made anew in each run, so the second one replaces the text from before the
    // first installation.
    EXPECT_EQ(ReadHostFile('C', "CONFIG.ORI"), realisticAfter);
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(EditConfigFileRunTest, ReadOnlyFileIsReportedThenTheNextGroupFollows) {
    WriteHostFile('C', "CONFIG.SYS", "REM RO\r\n");
    SetReadOnly('C', "CONFIG.SYS", true);
    PrepareState(Selection{{'D', 0, 'E'}});
    // No for the samples; for the tools the user makes the file writable
    // and retries.
    sink.answer = [](const Report& r) {
        // False is the answer No. It gives up the rest of the samples' rows, so this group is
        // reported once and not once for each row.
        if (r.group == 0) return false;
        // The file has to be writable before true is returned, because the failed row is then
        // tried again.
        SetReadOnly('C', "CONFIG.SYS", false);
        return true;
    };
    sink.Attach();

    EditConfigFile();

    ASSERT_EQ(sink.reports.size(), 2u);
    for (const Report& r : sink.reports) {
        EXPECT_EQ(r.text, "An error occurred while updating the CONFIG.SYS for ");
        // A failed row is reported without a system error number; the reason is found only in the
        // group's result. A failed backup, tested further down, does carry the number.
        EXPECT_EQ(r.error, 0);
    }
    EXPECT_EQ(sink.reports[0].group, 0);
    EXPECT_EQ(sink.reports[1].group, 2);
    EXPECT_EQ(installState.groups[0].failed, ERROR_ACCESS_DENIED);
    EXPECT_EQ(installState.groups[2].failed, 0);
    // One group given up is enough to set this, and the later success of the tools does not take
    // it back.
    EXPECT_EQ(installState.installCancelled, 1u);
    // No TMP line for D: after the No none of the samples' rows was written, although the file
    // became writable later.
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), "REM RO\r\n" + ToolsLines('E'));
}

// 65536 bytes: no text, so the row appends, which would pass the limit;
// 65535 bytes: read, but the append would pass it as well.
TEST_F(EditConfigFileRunTest, FileAtTheSizeLimitFailsWith194AndIsNotWritten) {
    for (size_t size : {size_t(65536), size_t(65535)}) {
        SCOPED_TRACE(size);
        // Two bytes are kept for the line end, so the file has exactly the size under test.
        std::string before(size - 2, 'R');
        before += "\r\n";
        WriteHostFile('C', "CONFIG.SYS", before);
        PrepareState(Selection{{'D', 0, 0}});
        // The sink lives through both sizes, so the report of the first would otherwise be counted
        // in the second.
        sink.reports.clear();
        sink.answer = [](const Report&) { return false; };
        sink.Attach();

        EditConfigFile();

        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].group, 0);
        EXPECT_EQ(installState.groups[0].failed, ERROR_ITERATED_DATA_EXCEEDS_64k);
        EXPECT_EQ(installState.installCancelled, 1u);
        // The limit is checked without leaving a shortened or half-written file behind.
        EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), before);
    }
}

TEST_F(EditConfigFileRunTest, RetryRepeatsTheRowUntilItSucceeds) {
    WriteHostFile('C', "CONFIG.SYS", "REM\r\n");
    SetReadOnly('C', "CONFIG.SYS", true);
    PrepareState(Selection{{'D', 0, 0}});
    int asked = 0;
    sink.answer = [&](const Report&) {
        // The first two answers lead to a retry that fails again, and only the third makes the
        // file writable. The first row is therefore tried four times, and the rows after it
        // succeed at once.
        if (++asked == 3) SetReadOnly('C', "CONFIG.SYS", false);
        return true;
    };
    sink.Attach();

    EditConfigFile();

    EXPECT_EQ(asked, 3);
    EXPECT_EQ(installState.groups[0].failed, 0);
    // Failures that end in a successful retry leave no trace, in contrast to a single No.
    EXPECT_EQ(installState.installCancelled, 0u);
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"),
              "REM\r\nLIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n");
}

// A table value that the working storage cannot hold: the row is refused
// (reported, the installation stops after this diskette, the group's result
// untouched) and the next row follows. One character less fits the value
// storage but not an appended line: the row fails like any other.
TEST_F(EditConfigFileRunTest, RowValueTooLongIsRefusedAndTheNextRowFollows) {
    std::string refused(CONFIG_VALUE_SIZE - 13, 'V');  // + "\ZOROZA20\" + 3 = 1024
    // 1024 - 14 = 1010 characters, which come to 1023 with the same additions, one below the size
    // of the value storage.
    std::string failing(CONFIG_VALUE_SIZE - 14, 'V');
    for (const std::string* value : {&refused, &failing}) {
        SCOPED_TRACE(value->size());
        EnvironmentRow rows[ENVIRONMENT_ROW_COUNT];
        // The change is made in a copy, so the program's own table stays intact for the other
        // tests. The row keeps only a pointer to the text, so the string must outlive the call.
        memcpy(rows, environmentRows, sizeof rows);
        rows[0].value = value->c_str();
        WriteHostFile('C', "CONFIG.SYS", "REM\r\n");
        PrepareState(Selection{{'D', 0, 0}});
        sink.reports.clear();
        sink.answer = [](const Report&) { return false; };
        sink.Attach();

        // Called directly because EditConfigFile takes no table and would use the built-in rows.
        ApplyEnvironmentRows(rows, environmentRowCounts);

        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].group, 0);
        EXPECT_EQ(installState.installCancelled, 1u);
        // The two outcomes differ in reach: a refused row drops only itself, so TMP and HELP still
        // follow, while a failed row answered with No ends the group before them.
        if (value == &refused) {
            EXPECT_EQ(installState.groups[0].failed, 0);
            EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), "REM\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n");
        } else {
            EXPECT_EQ(installState.groups[0].failed, ERROR_BUFFER_OVERFLOW);
            EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), "REM\r\n");
        }
    }
}

TEST_F(EditConfigFileRunTest, RefusedRowIsRefusedWhateverTheAnswer) {
    std::string refused(CONFIG_VALUE_SIZE - 13, 'V');
    EnvironmentRow rows[ENVIRONMENT_ROW_COUNT];
    memcpy(rows, environmentRows, sizeof rows);
    // The third row is HELP, so two good rows come before the refused one and must stay in the
    // file.
    rows[2].value = refused.c_str();
    WriteHostFile('C', "CONFIG.SYS", "");
    PrepareState(Selection{{'D', 0, 0}});
    // Always asks for a retry. A row that can never fit would repeat forever if the answer were
    // heeded, so exactly one report is expected.
    sink.answer = [](const Report&) { return true; };
    sink.Attach();

    ApplyEnvironmentRows(rows, environmentRowCounts);

    EXPECT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(installState.installCancelled, 1u);
    EXPECT_EQ(installState.groups[0].failed, 0);
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), "LIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\n");
}

// No edit without a backup: when the state before cannot be kept, the
// failure is reported (with the system's reason) and CONFIG.SYS is left as
// it is; a CONFIG.SYS that is not a plain file is refused before any copy
// (a pipe would never be read to its end).
TEST_F(EditConfigFileRunTest, ABackupThatCannotBeMadeLeavesTheFileUntouched) {
    struct BackupCase {
        const char* name;
        std::function<void()> arrange;
        // False where CONFIG.SYS is no longer a plain file; reading it back is then skipped, as
        // opening a pipe without a writer would block.
        bool configIsFile;
    };
    const std::string before = "SET PATH=C:\\ZEL\r\n";
    const BackupCase cases[] = {
        {"ReadOnlyBackup",
         [&] {
             WriteHostFile('C', "CONFIG.ORI", "OLD");
             SetReadOnly('C', "CONFIG.ORI", true);
         },
         true},
        {"BackupIsAFolder", [] { MakeHostDir('C', "CONFIG.ORI"); }, true},
        {"ConfigIsAFolder",
         [] {
             RemoveHostFile('C', "CONFIG.SYS");
             MakeHostDir('C', "CONFIG.SYS");
         },
         false},
        {"ConfigIsAPipe",
         [] {
             RemoveHostFile('C', "CONFIG.SYS");
             // An ASSERT leaves only the function it stands in, here the lambda; the test body
             // would go on after a failure.
             ASSERT_EQ(mkfifo(HostPath('C', "CONFIG.SYS").c_str(), 0644), 0);
         },
         false},
    };
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new set of drives within the one test, since a read-only file or a
        // folder left under either name would disturb the next. The plain file is written first
        // because arrange() replaces or supplements it.
        TearDown();
        SetUp();
        WriteHostFile('C', "CONFIG.SYS", before);
        c.arrange();
        PrepareState(Selection{{0, 'D', 'E'}});
        sink.reports.clear();
        sink.answer = [](const Report&) { return false; };
        sink.Attach();

        EditConfigFile();

        // Two groups are selected but only one question is asked, under the first selected group,
        // because the backup is made once for all of them.
        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].text, "An error occurred while updating the CONFIG.SYS for ");
        EXPECT_EQ(sink.reports[0].group, 1);
        EXPECT_EQ(sink.reports[0].error, ERROR_ACCESS_DENIED);
        EXPECT_EQ(installState.groups[1].failed, ERROR_ACCESS_DENIED);
        // The tools were never asked about, yet they fail with the same code: without a backup no
        // group may edit the file.
        EXPECT_EQ(installState.groups[2].failed, ERROR_ACCESS_DENIED);
        EXPECT_EQ(installState.installCancelled, 1u);
        if (c.configIsFile) {
            EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), before);
        }
    }
}

TEST_F(EditConfigFileRunTest, ABackupRetriedAfterTheCauseIsGoneGoesOn) {
    WriteHostFile('C', "CONFIG.SYS", "REM\r\n");
    WriteHostFile('C', "CONFIG.ORI", "OLD");
    SetReadOnly('C', "CONFIG.ORI", true);
    PrepareState(Selection{{'D', 0, 0}});
    sink.answer = [](const Report&) {
        SetReadOnly('C', "CONFIG.ORI", false);
        return true;
    };
    sink.Attach();

    EditConfigFile();

    EXPECT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(installState.groups[0].failed, 0);
    EXPECT_EQ(installState.installCancelled, 0u);
    // The old backup is replaced by the retry, and only then do the rows run.
    EXPECT_EQ(ReadHostFile('C', "CONFIG.ORI"), "REM\r\n");
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"),
              "REM\r\nLIBPATH=D:\\ZOROZA20\\DLL;\r\nSET TMP=D:\\\r\nSET HELP=D:\\ZOROZA20\\ZELHELP;\r\n");
}

}  // namespace
