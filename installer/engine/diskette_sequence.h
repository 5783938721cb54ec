// The main-thread half of an installation: asking for each diskette of the
// set in turn, recognising it by its volume label, learning the set's size
// from diskette 1, and opening the transfer status dialog once per diskette
// (which releases the worker for one pass).
#ifndef INSTALLER_ENGINE_DISKETTE_SEQUENCE_H
#define INSTALLER_ENGINE_DISKETTE_SEQUENCE_H

#include <zel/zel.h>

// Volume label of diskette n: "ZEL TLKT " and n in decimal.
#define DISKETTE_LABEL_PREFIX "ZEL TLKT "

// Runs the whole sequence. Returns after the pass of the last diskette,
// between passes once installCancelled is set, or at once when no group is
// selected (diskCount then stays 0). Main thread only.
void RunDisketteSequence(void);

// 0 when the volume in drive `drive` (letter, either case) carries the
// expected label (compared without regard to case); otherwise the
// comparison's result or the query's error. Hard-error pop-ups are off for
// the query, so an empty drive is just the wrong diskette.
ULONG CompareVolumeLabel(PCSZ expected, CHAR drive);

// The system's error number for data that is not valid.
#define ERROR_INVALID_DATA_NUMBER 13

// The number of diskettes of the set, from sourceDrive "\DISK.NUM" and the
// source drive's recommended geometry, into *count (at least 1). Returns 0,
// the error of opening or reading the file, or ERROR_INVALID_DATA_NUMBER
// when the field that applies holds no count (*count is then 0).
APIRET ReadDisketteCount(USHORT* count);

// The count held by the first `length` bytes of a DISK.NUM: the first field
// for a drive with 15 sectors per track, the second for any other. A field
// that holds no number or one below 1, or that is missing, gives 0.
USHORT ParseDisketteCount(const CHAR* bytes, ULONG length, BOOL fifteenSectors);

#endif
