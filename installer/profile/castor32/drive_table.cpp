// castor32: the drive table is the 26-entry array installState.drives,
// indexed by drive number; an entry whose letter is 0 is not usable.
#include "engine/drive_table.h"

namespace {

DriveRecord* FirstFrom(LONG d) {
    for (; d < DRIVE_COUNT; ++d)
        if (installState.drives[d].letter) return &installState.drives[d];
    return nullptr;
}

}  // namespace

DriveRecord* AddDrive(CHAR letter, ULONG freeBytes) {
    if (letter < 'A' || letter > 'Z') return nullptr;
    DriveEntry& drive = installState.drives[letter - 'A'];
    drive.letter = letter;
    drive.freeBytes = freeBytes;
    drive.requiredBytes = 0;
    return &drive;
}

DriveRecord* FirstDrive(void) {
    return FirstFrom(0);
}

DriveRecord* NextDrive(const DriveRecord* drive) {
    return FirstFrom(static_cast<LONG>(drive - installState.drives) + 1);
}

void ClearRequiredBytes(void) {
    for (DriveEntry& drive : installState.drives) drive.requiredBytes = 0;
}

void FreeDriveTable(void) {
    for (DriveEntry& drive : installState.drives) drive = DriveEntry{};
}
