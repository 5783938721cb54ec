// What both builds' drive tables share: the search by letter, over the walk
// each build's table provides (profile/*/drive_table.cpp).
#include "engine/drive_table.h"

DriveRecord* FindDrive(CHAR letter) {
    // Entries of unusable drives carry letter 0; a group without a target
    // (no drive usable at all) must not be summed onto such an entry.
    if (!letter) return nullptr;
    for (DriveRecord* drive = FirstDrive(); drive; drive = NextDrive(drive))
        if (drive->letter == letter) return drive;
    return nullptr;
}
