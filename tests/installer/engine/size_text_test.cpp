// The size text with the machine's decimal separator.
#include <gtest/gtest.h>

#include <string>

#include "engine/size_text.h"
#include "test_machine.h"

namespace {

// Each expected text is the number of whole tenths of a megabyte (100000 bytes) plus one, so an
// exact tenth also moves up. 7000000 bytes are 70 tenths and give 7.1, 7899999 are 78 and give
// 7.9, 7900000 are 79 and give 8.0, and 0 gives 0.1.
struct SizeCase {
    LONG bytes;
    const char* expected;
};

class SizeTextCases : public testing::TestWithParam<SizeCase> {
protected:
    zel::test::TestMachine machine;
};

TEST_P(SizeTextCases, RoundsUpToATenth) {
    // The longest text expected here, (2147.5MB) for the largest LONG, takes 11 bytes with its
    // terminator.
    char output[16];
    EXPECT_STREQ(FormatSizeText(output, GetParam().bytes, TRUE), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeTextCases,
                         testing::Values(SizeCase{7684000, "(7.7MB)"}, SizeCase{7285000, "(7.3MB)"},
                                         SizeCase{8875000, "(8.9MB)"}, SizeCase{7000000, "(7.1MB)"},
                                         SizeCase{7899999, "(7.9MB)"}, SizeCase{7900000, "(8.0MB)"},
                                         SizeCase{0, "(0.1MB)"}, SizeCase{999999, "(1.0MB)"},
                                         SizeCase{2147483647, "(2147.5MB)"}));

TEST(SizeText, WithoutParentheses) {
    zel::test::TestMachine machine;
    char output[16];
    PCHAR result = FormatSizeText(output, 7684000, FALSE);
    // The result is the caller's own buffer, which lets the other tests compare the call's value
    // directly.
    EXPECT_EQ(result, output);
    EXPECT_STREQ(output, "7.7MB");
}

TEST(SizeText, UsesTheCountrysDecimalSeparator) {
    zel::test::MachineLayout layout;
    layout.decimal = ',';
    zel::test::TestMachine machine(layout);
    char output[16];
    EXPECT_STREQ(FormatSizeText(output, 7684000, TRUE), "(7,7MB)");
    EXPECT_STREQ(FormatSizeText(output, 7684000, FALSE), "7,7MB");
}

}  // namespace
