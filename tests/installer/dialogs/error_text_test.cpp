// The error report's text: sentence start, the group's title without its
// size, and the system's message for the error number.
#include <string.h>

#include <string>

#include "dialogs/report_error_dialog.h"
#include "installer_fixture.h"
#include "shell/install_state.h"
#include "status_sink.h"

using namespace installer_test;

namespace {

class ErrorTextTest : public InstallerTest {
protected:
    // Runs before each test. The labels carry two spaces and a size in brackets, which the
    // expected texts lack: "Sample Programs  (7.7MB)" must come out as "Sample Programs".
    void SetUp() override {
        InstallerTest::SetUp();
        engine_test::StatusSink sink;  // registers the program's resources
        sink.Open();
        strcpy(installState.groups[0].label, "Sample Programs  (7.7MB)");
        strcpy(installState.groups[1].label, "Online Information  (7.3MB)");
        strcpy(installState.groups[2].label, "Development Tools  (8.9MB)");
    }
};

// Ends in a space because the group's title is joined straight onto it.
const char* const transferError = "An error occurred while transferring files for ";

TEST_F(ErrorTextTest, ErrorNumberZeroEndsWithAFullStop) {
    // With number 0 no system message follows, so the title closes the sentence with a full stop
    // in place of the colon.
    EXPECT_EQ(std::string(BuildErrorText(transferError, 1, 0)),
              "An error occurred while transferring files for Online Information.\r\n");
}

TEST_F(ErrorTextTest, AnErrorNumberAddsTheSystemMessage) {
    EXPECT_EQ(std::string(BuildErrorText(transferError, 0, 2)),
              "An error occurred while transferring files for Sample Programs:\r\n"
              "SYS0002: The system cannot find the file specified.\r\n");
    // The opening sentence comes from the caller and the title from group 2; 109 is the system's
    // broken pipe error.
    std::string broken = BuildErrorText("An error occurred while updating the CONFIG.SYS for ", 2, 109);
    EXPECT_EQ(broken, "An error occurred while updating the CONFIG.SYS for Development Tools:\r\n"
                      "SYS0109: The pipe has been closed at its other end.\r\n");
}

TEST_F(ErrorTextTest, ANumberTheMessageFileLacksStillSaysSomething) {
    std::string text = BuildErrorText(transferError, 0, 9999);
    // The wording for an unknown number is left open: the first line must be as usual, and
    // something must follow it.
    EXPECT_EQ(text.rfind("An error occurred while transferring files for Sample Programs:\r\n", 0), 0u);
    EXPECT_GT(text.size(), strlen(transferError) + strlen("Sample Programs:\r\n"));
}

TEST_F(ErrorTextTest, TheTextNeverOverrunsItsBuffer) {
    // The opening alone is longer than the buffer, so the text is cut to one character less than
    // its size, which leaves room for the closing NUL.
    std::string longStart(1100, 'x');
    std::string text = BuildErrorText(longStart.c_str(), 0, 2);
    EXPECT_EQ(text.size(), ERROR_TEXT_SIZE - 1u);
    // Here the opening fits, and so do the 18 characters of the title, colon and line end after
    // it; only what comes later may be cut.
    std::string nearly(1000, 'y');
    text = BuildErrorText(nearly.c_str(), 0, 2);
    EXPECT_LE(text.size(), ERROR_TEXT_SIZE - 1u);
    EXPECT_EQ(text.substr(1000, 18), "Sample Programs:\r\n");
}

}  // namespace
