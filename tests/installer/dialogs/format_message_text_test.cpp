// The message formatter over the program's own uses and its edge cases.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "dialogs/format_message_text.h"

namespace {

// One call of the formatter and its result. The name becomes part of the test's name, so it must
// be unique and made of letters and digits. Strings may be null where the format never reaches
// them.
struct FormatCase {
    const char* name;
    const char* format;
    USHORT number1, number2;
    const char* string1;
    const char* string2;
    std::string expected;
};

class FormatMessageTextCases : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatMessageTextCases, FillsTheText) {
    const FormatCase& c = GetParam();
    char output[512];
    // The fill makes a missing terminator show: the character at the returned end would be a Z and
    // not a NUL.
    memset(output, 'Z', sizeof output);
    PCHAR end = FormatMessageText(output, c.format, c.number1, c.number2, c.string1, c.string2);
    // The %c of a 0 puts a NUL inside the text: compare up to the returned end.
    EXPECT_EQ(std::string(output, static_cast<size_t>(end - output)), c.expected);
    EXPECT_EQ(*end, '\0');
}

// Numbers and strings are counted apart: the first directive of a kind takes its first argument
// and later ones the second, so "%s,%s,%s" with x and y gives "x,y,y". %d and %c share the
// numbers, so "%c%d" with 65 and 7 gives "A7". %c keeps the low eight bits, 0x141 becoming 0x41,
// an A. A percent sign before any other character vanishes with it, so "%%" prints nothing, and
// one at the very end is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMessageTextCases,
    testing::Values(
        FormatCase{"SpaceWarning",
                   "There is not enough space to install the components you have selected on the %c: drive. "
                   "Do you wish to continue?",
                   'D', 0, nullptr, nullptr,
                   "There is not enough space to install the components you have selected on the D: drive. "
                   "Do you wish to continue?"},
        FormatCase{"DisketteSwap",
                   "Remove the diskette from drive %s.  \n  \nInsert ZEL Toolkit diskette %d into drive %s.", 2, 0,
                   "A", "A", "Remove the diskette from drive A.  \n  \nInsert ZEL Toolkit diskette 2 into drive A."},
        FormatCase{"ResultLine", "- Install successful on drive %s", 0, 0, "E", nullptr,
                   "- Install successful on drive E"},
        FormatCase{"NoDirective", "Do you really want to exit?", 1, 2, "x", "y", "Do you really want to exit?"},
        FormatCase{"ThreeStrings", "%s,%s,%s", 0, 0, "x", "y", "x,y,y"},
        FormatCase{"ThreeNumbers", "%d %d %d", 1, 2, nullptr, nullptr, "1 2 2"},
        FormatCase{"CharThenNumberShareTheMark", "%c%d", 65, 7, nullptr, nullptr, "A7"},
        FormatCase{"NumberThenCharShareTheMark", "%d%c", 7, 66, nullptr, nullptr, "7B"},
        FormatCase{"CharTakesLowEightBits", "%c", 0x141, 0, nullptr, nullptr, "A"},
        FormatCase{"LargestNumber", "%d", 65535, 0, nullptr, nullptr, "65535"},
        FormatCase{"Zero", "[%d]", 0, 0, nullptr, nullptr, "[0]"},
        FormatCase{"DoublePercent", "a%%b", 0, 0, nullptr, nullptr, "ab"},
        FormatCase{"PercentAtEnd", "ab%", 0, 0, nullptr, nullptr, "ab"},
        FormatCase{"UnknownDirective", "a%xb", 0, 0, nullptr, nullptr, "ab"},
        FormatCase{"EmptyFormat", "", 1, 2, "x", "y", ""},
        FormatCase{"UnreachedStringsMayBeNull", "%d", 3, 0, nullptr, nullptr, "3"},
        FormatCase{"MixedKindsKeepTheirOwnMarks", "%s %d %s %d", 1, 2, "x", "y", "x 1 y 2"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(FormatMessageText, CharOfZeroEndsNothingButItself) {
    char output[16];
    // The text is an a, a NUL and a b, so the end lies 3 characters in. strlen would stop at 1,
    // which is why callers that may pass 0 for %c need the returned pointer to know the length.
    PCHAR end = FormatMessageText(output, "a%cb", 0, 0, nullptr, nullptr);
    ASSERT_EQ(end - output, 3);
    EXPECT_EQ(output[0], 'a');
    EXPECT_EQ(output[1], '\0');
    EXPECT_EQ(output[2], 'b');
}

}  // namespace
