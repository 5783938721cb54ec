// CreatePath: every missing directory of a path, from the top.
#include "engine/create_path.h"
#include "installer_fixture.h"

using namespace installer_test;

namespace {

class CreatePathTest : public InstallerTest {};

TEST_F(CreatePathTest, CreatesEveryMissingDirectoryAbove) {
    EXPECT_EQ(CreatePath("D:\\ZOROZA20\\C\\SAMPLES"), NO_ERROR);
    EXPECT_TRUE(HostExists('D', "ZOROZA20/C/SAMPLES"));
    // Existing directories are passed over; the last creation's result is
    // what an existing directory answers.
    EXPECT_EQ(CreatePath("D:\\ZOROZA20\\C\\SAMPLES"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreatePath("d:\\zoroza20\\c\\ZELH"), NO_ERROR);
    EXPECT_TRUE(HostExists('D', "ZOROZA20/C/ZELH"));
}

TEST_F(CreatePathTest, APathWithoutTheDriveStartsAtTheRoot) {
    // The leading backslash names the root, which is never created.
    EXPECT_EQ(CreatePath("E:\\A\\B"), NO_ERROR);
    EXPECT_TRUE(HostExists('E', "A/B"));
}

TEST_F(CreatePathTest, StopsAtTheFirstRealError) {
    WriteHostFile('D', "ZOROZA20", "a file where a directory should be");
    EXPECT_NE(CreatePath("D:\\ZOROZA20\\C\\SAMPLES"), NO_ERROR);
    EXPECT_FALSE(HostExists('D', "ZOROZA20/C"));
    // A drive with no diskette: an error, without a pop-up.
    EXPECT_NE(CreatePath("Q:\\ZOROZA20"), NO_ERROR);
}

TEST_F(CreatePathTest, APathTooLongForTheSystemIsRefused) {
    std::string path = "D:\\" + std::string(300, 'x');
    EXPECT_EQ(CreatePath(path.c_str()), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
