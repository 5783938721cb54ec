/*
 * Keeps one test machine in a file-level pointer that is filled in SetUp and emptied in TearDown,
 * so the host helpers can be plain functions that reach it through Machine(). PrepareState changes
 * installState and leaves the machine's files alone, so a test may call it again after SetUp to
 * choose other groups or drives.
 */
#include "installer_fixture.h"

#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "shell/install_state.h"
#include "test_machine.h"

namespace installer_test {
namespace {

std::unique_ptr<zel::test::TestMachine> machine;

zel::test::TestMachine& Machine() {
    if (!machine) ADD_FAILURE() << "no test machine: the test must derive from InstallerTest";
    return *machine;
}

}  // namespace

std::string HostPath(char drive, const std::string& relative) {
    return Machine().host(drive, relative);
}

void WriteHostFile(char drive, const std::string& relative, const std::string& bytes) {
    Machine().write(drive, relative, bytes);
}

std::optional<std::string> ReadHostFile(char drive, const std::string& relative) {
    return Machine().read(drive, relative);
}

bool HostExists(char drive, const std::string& relative) {
    return Machine().exists(drive, relative);
}

void MakeHostDir(char drive, const std::string& relative) {
    Machine().mkdir(drive, relative);
}

void RemoveHostFile(char drive, const std::string& relative) {
    std::filesystem::remove(HostPath(drive, relative));
}

void SetReadOnly(char drive, const std::string& relative, bool readOnly) {
    ASSERT_EQ(::chmod(HostPath(drive, relative).c_str(), readOnly ? 0444 : 0644), 0);
}

void PrepareState(const Selection& selection) {
    // The reset has to come first: selectedCount is counted up below, so a second call would
    // otherwise add to the count of the first.
    ResetInstallState();
    strcpy(installState.bootDrive, "C:");
    strcpy(installState.sourceDrive, "A:");
    const char letters[] = "CDEF";
    for (int i = 0; i < 4; ++i) installState.driveLetters[i][0] = letters[i];
    for (int g = 0; g < GROUP_COUNT; ++g) {
        char d = selection.drive[g];
        if (!d) continue;
        installState.groups[g].selected = 1;
        installState.desktopGroups[g].selected = 1;
        // The letter must be one of C, D, E or F, since its offset in the list becomes the index:
        // 'D' gives 1, 'F' gives 3.
        installState.groups[g].driveIndex = static_cast<ULONG>(strchr(letters, d) - letters);
        ++installState.selectedCount;
    }
}

void InstallerTest::SetUp() {
    zel::test::MachineLayout layout;
    layout.fixed = {{'C', 0, ""}, {'D', 0, ""}, {'E', 0, ""}, {'F', 0, ""}, {'G', SMALL_DRIVE_CAPACITY, ""}};
    layout.diskettes = {{'A', 35, true, "ZEL TLKT 1"}};
    machine = std::make_unique<zel::test::TestMachine>(layout);
    // Start with no group selected; a test that needs targets calls PrepareState again.
    PrepareState(Selection{{0, 0, 0}});
}

void InstallerTest::TearDown() {
    machine.reset();
}

}  // namespace installer_test
