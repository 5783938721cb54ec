// The drive inventory: which drives can receive a component group, and how
// much room each has. Taken once during start-up.
#ifndef INSTALLER_ENGINE_DRIVE_INVENTORY_H
#define INSTALLER_ENGINE_DRIVE_INVENTORY_H

#include <zel/dos.h>

#include "build_profile.h"

// Every drive from C: to Z: that the system reports, that answers the
// readiness probe and whose allocation can be queried goes into the drive
// table (letter, free bytes; drive_table.h) and, in ascending order, into
// installState.driveLetters. When the boot drive is among them, it becomes
// every group's target. False when the drive map cannot be had or (install)
// a drive's node cannot be allocated.
BOOL TakeDriveInventory(void);

// True unless the drive (an upper-case letter) reports that it is not
// ready; hard-error pop-ups are off for the probe.
BOOL IsDriveReady(CHAR letter);

// The free bytes of an allocation record, as a 32-bit count: 4 GiB or more
// is recorded as 0xFFFFFFFF, never wrapped (a wrapped figure would warn of a
// full drive that is nearly empty).
ULONG FreeBytesOf(const FsAllocation& allocation);

#endif
