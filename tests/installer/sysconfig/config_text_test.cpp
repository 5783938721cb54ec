// The pieces of the configuration file editor: line normalization, the
// search, and the limits of appending and rewriting.
#include <string.h>

#include <string>

#include "installer_fixture.h"
#include "shell/install_state.h"
#include "sysconfig/config_file.h"

using namespace installer_test;

namespace {

// One input for NormalizeDefinitionLine. The marker must occur in the text, and its first
// occurrence gives the position handed over.
struct NormalizeCase {
    const char* name;
    std::string text;
    const char* marker;  // the case looks at the line holding this text
    const char* expected;
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of its
// raw bytes.
void PrintTo(const NormalizeCase& c, std::ostream* os) {
    *os << c.name;
}


class NormalizeDefinitionLineTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeDefinitionLineTest, NormalizesTheLineAroundThePosition) {
    const NormalizeCase& c = GetParam();
    size_t at = c.text.find(c.marker);
    ASSERT_NE(at, std::string::npos);
    char line[CONFIG_LINE_SIZE];
    // Starts as TRUE so that the check below passes only if the function itself clears the flag.
    BOOL truncated = TRUE;
    USHORT length = NormalizeDefinitionLine(c.text.data(), c.text.size(), at, line, &truncated);
    EXPECT_EQ(std::string(line), c.expected);
    EXPECT_EQ(length, strlen(c.expected));
    EXPECT_FALSE(truncated);
}

// The cases vary the blanks, the line end (CR LF, lone LF, lone CR or none) and the 0x1A
// end-of-file mark. A line without a name before an equals sign gives an empty result, not an
// error.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeDefinitionLineTest,
    testing::Values(
        NormalizeCase{"BlanksCollapsedAndAroundEqualsRemoved", "   SET  PATH = C:\\TOOLS;C:\\BIN  \r\n", "PATH",
                      "SET PATH=C:\\TOOLS;C:\\BIN"},
        NormalizeCase{"TabsCountAsBlanks", "\tSET\t\tA\t=\tB \t C\t\r\n", "A", "SET A=B C"},
        NormalizeCase{"OnlyTheFirstEqualsLosesItsBlanks", "SET A = B = C\r\n", "A", "SET A=B = C"},
        NormalizeCase{"EndOfFileMarkAndTheBlankBeforeItDropped", "SET A=B \x1A", "A", "SET A=B"},
        NormalizeCase{"EndOfFileMarkEndsTheLine", "SET A=B\x1AJUNK", "A", "SET A=B"},
        NormalizeCase{"LineBetweenCrLfLines", "REM 1\r\nSET A=B\r\nREM 2", "A=", "SET A=B"},
        NormalizeCase{"LineBetweenLoneLfLines", "REM 1\nSET A=B\nREM 2", "A=", "SET A=B"},
        NormalizeCase{"LineBetweenLoneCrLines", "REM 1\rSET A=B\rREM 2", "A=", "SET A=B"},
        NormalizeCase{"LastLineWithoutLineEnd", "REM 1\r\nLIBPATH=.;X", "LIBPATH", "LIBPATH=.;X"},
        NormalizeCase{"NoEqualsIsNoDefinition", "REM PATH\r\n", "PATH", ""},
        NormalizeCase{"EqualsFirstIsNoDefinition", "  = PATH\r\n", "PATH", ""}),
    [](const testing::TestParamInfo<NormalizeCase>& info) { return info.param.name; });

TEST(NormalizeDefinitionLine, ALineLongerThanTheStorageIsCutAndFlagged) {
    std::string text = "SET PATH=" + std::string(2000, 'X') + "\r\nREM\r\n";
    char line[CONFIG_LINE_SIZE];
    BOOL truncated = FALSE;
    // Position 4 is the P of PATH. The line has 2009 characters, so the result fills the storage
    // up to its terminating zero.
    USHORT length = NormalizeDefinitionLine(text.data(), text.size(), 4, line, &truncated);
    EXPECT_EQ(length, CONFIG_LINE_SIZE - 1);
    EXPECT_EQ(strlen(line), size_t(CONFIG_LINE_SIZE - 1));
    EXPECT_TRUE(truncated);
}

class ConfigFileTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        // Selects the third group on drive D, replacing the empty selection of the base fixture.
        PrepareState(Selection{{0, 0, 'D'}});
    }
    void WriteConfig(const std::string& bytes) { WriteHostFile('C', "CONFIG.SYS", bytes); }
    // The placeholder keeps a missing file apart from an empty one when a comparison fails.
    std::string Config() { return ReadHostFile('C', "CONFIG.SYS").value_or("<missing>"); }
};

TEST_F(ConfigFileTest, ReadConfigTextUpperCasesLettersOnly) {
    WriteConfig("set path=c:\\\xe4;\r\n");
    static char text[CONFIG_TEXT_SIZE];
    ULONG size = ReadConfigText(text);
    // All 16 bytes are counted, CR LF included. The byte 0xE4 must come through unchanged, as only
    // the letters a to z are raised.
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::string(text, size), "SET PATH=C:\\\xe4;\r\n");
    EXPECT_EQ(text[size], 0);
}

TEST_F(ConfigFileTest, ReadConfigTextGivesNoTextForEmptyMissingAndTooLargeFiles) {
    static char text[CONFIG_TEXT_SIZE];
    WriteConfig("");
    EXPECT_EQ(ReadConfigText(text), 0u);
    // 65536 bytes is one too many and 65535 is the largest size read. A refused file gives 0 just
    // as an empty one does, so the size alone does not tell them apart.
    WriteConfig(std::string(65536, 'A'));
    EXPECT_EQ(ReadConfigText(text), 0u);
    WriteConfig(std::string(65535, 'a'));
    EXPECT_EQ(ReadConfigText(text), 65535u);
    EXPECT_EQ(text[65534], 'A');
}

TEST_F(ConfigFileTest, ReadConfigTextCreatesAMissingFileEmpty) {
    // The machine starts with a CONFIG.SYS, so it has to be removed first.
    RemoveHostFile('C', "CONFIG.SYS");
    static char text[CONFIG_TEXT_SIZE];
    EXPECT_EQ(ReadConfigText(text), 0u);
    EXPECT_EQ(ReadHostFile('C', "CONFIG.SYS"), std::string());
}

TEST_F(ConfigFileTest, FindDefinitionGivesTheLastDefinitionsNormalizedValue) {
    // The second line wins as the last definition of PATH. The REM line is no definition, and the
    // last line defines X with PATH only inside its value.
    WriteConfig("SET PATH=A\r\nset path=  b  c \r\nREM SET PATH=X\r\nSET X=PATH=Y\r\n");
    char value[CONFIG_VALUE_SIZE];
    EXPECT_EQ(FindDefinition("path", value, FORM_SET), DEFINITION_FOUND);
    EXPECT_STREQ(value, "B C");
    // The form is part of the match: a SET line does not answer a LIBPATH search, and the value
    // left from the call before is emptied.
    EXPECT_EQ(FindDefinition("PATH", value, FORM_LIBPATH), 0);
    EXPECT_STREQ(value, "");
}

TEST_F(ConfigFileTest, FindDefinitionReportsALineTooLongForTheStorage) {
    // The line comes to 1109 characters, above the 1023 that the storage holds.
    WriteConfig("SET PATH=" + std::string(1100, 'X') + "\r\n");
    char value[CONFIG_VALUE_SIZE];
    EXPECT_EQ(FindDefinition("PATH", value, FORM_SET), DEFINITION_TOO_LONG);
    EXPECT_STREQ(value, "");
}

// A merge must never cut a value it could not read whole.
TEST_F(ConfigFileTest, MergeIntoAValueTooLongForTheStorageFailsAndKeepsTheFile) {
    std::string before = "SET PATH=" + std::string(1100, 'x') + "\r\nREM\r\n";
    WriteConfig(before);
    EXPECT_EQ(UpdateVariable("PATH", "D:\\ZOROZA20\\ZELBIN;", FORM_SET, MODE_MERGE), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(Config(), before);
    // A replacement needs no old value and goes ahead.
    EXPECT_EQ(UpdateVariable("PATH", "NEW", FORM_SET, MODE_REPLACE), 0);
    EXPECT_EQ(Config(), "SET PATH=NEW\r\nREM\r\n");
}

TEST_F(ConfigFileTest, MergedValueTooLongForTheStorageFailsAndKeepsTheFile) {
    // The old line has 1014 characters and can be read whole; the 19 of the contribution bring it
    // to at least 1033, so it is the merged line that fails.
    std::string before = "SET PATH=" + std::string(1005, 'X') + "\r\n";
    WriteConfig(before);
    EXPECT_EQ(UpdateVariable("PATH", "D:\\ZOROZA20\\ZELBIN;", FORM_SET, MODE_MERGE), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(Config(), before);
}

// The whole definition line, not just its value, must fit the storage the
// search reads it into: a line one character too long would be refused as
// too long by the next run of the same installation.
TEST_F(ConfigFileTest, MergedLineMustFitTheLineStorageWithItsPrefix) {
    struct LineCase {
        const char* name;
        USHORT form;
        std::string prefix;
    };
    const std::string contribution = "D:\\ZOROZA20\\DLL;";
    for (const LineCase& c : {LineCase{"LIBPATH", FORM_LIBPATH, "LIBPATH="}, LineCase{"PATH", FORM_SET, "SET PATH="}}) {
        for (size_t extra : {size_t(0), size_t(1)}) {
            SCOPED_TRACE(c.prefix + " +" + std::to_string(extra));
            // Old value, ";" of its own, contribution: the line is 1023 + extra.
            size_t old = CONFIG_LINE_SIZE - 1 + extra - c.prefix.size() - contribution.size();
            // For LIBPATH the prefix takes 8 characters and the contribution 16, so with extra 0
            // the old value is 999 long: 998 X and the semicolon.
            std::string before = c.prefix + std::string(old - 1, 'X') + ";\r\nREM\r\n";
            WriteConfig(before);
            USHORT rc = UpdateVariable(c.name, contribution.c_str(), c.form, MODE_MERGE);
            char value[CONFIG_VALUE_SIZE];
            if (extra == 0) {
                EXPECT_EQ(rc, 0);
                EXPECT_EQ(FindDefinition(c.name, value, c.form), DEFINITION_FOUND);
                // The line is already full at 1023 characters, so this succeeds only if a
                // contribution that is present is not added a second time.
                EXPECT_EQ(UpdateVariable(c.name, contribution.c_str(), c.form, MODE_MERGE), 0);
            } else {
                EXPECT_EQ(rc, ERROR_BUFFER_OVERFLOW);
                EXPECT_EQ(Config(), before);
                EXPECT_EQ(UpdateVariable(c.name, (std::string(old + contribution.size(), 'N')).c_str(), c.form,
                                         MODE_REPLACE),
                          ERROR_BUFFER_OVERFLOW);
                EXPECT_EQ(Config(), before);
            }
        }
    }
}

TEST_F(ConfigFileTest, AppendedLineIsLimitedTo259Characters) {
    WriteConfig("REM\r\n");
    // "SET " + "X" + "=" + value + CR LF
    std::string fits(259 - 8, 'V');
    // The line end counts towards the limit: 251 characters of value and 8 around them make 259.
    // One more is refused, and the file keeps just the first append.
    EXPECT_EQ(AppendDefinition("X", fits.c_str(), FORM_SET), 0);
    EXPECT_EQ(Config(), "REM\r\nSET X=" + fits + "\r\n");
    std::string tooLong(260 - 8, 'V');
    EXPECT_EQ(AppendDefinition("Y", tooLong.c_str(), FORM_SET), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(Config(), "REM\r\nSET X=" + fits + "\r\n");
}

TEST_F(ConfigFileTest, AppendMayGrowTheFileTo65536BytesButNotBeyond) {
    const std::string line = "SET A=B\r\n";  // what the append writes
    // The new line takes 9 bytes, so a file of 65527 grows to exactly 65536. The second half
    // starts from 65528, would reach 65537 and must stay untouched.
    std::string filler(65536 - line.size() - 2, 'R');
    WriteConfig(filler + "\r\n");
    EXPECT_EQ(AppendDefinition("A", "B", FORM_SET), 0);
    EXPECT_EQ(Config().size(), 65536u);

    std::string oneMore(65536 - line.size() - 1, 'R');
    WriteConfig(oneMore + "\r\n");
    EXPECT_EQ(AppendDefinition("A", "B", FORM_SET), ERROR_ITERATED_DATA_EXCEEDS_64k);
    EXPECT_EQ(Config(), oneMore + "\r\n");
}

TEST_F(ConfigFileTest, AppendToALoneCrFileNeedsNoLineEndFirst) {
    // A lone CR already ends the last line, so nothing is put between it and the new definition.
    WriteConfig("REM\r");
    EXPECT_EQ(AppendDefinition("LIBPATH", "X;", FORM_LIBPATH), 0);
    EXPECT_EQ(Config(), "REM\rLIBPATH=X;\r\n");
}

TEST_F(ConfigFileTest, ReplaceFailsWith194WhenTheValueCouldPushTheFilePast65536Bytes) {
    // The file has 65509 bytes, and the limit is checked against that size plus the whole new
    // value, without taking off the old one. 27 more gives 65536 and passes; 28 fails, although
    // the finished file would have had only 65536 bytes.
    std::string before = "SET A=B\r\n" + std::string(65500, 'R');
    WriteConfig(before);
    EXPECT_EQ(ReplaceDefinitionValue("A", std::string(27, 'V').c_str(), FORM_SET), 0);
    // The first replacement changed the file, so the second must start from the same text again.
    WriteConfig(before);
    EXPECT_EQ(ReplaceDefinitionValue("A", std::string(28, 'V').c_str(), FORM_SET),
              ERROR_ITERATED_DATA_EXCEEDS_64k);
    EXPECT_EQ(Config(), before);
}

TEST_F(ConfigFileTest, ReplaceWithoutADefinitionFailsWith194) {
    WriteConfig("SET B=1\r\n");
    // The same code as for a file grown too large, so a caller cannot tell the two from the result
    // alone.
    EXPECT_EQ(ReplaceDefinitionValue("A", "X", FORM_SET), ERROR_ITERATED_DATA_EXCEEDS_64k);
    EXPECT_EQ(Config(), "SET B=1\r\n");
}

TEST_F(ConfigFileTest, ReplaceOfAReadOnlyFileFailsWith1AndKeepsIt) {
    WriteConfig("SET A=1\r\n");
    SetReadOnly('C', "CONFIG.SYS", true);
    // The definition is there and the size is no problem, so the 1 stands for the failed write,
    // apart from the 194 of the checks before it.
    EXPECT_EQ(ReplaceDefinitionValue("A", "2", FORM_SET), 1);
    SetReadOnly('C', "CONFIG.SYS", false);
    EXPECT_EQ(Config(), "SET A=1\r\n");
}

// A full drive: the rewrite is one write of the value and the tail, so a
// write that does not fit leaves every line in place.
TEST_F(ConfigFileTest, ReplaceOnAFullDriveKeepsEveryLine) {
    PrepareState(Selection{{0, 0, 'D'}});
    // Drive G is a small drive of its own; make it the boot drive here.
    strcpy(installState.bootDrive, "G:");
    std::string before = "SET PATH=C:\\X\r\nREM TAIL\r\n";
    WriteHostFile('G', "CONFIG.SYS", before);
    // 600 characters exceed the drive's 400 bytes but stay within the line storage, so the write
    // fails and not an earlier length check.
    std::string value(600, 'V');
    EXPECT_EQ(ReplaceDefinitionValue("PATH", value.c_str(), FORM_SET), 1);
    EXPECT_EQ(ReadHostFile('G', "CONFIG.SYS"), before);
}

}  // namespace
