// System information and country information from the machine.
#include "api_helpers.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ctime>

namespace zel::test {
namespace {

// Asks for the information segments and the country information on machines laid out for each
// case, and compares the fields with the layout or with the host's clock. A segment is reached in
// two steps: DosGetInfoSeg hands out selectors, and the macros turn these into pointers. The last
// test cuts the country buffer short to see where the copying stops.
TEST(InfoSeg, VersionAndBootDriveComeFromTheMachine) {
    const struct {
        int version, minor;
        char boot;
        USHORT bootNumber;
    } cases[] = {{20, 0, 'C', 3}, {10, 30, 'D', 4}, {20, 45, 'E', 5}};
    // The boot drive is reported as a number counted from A = 1, so C gives 3 and E gives 5; the
    // layout has all three drives, so each boot letter exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MachineLayout layout;
        layout.version = c.version;
        layout.minor = c.minor;
        layout.boot = c.boot;
        layout.fixed = {{'C'}, {'D'}, {'E'}};
        TestMachine m(layout);
        SEL global = 0, local = 0;
        ASSERT_EQ(DosGetInfoSeg(&global, &local), 0u);
        PGINFOSEG g = MAKEPGINFOSEG(global);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->uchMajorVersion, c.version);
        EXPECT_EQ(g->uchMinorVersion, c.minor);
        EXPECT_EQ(g->bootdrive, c.bootNumber);
        PLINFOSEG l = MAKEPLINFOSEG(local);
        ASSERT_NE(l, nullptr);
        EXPECT_NE(l->tidCurrent, 0u);
    }
    EXPECT_EQ(ZelSelectorToPointer(0x1234), nullptr);
}

TEST(InfoSeg, TimeFieldsFollowTheHostClock) {
    TestMachine m;
    SEL global = 0, local = 0;
    ASSERT_EQ(DosGetInfoSeg(&global, &local), 0u);
    // Taken after DosGetInfoSeg, so a time stored by that call could already be a second behind;
    // the fields have to be current when the selector is turned into a pointer.
    time_t before = ::time(nullptr);
    PGINFOSEG g = MAKEPGINFOSEG(global);
    time_t after = ::time(nullptr);
    EXPECT_GE(static_cast<time_t>(g->time), before);
    EXPECT_LE(static_cast<time_t>(g->time), after);
    struct tm tm;
    ::localtime_r(&before, &tm);
    // struct tm counts years from 1900 and months from 0, hence the additions; the weekday needs
    // none, as both count from Sunday = 0.
    EXPECT_EQ(g->year, tm.tm_year + 1900);
    EXPECT_EQ(g->month, tm.tm_mon + 1);
    EXPECT_EQ(g->weekday, tm.tm_wday);
    EXPECT_LT(g->hour, 24);
    EXPECT_LT(g->minutes, 60);
    EXPECT_LT(g->hundredths, 100);
}

TEST(CountryInfo, DecimalSeparatorFromTheMachine) {
    for (char decimal : {'.', ','}) {
        SCOPED_TRACE(decimal);
        MachineLayout layout;
        layout.decimal = decimal;
        TestMachine m(layout);
        COUNTRYCODE cc = {0, 0};
        COUNTRYINFO ci;
        ULONG got = 0;
        ASSERT_EQ(DosQueryCtryInfo(sizeof ci, &cc, &ci, &got), 0u);
        EXPECT_EQ(got, 44u);
        EXPECT_EQ(ci.szDecimal[0], decimal);
        EXPECT_EQ(ci.szDecimal[1], '\0');
        EXPECT_NE(ci.szThousandsSeparator[0], decimal);
        EXPECT_EQ(ci.szTimeSeparator[0], ':');
    }
}

TEST(CountryInfo, AShortBufferReceivesWhatFits) {
    MachineLayout layout;
    layout.decimal = ',';
    TestMachine m(layout);
    COUNTRYCODE cc = {0, 0};
    COUNTRYINFO ci;
    std::memset(&ci, 0x5A, sizeof ci);
    ULONG got = 0;
    // The cut falls just after the first byte of szDecimal: the comma fits, its terminating null
    // does not. The call still succeeds and reports the shortened length, and the 0x5A fill shows
    // that the next byte was not written.
    const ULONG cut = offsetof(COUNTRYINFO, szDecimal) + 1;
    ASSERT_EQ(DosQueryCtryInfo(cut, &cc, &ci, &got), 0u);
    EXPECT_EQ(got, cut);
    EXPECT_EQ(ci.szDecimal[0], ',');
    EXPECT_EQ(static_cast<unsigned char>(ci.szDecimal[1]), 0x5Au);  // untouched
}

}  // namespace
}  // namespace zel::test
