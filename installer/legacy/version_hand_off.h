// The version hand-off of install: the same program file is what a user of
// the newer system may start from the first toolkit diskette. On a system
// of major version 20 or more it starts castor32 from the root of its own
// drive and ends, before it has an anchor block, a queue, a worker, an exit
// routine or a window; on the older system it goes on as the installer.
#ifndef INSTALLER_LEGACY_VERSION_HAND_OFF_H
#define INSTALLER_LEGACY_VERSION_HAND_OFF_H

#include <zel/types.h>

// A major version of this or more is the newer system.
#define HAND_OFF_VERSION 20
#define NEWER_INSTALLER "\\CASTOR32.EXE"
#define HAND_OFF_BLOCK_SIZE 520

// The running system's major version: 10 on every release of the older
// system, 20 on the newer one. Read once by ReadSystemVersion before the
// program entry runs; nothing writes it afterwards.
extern UCHAR systemMajorVersion;

// The run-time start-up's reading of systemMajorVersion from the global
// information segment (its major-version byte). Leaves 0 when the segment
// cannot be had, which counts as the older system.
void ReadSystemVersion(void);

// 1 when castor32 was started (or its start was attempted) and the program
// must end with exit code 0; 0 when this program installs by itself. The
// arguments are looked at only for the program's own path (argument 0):
// none of them is passed on, "/T" included. The started path is
// sourceDrive + "\CASTOR32.EXE", sourceDrive being the upper-cased drive of
// argument 0 (the current drive for a path without one).
ULONG VersionHandOff(int argc, char* argv[]);

// Fills `block` (HAND_OFF_BLOCK_SIZE bytes) as the program start expects it:
// cleared, the path as the child's argument 0, an empty argument string, and
// the block's end (the bytes at path length + 2 and + 3 zero).
void BuildHandOffBlock(PCHAR block, PCSZ path);

#endif
