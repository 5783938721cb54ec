// The diskette set: DISK.NUM, the drive's geometry, and volume labels.
#include <string>

#include "engine/diskette_sequence.h"
#include "installer_fixture.h"
#include "resources/resources.h"
#include "shell/install_state.h"
#include "status_sink.h"
#include "test_machine.h"

#include <gtest/gtest.h>

namespace {

struct CountCase {
    std::string bytes;
    USHORT fifteen;  // count on a drive with 15 sectors per track
    USHORT other;    // on any other drive
};

const CountCase countCases[] = {
    {"2 3 ", 2, 3},
    {"2 3", 2, 3},                   // no blank after the second field
    {"1 1 \r\n", 1, 1},
    {"  7\t 9\r\n", 7, 9},           // leading white space skipped
    {"+4 +5 ", 4, 5},
    {"3x4 ", 3, 0},                  // the second field is no number: no count
    {"5", 5, 0},                     // no second field
    {"", 0, 0},                      // empty file
    {"abc def ", 0, 0},              // no number
    {"0 0 ", 0, 0},                  // below 1
    {"-2 3 ", 0, 3},
    {"           2 3456 ", 2, 345},  // only 16 bytes are read: the field ends there
    {"99999999 99999999 ", 0xFFFF, 0xFFFF},
};

TEST(DisketteCountTest, ParsesBothFields) {
    for (const CountCase& c : countCases) {
        SCOPED_TRACE("\"" + c.bytes + "\"");
        EXPECT_EQ(ParseDisketteCount(c.bytes.data(), c.bytes.size(), TRUE), c.fifteen);
        EXPECT_EQ(ParseDisketteCount(c.bytes.data(), c.bytes.size(), FALSE), c.other);
    }
}

struct GeometryCase {
    int size;  // 525: 15 sectors per track; 35: 18
    const char* contents;  // nullptr: no DISK.NUM
    USHORT count;
    APIRET rc;
};

// A count that cannot be read is an error with the system's reason, never
// a set of one.
TEST(DisketteCountTest, TheDrivesRecommendedGeometryChoosesTheField) {
    const GeometryCase cases[] = {
        {525, "2 3 ", 2, NO_ERROR},
        {35, "2 3 ", 3, NO_ERROR},
        {35, nullptr, 0, ERROR_OPEN_FAILED},
        {525, nullptr, 0, ERROR_OPEN_FAILED},
        {35, "0 ", 0, ERROR_INVALID_DATA_NUMBER},
        {525, "x", 0, ERROR_INVALID_DATA_NUMBER},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.size);
        zel::test::MachineLayout layout;
        layout.diskettes = {{'A', c.size, true, "ZEL TLKT 1"}};
        zel::test::TestMachine machine(layout);
        if (c.contents) machine.write('A', "DISK.NUM", c.contents);
        ResetInstallState();
        strcpy(installState.sourceDrive, "A:");
        USHORT count = 99;
        EXPECT_EQ(ReadDisketteCount(&count), c.rc);
        EXPECT_EQ(count, c.count);
    }
}

TEST(DisketteCountTest, AFixedSourceDriveUsesTheSecondField) {
    zel::test::TestMachine machine;
    machine.write('D', "DISK.NUM", "2 3 ");
    ResetInstallState();
    strcpy(installState.sourceDrive, "D:");
    USHORT count = 0;
    EXPECT_EQ(ReadDisketteCount(&count), NO_ERROR);
    EXPECT_EQ(count, 3);
}

TEST(VolumeLabelTest, ComparesWithoutRegardToCase) {
    zel::test::TestMachine machine;
    std::string lower = machine.newDiskette("LOWER", "zel tlkt 2");
    std::string tenth = machine.newDiskette("TENTH", "ZEL TLKT 10");
    machine.insert('A', lower);
    EXPECT_EQ(CompareVolumeLabel("ZEL TLKT 2", 'A'), 0u);
    EXPECT_EQ(CompareVolumeLabel("ZEL TLKT 2", 'a'), 0u);
    EXPECT_NE(CompareVolumeLabel("ZEL TLKT 3", 'A'), 0u);
    EXPECT_NE(CompareVolumeLabel("ZEL TLKT 20", 'A'), 0u);
    machine.insert('A', tenth);
    EXPECT_EQ(CompareVolumeLabel("ZEL TLKT 10", 'A'), 0u);
    EXPECT_NE(CompareVolumeLabel("ZEL TLKT 1", 'A'), 0u);
    // An empty drive is the wrong diskette, without a pop-up.
    machine.eject('A');
    EXPECT_EQ(CompareVolumeLabel("ZEL TLKT 1", 'A'), static_cast<ULONG>(ERROR_NOT_READY));
    // A drive the machine does not have.
    EXPECT_NE(CompareVolumeLabel("ZEL TLKT 1", 'Q'), 0u);
}

class DisketteSequenceTest : public installer_test::InstallerTest {};

// Diskette 1 is recognised, but its status dialog cannot be made (here: the
// program's resources are gone). The worker is never released, so nothing
// was installed: the selected groups have failed, a group's own error
// stays, and no further diskette is asked for.
TEST_F(DisketteSequenceTest, AStatusDialogThatCannotOpenFailsTheSelectedGroups) {
    installer_test::WriteHostFile('A', "DISK.NUM", "1 1 ");
    installer_test::PrepareState(installer_test::Selection{{'D', 0, 'E'}});
    installState.groups[2].failed = 5;
    engine_test::StatusSink sink;  // the window system for this thread
    sink.Open();
    const RESOURCES none = {};
    ASSERT_TRUE(WinRegisterResources(NULLHANDLE, &none));

    RunDisketteSequence();
    RegisterProgramResources();

    EXPECT_EQ(installState.diskCount, 1);
    EXPECT_EQ(installState.installCancelled, 1u);
    EXPECT_NE(installState.groups[0].failed, 0);
    EXPECT_EQ(installState.groups[1].failed, 0);
    EXPECT_EQ(installState.groups[2].failed, 5);
}

}  // namespace
