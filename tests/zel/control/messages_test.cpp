// System messages from the message file on the boot drive.
#include "api_helpers.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zel::test {
namespace {

// Fetches system messages through DosGetMessage and checks the return code and the text together.
// The tests go through get, which supplies the buffer, guards its end and packs both results into
// one value. A TestMachine must exist before get is called, because the message files are looked
// up on that machine's drives. The cases run from the supplied texts and insertion texts to
// missing files, short buffers and the choice of drive.
struct Message {
    APIRET rc;
    std::string text;
};

Message get(ULONG number, const char* file = "ZEL001.MSG", std::vector<const char*> table = {}, ULONG cb = 1024) {
    // One byte more than the call is told about, filled with a mark, so that a write past the end
    // can be seen.
    std::vector<char> buf(cb + 1, '#');
    ULONG len = 0;
    std::vector<PCHAR> t;
    for (const char* s : table) t.push_back(const_cast<PCHAR>(s));
    // With no insertion texts the call gets a null table and a count of 0.
    APIRET rc = DosGetMessage(t.empty() ? nullptr : t.data(), static_cast<ULONG>(t.size()), buf.data(), cb, number,
                              file, &len);
    EXPECT_LE(len, cb);
    EXPECT_EQ(buf[cb], '#');  // nothing written past the buffer
    // The text is cut by the returned length, so no terminating zero is relied on.
    return {rc, std::string(buf.data(), len)};
}

TEST(Messages, TextsOfTheSystemMessageFile) {
    TestMachine m;
    EXPECT_EQ(get(2).rc, 0u);
    EXPECT_EQ(get(2).text, "SYS0002: The system cannot find the file specified.\r\n");
    EXPECT_EQ(get(112).text, "SYS0112: There is not enough space on the disk.\r\n");
    EXPECT_EQ(get(21).text.rfind("SYS0021: ", 0), 0u);
}

TEST(Messages, EveryErrorNumberHasAText) {
    TestMachine m;
    std::ifstream header(ZEL_TEST_DOS_H);
    std::string text((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
    // Every "#define ERROR_NAME NUMBER" line of the header (read without
    // std::regex, whose inlined code draws a false uninitialised-use warning
    // from the sanitizer build's optimiser).
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string define, name, number;
        // A line counts only if its third word is all digits, so a value in parentheses or in
        // hexadecimal is passed over and the conversion below never meets a non-number.
        if (!(words >> define >> name >> number) || define != "#define" || name.rfind("ERROR_", 0) != 0 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ULONG n = static_cast<ULONG>(std::stoul(number));
        SCOPED_TRACE(name);
        char prefix[16];
        // The number is padded to four digits, so 2 gives "SYS0002: ". Sixteen bytes are enough
        // even for ten digits with the ending zero.
        std::snprintf(prefix, sizeof prefix, "SYS%04u: ", static_cast<unsigned>(n));
        Message msg = get(n);
        EXPECT_EQ(msg.rc, 0u);
        EXPECT_EQ(msg.text.rfind(prefix, 0), 0u) << msg.text;
        // The prefix takes 9 characters and the line end 2, so this asks for at least four
        // characters of actual text.
        EXPECT_GT(msg.text.size(), 14u);
        EXPECT_EQ(msg.text.substr(msg.text.size() - 2), "\r\n");
        ++count;
    }
    // If the header could not be opened, the loop would check nothing and the test would pass; the
    // count prevents that.
    EXPECT_GT(count, 50);
}

TEST(Messages, InsertionTextsAndFilesGivenByPath) {
    TestMachine m;
    m.write('D', "Msg/Own.Msg", "ABC0001: Hello %1 and %2, not %3.\r\nABC0007: seven\r\n");
    // Only two texts are given, so %3 has nothing to stand for and stays in the message as
    // written.
    Message msg = get(1, "D:\\MSG\\OWN.MSG", {"one", "two"});
    EXPECT_EQ(msg.rc, 0u);
    EXPECT_EQ(msg.text, "ABC0001: Hello one and two, not %3.\r\n");
    EXPECT_EQ(get(7, "d:/msg/own.msg").text, "ABC0007: seven\r\n");
    // Ten insertion texts are too many, and the call refuses them with an error of its own.
    EXPECT_EQ(get(1, "D:\\MSG\\OWN.MSG", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}).rc, ERROR_MR_INV_IVCOUNT);
}

TEST(Messages, MissingMessageAndMissingFile) {
    TestMachine m;
    // The call fails but still fills the buffer, with message 317 naming the number that was asked
    // for.
    Message missing = get(4321);
    EXPECT_EQ(missing.rc, ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(missing.text.rfind("SYS0317: ", 0), 0u);
    EXPECT_NE(missing.text.find("4321"), std::string::npos) << missing.text;

    // Here the file asked for cannot supply any text, yet the buffer receives message 318 with the
    // file's name in it.
    Message nofile = get(2, "NOPE.MSG");
    EXPECT_EQ(nofile.rc, ERROR_MR_UN_ACC_MSGF);
    EXPECT_EQ(nofile.text.rfind("SYS0318: ", 0), 0u);
    EXPECT_NE(nofile.text.find("NOPE.MSG"), std::string::npos) << nofile.text;
    EXPECT_EQ(nofile.text.substr(nofile.text.size() - 2), "\r\n");
}

TEST(Messages, AShortBufferReceivesWhatFits) {
    TestMachine m;
    // Ten bytes hold the 9 characters of the prefix and one letter. The cut is not an error, and
    // the line end is lost with the rest.
    Message msg = get(2, "ZEL001.MSG", {}, 10);
    EXPECT_EQ(msg.rc, 0u);
    EXPECT_EQ(msg.text, "SYS0002: T");
}

TEST(Messages, ABareNameIsLookedForOnTheBootDrive) {
    MachineLayout layout;
    layout.boot = 'D';
    TestMachine m(layout);
    EXPECT_TRUE(m.exists('D', "ZEL/SYSTEM/ZEL001.MSG"));
    EXPECT_EQ(get(2).rc, 0u);
    MachineLayout without;
    without.messageFile = false;
    // This machine takes over while the first still exists, so the failure also shows that the
    // first one's message file is no longer used.
    TestMachine bare(without);
    EXPECT_EQ(get(2).rc, ERROR_MR_UN_ACC_MSGF);
}

}  // namespace
}  // namespace zel::test
