// Drives: the drive map, capacity reported and enforced, labels, geometry,
// drives that are not ready and the hard errors they raise.
#include "api_helpers.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace zel::test {
namespace {

// Queries the allocation figures of a drive, numbered from 1 for A. A failed query is recorded as
// a test failure and gives zeros, so callers can go on comparing.
FSALLOCATE allocOf(ULONG disk) {
    FSALLOCATE a{};
    EXPECT_EQ(DosQueryFSInfo(disk, FSIL_ALLOC, &a, sizeof a), 0u);
    return a;
}

uint64_t freeBytes(ULONG disk) {
    FSALLOCATE a = allocOf(disk);
    // Widened to 64 bits before multiplying, since the product of three 32-bit figures could
    // overflow.
    return uint64_t{a.cUnitAvail} * a.cSectorUnit * a.cbSector;
}

// Shortens the rows of the drive map table. The lists are taken by value and moved into the
// layout.
MachineLayout machine(char boot, std::vector<FixedDrive> fixed, std::vector<DisketteDrive> diskettes) {
    MachineLayout s;
    s.boot = boot;
    s.fixed = std::move(fixed);
    s.diskettes = std::move(diskettes);
    return s;
}

TEST(DriveMap, EveryDriveOfTheMachineAndTheBootDrive) {
    const struct {
        const char* what;
        MachineLayout layout;
        // Bit 0 stands for A, bit 1 for B and so on: 0b1101 means A, C and D.
        ULONG map;
        // Counted from 1, so C is 3 and Z is 26, one more than the number of its bit in the map.
        ULONG current;
    } cases[] = {
        {"default machine", MachineLayout{}, 0b1101, 3},
        {"boot D, empty diskette drives count too",
         machine('D', {{'C'}, {'D'}, {'E'}}, {{'A', 35, false}, {'B', 525, false}}), 0b11111, 4},
        {"a Z drive", machine('Z', {{'Z'}}, {}), 1u << 25, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a machine of its own, as the layout is given when the machine is made.
        TestMachine m(c.layout);
        ULONG disk = 0, map = 0;
        ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), 0u);
        EXPECT_EQ(map, c.map);
        EXPECT_EQ(disk, c.current);
    }
}

// A machine whose drive D holds 3,000,000 bytes, while C is given no limit and so can supply
// sources larger than D.
class Capacity : public testing::Test {
protected:
    // Static, so that it can be called while the fixture's own member m is still being made.
    static MachineLayout layout() {
        MachineLayout s;
        s.fixed = {{'C'}, {'D', 3000000}};
        return s;
    }
    TestMachine m{layout()};
};

TEST_F(Capacity, IsReportedInSectors) {
    FSALLOCATE a = allocOf(4);
    EXPECT_EQ(a.cbSector, 512u);
    EXPECT_EQ(a.cSectorUnit, 1u);
    // Rounded down: 3,000,000 / 512 is 5859.4, reported as 5859 whole sectors.
    EXPECT_EQ(a.cUnit, 3000000u / 512);
    EXPECT_EQ(a.cUnitAvail, 3000000u / 512);
    ASSERT_EQ(putFile("D:\\one.mb", std::string(1000000, 'x')), 0u);
    // Room is counted in bytes and rounded once at the end, giving 3906. Rounding the file up to
    // 1954 sectors first would give 5859 - 1954 = 3905.
    EXPECT_EQ(allocOf(4).cUnitAvail, 2000000u / 512);
    // Files written past the platform are seen by the next query as well.
    m.write('D', "host.bin", std::string(512000, 'h'));
    // 3,000,000 - 1,000,000 - 512,000 bytes are left, although the second file did not come
    // through a Dos call.
    EXPECT_EQ(allocOf(4).cUnitAvail, 1488000u / 512);
    EXPECT_EQ(DosDelete("D:\\ONE.MB"), 0u);
    EXPECT_EQ(allocOf(4).cUnitAvail, 2488000u / 512);
}

TEST_F(Capacity, AWritePastItWritesNothing) {
    ASSERT_EQ(putFile("D:\\data", "0123456789"), 0u);
    HFILE h = 0;
    ASSERT_EQ(openFile("D:\\data", h, OPEN_EXISTING, READWRITE), 0u);
    // Starts at 99 so that the check for 0 below proves the failing write stored a count.
    ULONG pos = 0, done = 99;
    ASSERT_EQ(DosSetFilePtr(h, 0, FILE_END, &pos), 0u);
    // Behind the 10 bytes already there it would end at 3,000,001.
    std::string big(2999991, 'b');  // one byte too many
    EXPECT_EQ(DosWrite(h, big.data(), static_cast<ULONG>(big.size()), &done), ERROR_DISK_FULL);
    EXPECT_EQ(done, 0u);
    // Growing a file by its size is held to the same limit as writing to it.
    EXPECT_EQ(DosSetFileSize(h, 3000001), ERROR_DISK_FULL);
    // Not a part of the refused write may have landed, even though nearly all of it would have
    // fitted.
    EXPECT_EQ(*m.read('D', "data"), "0123456789");
    // Exactly full is allowed; overwriting in place needs no room.
    EXPECT_EQ(DosWrite(h, big.data(), static_cast<ULONG>(big.size()) - 1, &done), 0u);
    // 10 + 2,999,990 bytes fill the drive to the last byte, and the writes that follow start from
    // there.
    EXPECT_EQ(freeBytes(4), 0u);
    ASSERT_EQ(DosSetFilePtr(h, 0, FILE_BEGIN, &pos), 0u);
    EXPECT_EQ(writeText(h, "ABC"), 0u);
    // Covers bytes 3 to 10, which the file already has, so it succeeds on a full drive.
    EXPECT_EQ(writeText(h, std::string(8, 'x')), 0u);
    // Starts at byte 11 and would end at 3,000,001. Most of it overwrites existing bytes, but the
    // last byte needs room that is not there.
    EXPECT_EQ(writeText(h, std::string(2999990, 'y')), ERROR_DISK_FULL);
    DosClose(h);
    EXPECT_EQ(m.read('D', "data")->size(), 3000000u);
    EXPECT_EQ(m.read('D', "data")->substr(0, 4), "ABCx");
    // Creating with an initial size that does not fit creates nothing.
    EXPECT_EQ(openFile("D:\\more", h, OPEN_OR_CREATE, READWRITE, nullptr, 1), ERROR_DISK_FULL);
    EXPECT_FALSE(m.exists('D', "more"));
}

TEST_F(Capacity, ACopyPastItLeavesNoTarget) {
    m.write('C', "big.bin", std::string(2500000, 'c'));
    m.write('C', "tree/a.bin", std::string(1500000, 'a'));
    m.write('C', "tree/sub/b.bin", std::string(1000000, 'b'));
    // Leaves 2,400,000 bytes, less than big.bin and less than the two files of the tree together.
    ASSERT_EQ(putFile("D:\\filler", std::string(600000, 'f')), 0u);
    uint64_t before = freeBytes(4);
    EXPECT_EQ(DosCopy("C:\\big.bin", "D:\\big.bin", 0), ERROR_DISK_FULL);
    EXPECT_FALSE(m.exists('D', "big.bin"));
    // Either file of the tree would fit alone, but 1,500,000 + 1,000,000 bytes do not. The target
    // folder must be gone too, not just the file that failed.
    EXPECT_EQ(DosCopy("C:\\tree", "D:\\tree", 0), ERROR_DISK_FULL);
    EXPECT_FALSE(m.exists('D', "tree"));
    // Figures compared before and after show that the failed copies kept no room.
    EXPECT_EQ(freeBytes(4), before);
    // Replacing a file needs room only for the difference.
    ASSERT_EQ(DosDelete("D:\\filler"), 0u);
    ASSERT_EQ(DosCopy("C:\\big.bin", "D:\\big.bin", 0), 0u);
    m.write('C', "big.bin", std::string(2900000, 'C'));
    // D has 500,000 bytes free here. The new version is 2,900,000 bytes long but only 400,000
    // longer than the file it replaces, so it fits.
    EXPECT_EQ(DosCopy("C:\\big.bin", "D:\\big.bin", DCPY_EXISTING), 0u);
    EXPECT_EQ(m.read('D', "big.bin")->size(), 2900000u);
}

// The room a change took on D comes back when the change fails part way.
// DosQueryFSInfo walks the drive afresh and would hide a figure gone wrong,
// so the room is probed by writing: what is left must fit, one byte more not.
void expectRoomLeft(uint64_t left) {
    EXPECT_EQ(putFile("D:\\probe", std::string(left + 1, 'p')), ERROR_DISK_FULL);
    EXPECT_EQ(putFile("D:\\probe", std::string(left, 'p')), 0u);
    EXPECT_EQ(DosDelete("D:\\probe"), 0u);
}

// Handles held open until the end of the scope.
struct HeldHandles {
    std::vector<HFILE> handles;
    // Closing in the destructor also covers an ASSERT that leaves the test early. Handles left
    // open would starve the tests that follow in this process.
    ~HeldHandles() {
        for (HFILE h : handles) DosClose(h);
    }
};

// Uses up the handles first, so that a create fails after its name and size were found acceptable,
// and then checks that neither file nor room is left behind.
TEST_F(Capacity, ACreateThatGetsNoHandleLeavesNoFileAndNoRoomTaken) {
    m.write('C', "any.txt", "x");
    {
        HeldHandles held;
        HFILE h = 0;
        APIRET rc = NO_ERROR;
        // Opens the same file until the platform refuses. The bound of 1000 ends the loop should
        // no limit ever be reached; the ASSERT below then reports it.
        while ((rc = openFile("C:\\any.txt", h, OPEN_EXISTING, READ)) == NO_ERROR && held.handles.size() < 1000)
            held.handles.push_back(h);
        ASSERT_EQ(rc, ERROR_TOO_MANY_OPEN_FILES);
        // Asks for 1000 bytes at once, so that there would be room to give back.
        EXPECT_EQ(openFile("D:\\new.bin", h, OPEN_OR_CREATE, READWRITE, nullptr, 1000), ERROR_TOO_MANY_OPEN_FILES);
        EXPECT_FALSE(m.exists('D', "new.bin"));
    }
    // Runs after the held handles are closed, because the probe needs a handle itself.
    expectRoomLeft(3000000);
}

TEST_F(Capacity, ATreeCopyThatFailsPartWayTakesBackWhatItMade) {
    // "X" and "x" are two names on the host but one to ZEL programs: the
    // file X is copied, then the folder x cannot be made, and the copy fails
    // at its last file, after it has made (and replaced) others.
    m.write('C', "T/a.bin", std::string(1000, 'a'));
    m.write('C', "T/X", "file");
    m.write('C', "T/x/inner", "in a folder");
    const struct {
        const char* what;
        // Also chooses the starting point: 0 lets the copy make D:\Out, another value prepares the
        // folder with an a.bin of that length.
        size_t before;  // bytes of D:\Out\a.bin before the copy (0: no D:\Out)
        // Room expected on D after the failed copy. In the second case the 100 old bytes are gone
        // for good and the 1000 new ones stay.
        uint64_t left;
    } cases[] = {
        {"into a folder it made", 0, 3000000},
        // a file the copy replaced stays replaced, and keeps its room
        {"over a file it replaced", 100, 3000000 - 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one machine, so this works only if the first copy has taken its folder
        // away again; otherwise making D:\Out would fail.
        if (c.before) {
            ASSERT_EQ(DosCreateDir("D:\\Out", nullptr), 0u);
            ASSERT_EQ(putFile("D:\\Out\\a.bin", std::string(c.before, 'o')), 0u);
        }
        // DCPY_EXISTING lets the second case replace a.bin before the clash of X and x stops the
        // copy.
        EXPECT_EQ(DosCopy("C:\\T", "D:\\Out", DCPY_EXISTING), ERROR_PATH_NOT_FOUND);
        // X was copied before the failure and must be removed again, in both cases.
        EXPECT_FALSE(m.exists('D', "Out/X"));
        // The folder goes only if the copy made it. One that was there before stays.
        EXPECT_EQ(m.exists('D', "Out"), c.before != 0);
        expectRoomLeft(c.left);
    }
}

TEST(DisketteCapacity, FollowsTheDisketteSize) {
    const struct {
        int size;
        // The data area without boot sector, FATs and root folder: 2847 sectors for the 3.5 inch
        // size and 2371 for the 5.25 inch one.
        ULONG units;
    } cases[] = {{35, 1457664 / 512}, {525, 1213952 / 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        MachineLayout layout;
        layout.diskettes = {{'A', c.size}};
        TestMachine m(layout);
        FSALLOCATE a = allocOf(1);
        EXPECT_EQ(a.cUnit, c.units);
        EXPECT_EQ(a.cUnitAvail, c.units);
        // One byte more than the diskette holds.
        EXPECT_EQ(putFile("A:\\too.big", std::string(c.units * 512 + 1, 'x')), ERROR_DISK_FULL);
        // The write fails but the open before it succeeded, so an empty file remains. A failed
        // DosCopy, by contrast, leaves no target.
        EXPECT_EQ(m.read('A', "too.big"), "");
    }
}

TEST(HostDrives, ReportTheHostsSpaceWithoutOverflowingAULONG) {
    TestMachine m;
    FSALLOCATE a = allocOf(3);
    EXPECT_EQ(a.cbSector, 512u);
    // Units are 8 sectors here and not 1 as on a drive with a set capacity, so a 32-bit count
    // reaches further.
    EXPECT_EQ(a.cSectorUnit, 8u);
    EXPECT_GT(a.cUnit, 0u);
    EXPECT_LE(a.cUnitAvail, a.cUnit);
    // Callers multiply the three figures in 32 bits.
    EXPECT_LE(uint64_t{a.cUnit} * a.cSectorUnit * a.cbSector, 0xFFFFFFFFull);
    // One byte short of the structure is refused instead of being filled in part.
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a - 1), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryFSInfo(3, 7, &a, sizeof a), ERROR_INVALID_LEVEL);
    EXPECT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &a, sizeof a), 0u);  // the current disk
    // The default machine has no drive E, and 27 below lies beyond Z.
    EXPECT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(27, FSIL_ALLOC, &a, sizeof a), ERROR_INVALID_DRIVE);
}

// The label comes from a file on the diskette. A line end is dropped and the rest cut to 11
// characters, with blanks and letter case kept: "A much longer label" becomes "A much long".
TEST(VolumeLabels, AsStoredAtMostElevenCharacters) {
    const struct {
        const char* stored;
        const char* label;
    } cases[] = {
        {"ZEL TLKT 1", "ZEL TLKT 1"},
        {"ZEL TLKT 10\n", "ZEL TLKT 10"},
        {"zel tlkt 2\r\n", "zel tlkt 2"},
        {"A much longer label", "A much long"},
        {"", ""},
    };
    TestMachine m;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Rewritten under a running machine, so every query has to read the label file again.
        m.write('A', ".zel-label", c.stored);
        FSINFO info;
        ASSERT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &info, sizeof info), 0u);
        // The count excludes the terminating zero, while the string comparison after it relies on
        // that zero being there.
        EXPECT_EQ(info.vol.cch, std::strlen(c.label));
        EXPECT_STREQ(info.vol.szVolLabel, c.label);
    }
    FSINFO info;
    EXPECT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &info, sizeof info - 1), ERROR_BUFFER_OVERFLOW);
}

TEST(VolumeLabels, FollowTheDisketteInTheDrive) {
    TestMachine m;
    // Both diskettes carry the same label on purpose, so only the serial number can tell them
    // apart.
    std::string one = m.newDiskette("one", "ZEL TLKT 1"), two = m.newDiskette("two", "ZEL TLKT 1");
    FSINFO a, b, again;
    m.insert('A', one);
    ASSERT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &a, sizeof a), 0u);
    m.insert('A', two);
    ASSERT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &b, sizeof b), 0u);
    m.insert('A', one);
    ASSERT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &again, sizeof again), 0u);
    EXPECT_STREQ(a.vol.szVolLabel, "ZEL TLKT 1");
    ULONG serialA = a.ulVSN, serialB = b.ulVSN, serialAgain = again.ulVSN;  // packed: by value
    EXPECT_NE(serialA, serialB);  // same label, another diskette
    // The first diskette has the same serial when it comes back, so the number belongs to the
    // diskette and not to the act of inserting it.
    EXPECT_EQ(serialA, serialAgain);
    m.eject('A');
    EXPECT_EQ(DosQueryFSInfo(1, FSIL_VOLSER, &a, sizeof a), ERROR_NOT_READY);
}

// Asks a drive for its geometry. The result of the open or of the request goes to rc; when the
// open fails the block comes back zeroed, and callers must look at rc before using it.
BIOSPARAMETERBLOCK deviceParams(const char* drive, APIRET& rc) {
    BIOSPARAMETERBLOCK bpb{};
    HFILE h = 0;
    ULONG action = 0;
    // Opens the drive as a device with exclusive sharing and write access, a stricter combination
    // than the plain deny-none open used elsewhere.
    rc = DosOpen(drive, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                 OPEN_FLAGS_DASD | OPEN_FLAGS_WRITE_THROUGH | OPEN_FLAGS_NO_CACHE | OPEN_FLAGS_NOINHERIT |
                     OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READWRITE,
                 nullptr);
    if (rc) return bpb;
    BYTE params[4] = {0, 0, 0, 0};
    ULONG plen = sizeof params, dlen = sizeof bpb;
    // The lengths go in by value as buffer sizes and by address to receive the sizes used.
    rc = DosDevIOCtl(h, IOCTL_DISK, DSK_GETDEVICEPARAMS, params, plen, &plen, &bpb, dlen, &dlen);
    // Closed whether or not the request worked. Its result is checked apart, so rc still tells how
    // the request went.
    EXPECT_EQ(DosClose(h), 0u);
    return bpb;
}

TEST(Geometry, FromTheDriveKind) {
    MachineLayout layout;
    layout.diskettes = {{'A', 35}, {'B', 525}};
    TestMachine m(layout);
    const struct {
        const char* drive;
        USHORT sectors;
        // 0 means that the number is not compared, as for the fixed drive.
        USHORT cylinders;
        USHORT heads;
        BYTE type;
        USHORT attr;
    } cases[] = {
        {"A:", 18, 80, 2, DEVTYPE_35_144, 0},
        {"b:", 15, 80, 2, DEVTYPE_96TPI, 0},
        {"C:", 63, 0, 255, DEVTYPE_FIXED, DEVATTR_NOTREMOVABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        APIRET rc = 0;
        BIOSPARAMETERBLOCK b = deviceParams(c.drive, rc);
        ASSERT_EQ(rc, 0u);
        // The record is packed: read its fields by value.
        USHORT bytes = b.usBytesPerSector, sectors = b.usSectorsPerTrack, heads = b.cHeads;
        USHORT cylinders = b.cCylinders, attr = b.fsDeviceAttr;
        BYTE type = b.bDeviceType;
        EXPECT_EQ(bytes, 512u);
        EXPECT_EQ(sectors, c.sectors);
        // The fixed drive's cylinder count is left unchecked; its sectors, heads, type and
        // attributes still are.
        if (c.cylinders) {
            EXPECT_EQ(cylinders, c.cylinders);
        }
        EXPECT_EQ(heads, c.heads);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(attr, c.attr);
    }
}

TEST(Geometry, OtherRequestsAndHandles) {
    TestMachine m;
    HFILE dev = 0, file = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("A:", &dev, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_FLAGS_DASD | OPEN_SHARE_DENYNONE, nullptr), 0u);
    BIOSPARAMETERBLOCK b;
    BYTE params[4] = {};
    ULONG plen = 4, dlen = sizeof b;
    // From here on one argument at a time is wrong, first the category, then the function, then
    // the length of the data buffer, so each error can be tied to its cause.
    EXPECT_EQ(DosDevIOCtl(dev, 9, DSK_GETDEVICEPARAMS, params, 4, &plen, &b, sizeof b, &dlen), ERROR_INVALID_CATEGORY);
    EXPECT_EQ(DosDevIOCtl(dev, IOCTL_DISK, 0x44, params, 4, &plen, &b, sizeof b, &dlen), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(DosDevIOCtl(dev, IOCTL_DISK, DSK_GETDEVICEPARAMS, params, 4, &plen, &b, 35, &dlen), ERROR_BUFFER_OVERFLOW);
    char c;
    ULONG got;
    // A handle on the drive answers device requests but does not let a program read the raw
    // sectors.
    EXPECT_EQ(DosRead(dev, &c, 1, &got), ERROR_ACCESS_DENIED);
    DosClose(dev);
    ASSERT_EQ(putFile("D:\\f", "x"), 0u);
    ASSERT_EQ(openFile("D:\\f", file, OPEN_EXISTING, READ), 0u);
    // The opposite mix-up: a valid request, but on the handle of an ordinary file.
    EXPECT_EQ(DosDevIOCtl(file, IOCTL_DISK, DSK_GETDEVICEPARAMS, params, 4, &plen, &b, sizeof b, &dlen),
              ERROR_INVALID_HANDLE);
    DosClose(file);
    // A drive letter the machine lacks is an invalid drive, unlike an empty diskette drive, which
    // is not ready.
    EXPECT_EQ(DosOpen("Q:", &dev, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_FLAGS_DASD, nullptr), ERROR_INVALID_DRIVE);
}

TEST(NotReady, EveryCallOnAnEmptyDriveAnswers21AndRaisesAHardError) {
    MachineLayout layout;
    // The last value leaves the drive without a diskette.
    layout.diskettes = {{'A', 35, false}};
    TestMachine m(layout);
    // Gives the copy towards A a real source, so that the empty target drive is what fails.
    ASSERT_EQ(putFile("D:\\f", "x"), 0u);
    // One entry for each kind of call that can touch a drive. Paths on A need not exist, as the
    // missing diskette has to be noticed before any name is looked up.
    const std::pair<const char*, std::function<APIRET()>> calls[] = {
        {"DosOpen file", [] { HFILE h; return openFile("A:\\DISK.NUM", h, OPEN_EXISTING, READ); }},
        {"DosOpen device", [] { APIRET rc; deviceParams("A:", rc); return rc; }},
        {"DosFindFirst", [] { return list("A:\\*", FILE_DIRECTORY).error; }},
        {"DosQueryPathInfo", [] { FILESTATUS3 s; return DosQueryPathInfo("A:\\x", FIL_STANDARD, &s, sizeof s); }},
        {"DosCreateDir", [] { return DosCreateDir("A:\\X", nullptr); }},
        {"DosDelete", [] { return DosDelete("A:\\x"); }},
        {"DosDeleteDir", [] { return DosDeleteDir("A:\\x"); }},
        {"DosCopy from", [] { return DosCopy("A:\\x", "D:\\x", 0); }},
        {"DosCopy to", [] { return DosCopy("D:\\f", "A:\\f", 0); }},
        {"DosQueryFSInfo alloc", [] { FSALLOCATE a; return DosQueryFSInfo(1, FSIL_ALLOC, &a, sizeof a); }},
        {"DosQueryFSInfo label", [] { FSINFO i; return DosQueryFSInfo(1, FSIL_VOLSER, &i, sizeof i); }},
    };
    // The return code must be the same in both rounds. The setting decides only whether the hard
    // error is raised.
    for (bool enabled : {true, false}) {
        DosError(enabled ? FERR_ENABLEHARDERR : FERR_DISABLEHARDERR);
        for (const auto& [what, call] : calls) {
            SCOPED_TRACE(std::string(what) + (enabled ? ", hard errors on" : ", hard errors off"));
            // Cleared before each call, so that exactly one line can be demanded below.
            m.clearTranscript();
            EXPECT_EQ(call(), ERROR_NOT_READY);
            std::vector<std::string> lines = m.transcript();
            if (enabled) {
                ASSERT_EQ(lines.size(), 1u);
                // Cuts off the first word of the line, up to the first blank, and compares the
                // rest. 21 is the number of ERROR_NOT_READY.
                EXPECT_EQ(lines[0].substr(lines[0].find(' ') + 1), "harderror A: 21");
            } else {
                EXPECT_TRUE(lines.empty());
            }
        }
    }
    // The last round turned hard errors off; they are turned on again before the test ends.
    DosError(FERR_ENABLEHARDERR);
    EXPECT_EQ(DosError(0x10), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace zel::test
