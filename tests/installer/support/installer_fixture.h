// Shared set-up of the installer's tests: a machine in a temporary folder
// (boot drive C with an empty CONFIG.SYS, fixed drives D, E, F, a small
// drive G of SMALL_DRIVE_CAPACITY bytes, diskette drive A with a diskette),
// attached to the test process, and a fresh InstallState whose drive list
// is C, D, E, F (indexes 0 to 3).
#ifndef TESTS_INSTALLER_SUPPORT_INSTALLER_FIXTURE_H
#define TESTS_INSTALLER_SUPPORT_INSTALLER_FIXTURE_H

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace installer_test {

inline constexpr unsigned SMALL_DRIVE_CAPACITY = 400;

// Host-side access to the machine's files, for setting up cases and reading
// the results byte for byte.
std::string HostPath(char drive, const std::string& relative);
void WriteHostFile(char drive, const std::string& relative, const std::string& bytes);
std::optional<std::string> ReadHostFile(char drive, const std::string& relative);
bool HostExists(char drive, const std::string& relative);
void MakeHostDir(char drive, const std::string& relative);
void RemoveHostFile(char drive, const std::string& relative);
void SetReadOnly(char drive, const std::string& relative, bool readOnly);

// A target choice per group: the drive letter, or 0 for "not selected".
struct Selection {
    char drive[3];
};

// Resets installState to its start values with boot drive C:, source A:,
// the drive list C D E F and the given selection.
void PrepareState(const Selection& selection);

class InstallerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace installer_test

#endif
