// The run-time library's buffered streams (stream.h) over ZEL paths: the
// modes, what reaches the file and when, and the failures a caller sees.
#include <gtest/gtest.h>

#include <zel/dos.h>
#include <zel/stream.h>

#include <string>

#include "test_machine.h"

namespace {

// Drives the stream calls on drive D of a test machine and compares their results with the bytes
// in the host's file. The table of modes takes one case at a time through open, write and close on
// a machine of its own; the later tests cover flushing, reading by line and a drive too small for
// the text. The file is read back only after a close or a flush, because written text may wait in
// the buffer until then.
struct ModeCase {
    const char* name;
    const char* mode;
    const char* before;  // the file's bytes before, or null for no file
    const char* write;   // written through the stream
    const char* after;   // the file's bytes after closing, or null: the open fails
};

class StreamModes : public testing::TestWithParam<ModeCase> {};

TEST_P(StreamModes, OpenWriteClose) {
    const ModeCase& c = GetParam();
    zel::test::TestMachine m;
    if (c.before) m.write('D', "F.TXT", c.before);
    APIRET rc = 1;
    ZSTREAM* s = ZelOpenStream("D:\\F.TXT", c.mode, &rc);
    // A refused mode or a missing file gives a null stream and an error code, so the case ends
    // here, before the stream is used.
    if (!c.after) {
        EXPECT_EQ(s, nullptr);
        EXPECT_NE(rc, NO_ERROR);
        return;
    }
    ASSERT_NE(s, nullptr) << rc;
    EXPECT_EQ(ZelPutString(c.write, s), static_cast<LONG>(std::string(c.write).size()));
    EXPECT_EQ(ZelCloseStream(s), 0);
    EXPECT_EQ(m.read('D', "F.TXT"), c.after);
}

// "r+" writes from the start without cutting the file: XY over abcdef leaves XYcdef, while "wb+"
// drops the older text even where it was longer.
INSTANTIATE_TEST_SUITE_P(Modes, StreamModes,
                         testing::Values(ModeCase{"TruncateReadWrite", "wb+", "an older and longer text", "new\r\n",
                                                  "new\r\n"},
                                         ModeCase{"Create", "w", nullptr, "made", "made"},
                                         ModeCase{"Append", "a", "one\r\n", "two\r\n", "one\r\ntwo\r\n"},
                                         ModeCase{"UpdateInPlace", "r+", "abcdef", "XY", "XYcdef"},
                                         ModeCase{"ReadMissing", "r", nullptr, "", nullptr},
                                         ModeCase{"UnknownMode", "x", "kept", "", nullptr},
                                         ModeCase{"TextModeRefused", "wt", "kept", "", nullptr}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(Stream, WritesReachTheFileWhenClosedOrFlushed) {
    zel::test::TestMachine m;
    ZSTREAM* s = ZelOpenStream("D:\\OUT.TXT", "wb+", nullptr);
    ASSERT_NE(s, nullptr);
    std::string big(10000, 'x');
    EXPECT_EQ(ZelPutString("head ", s), 5);
    EXPECT_EQ(ZelPutString(big.c_str(), s), 10000);
    EXPECT_EQ(ZelFlushStream(s), 0);
    // Read while the stream is still open, so the flush alone must have brought out all 10005
    // bytes.
    EXPECT_EQ(m.read('D', "OUT.TXT"), "head " + big);
    EXPECT_EQ(ZelCloseStream(s), 0);
}

TEST(Stream, ReadsLinesBack) {
    zel::test::TestMachine m;
    m.write('D', "IN.TXT", "first\r\nsecond");
    ZSTREAM* s = ZelOpenStream("D:\\IN.TXT", "r", nullptr);
    ASSERT_NE(s, nullptr);
    CHAR line[64];
    ASSERT_NE(ZelGetString(line, sizeof line, s), nullptr);
    EXPECT_STREQ(line, "first\r\n");
    // The last line has no line end and is still handed over as it is; only the call after it
    // returns null.
    ASSERT_NE(ZelGetString(line, sizeof line, s), nullptr);
    EXPECT_STREQ(line, "second");
    EXPECT_EQ(ZelGetString(line, sizeof line, s), nullptr);
    EXPECT_EQ(ZelPutString("no", s), ZSTREAM_EOF) << "read only";
    EXPECT_EQ(ZelCloseStream(s), 0);
}

TEST(Stream, AFullDriveIsReportedNotHidden) {
    zel::test::MachineLayout layout;
    layout.fixed = {{'C'}, {'D', 3000}};
    zel::test::TestMachine m(layout);
    ZSTREAM* s = ZelOpenStream("D:\\BIG.TXT", "wb+", nullptr);
    ASSERT_NE(s, nullptr);
    std::string big(20000, 'x');
    LONG written = ZelPutString(big.c_str(), s);
    // The text is far larger than the room given to D, so the put returns a short count, and the
    // close reports the failure again.
    EXPECT_LT(written, 20000);
    EXPECT_EQ(ZelCloseStream(s), ZSTREAM_EOF);
}

}  // namespace
