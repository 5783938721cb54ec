// Where the drive inventory is kept, which differs between the builds:
// castor32 has one entry per drive letter in installState.drives; install a
// singly linked list of 13-byte nodes from the installer's heap, one per
// usable drive (profile/*/drive_table.cpp). Both are walked in drive-letter
// order, so the inventory, the space check and the install command give the
// same results in both builds.
#ifndef INSTALLER_ENGINE_DRIVE_TABLE_H
#define INSTALLER_ENGINE_DRIVE_TABLE_H

#include "shell/install_state.h"

// Records usable drive `letter` (added in ascending letter order) with its
// free bytes and nothing required. Null when the record cannot be had
// (install: the heap has no room).
DriveRecord* AddDrive(CHAR letter, ULONG freeBytes);

// The usable drives in letter order: the first, and the one after `drive`;
// null at the end.
DriveRecord* FirstDrive(void);
DriveRecord* NextDrive(const DriveRecord* drive);

// The usable drive whose letter is `letter`; null when there is none
// (letter 0 never matches).
DriveRecord* FindDrive(CHAR letter);

// Sets every record's requiredBytes to 0 (castor32: all 26 entries, the
// unusable ones included, so no stale figure survives anywhere).
void ClearRequiredBytes(void);

// Forgets every drive (install: gives the nodes back to the heap).
void FreeDriveTable(void);

#endif
