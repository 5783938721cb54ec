/*
 * Probes the drives from C: upward and records the usable ones twice: in the drive table with
 * their free space, and in a gapless list of letters that the groups' driveIndex values point
 * into.
 */
#include "engine/drive_inventory.h"

#include "engine/drive_table.h"
#include "shell/install_state.h"

#include <stdint.h>

BOOL IsDriveReady(CHAR letter) {
    CHAR name[3] = {letter, ':', '\0'};
    DosError(FERR_DISABLEHARDERR);
    HFILE drive = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(name, &drive, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_FLAGS_DASD | OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READONLY, nullptr);
    // A drive that refuses direct access is still offered if its allocation
    // can be queried: only "not ready" rules it out here.
    if (rc == NO_ERROR) DosClose(drive);
    DosError(FERR_ENABLEHARDERR);
    return rc != ERROR_NOT_READY;
}

ULONG FreeBytesOf(const FsAllocation& allocation) {
    // Widening the first factor makes the whole product 64-bit: 131072 units of 64 sectors of 512
    // bytes are exactly 4 GiB, which would wrap to 0 in 32 bits.
    uint64_t bytes = static_cast<uint64_t>(allocation.cUnitAvail) * allocation.cSectorUnit * allocation.cbSector;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(bytes);
}

BOOL TakeDriveInventory(void) {
    ULONG current = 0;
    ULONG map = 0;
    if (QueryCurrentDisk(&current, &map) != NO_ERROR) return FALSE;

    ULONG usable = 0;
    for (ULONG d = 2; d < DRIVE_COUNT; ++d) {
        if (!(map & (1UL << d))) continue;
        CHAR letter = static_cast<CHAR>('A' + d);
        if (!IsDriveReady(letter)) continue;
        FsAllocation allocation = {};
        // Drive numbers count from 1 here (A: is 1), while the bits of the map count from 0.
        if (QueryFsInfo(d + 1, FSIL_ALLOC, &allocation, sizeof allocation) != NO_ERROR) continue;

        // install: a node that cannot be allocated fails the inventory.
        if (!AddDrive(letter, FreeBytesOf(allocation))) return FALSE;
        // The target is a position among the usable drives, not a letter number: with C: usable
        // and D: not ready, E: gets 1.
        if (letter == installState.bootDrive[0]) {
            for (ULONG g = 0; g < GROUP_COUNT; ++g) installState.groups[g].driveIndex = usable;
        }
        installState.driveLetters[usable][0] = letter;
        installState.driveLetters[usable][1] = '\0';
        ++usable;
    }
    return TRUE;
}
