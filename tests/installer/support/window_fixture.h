// A window-system session for the installer's windowed tests (shell,
// dialogs, engine, resources): a test machine (screen 640 x 480 unless the
// machine description says otherwise), the anchor block and main queue in
// installState, and castor32's resources registered. The window system lives
// for the whole test process; each test destroys the windows it made.
#ifndef TESTS_INSTALLER_SUPPORT_WINDOW_FIXTURE_H
#define TESTS_INSTALLER_SUPPORT_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "shell/install_state.h"
#include "test_machine.h"

namespace shell_test {

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The main frame as start-up makes it (class registered, invisible),
    // with its client's contents created.
    void CreateMainWindow();
    void CreateContents();
    // The drive selection's letters (driveLetters, in order) and their
    // drives' entries, each with freeBytes when given.
    void UseDrives(const char* letters, std::optional<ULONG> freeBytes = std::nullopt);

    std::unique_ptr<zel::test::TestMachine> machine;
};

}  // namespace shell_test

#endif
