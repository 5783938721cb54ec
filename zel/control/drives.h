// Drives inside the control program: hard errors and the space accounting of
// drives that have a capacity (a fixed drive given one in the machine file,
// and every diskette, which holds what its size holds).
//
// Used bytes of such a drive are the sum of the sizes of the regular files
// under its root folder (symbolic links are not followed, the label file is
// not counted). They are walked once per process and root, then tracked by
// this process's own writes, size changes, copies and deletes; DosQueryFSInfo
// walks afresh. Other processes' writes are seen at that next fresh walk.
#ifndef ZEL_CONTROL_DRIVES_H
#define ZEL_CONTROL_DRIVES_H

#include <zel/types.h>

#include "control/machine.h"

#include <cstdint>
#include <string>

namespace zel::drives {

inline constexpr uint64_t DISKETTE_35_BYTES = 1457664;   // 2847 usable sectors of 512
inline constexpr uint64_t DISKETTE_525_BYTES = 1213952;  // 2371 usable sectors of 512

// Total bytes drive d may hold; 0 when it has no capacity (the host's free
// space counts then).
uint64_t capacityOf(const MachineConfig& m, int d);

// Sum of the regular files' sizes under a host folder, walked now.
uint64_t usedBytes(const std::string& root);

// Takes `bytes` more on drive d for a change to hostPath. Returns 0, or
// ERROR_DISK_FULL when the drive would pass its capacity (nothing is taken
// then). A drive without a capacity, or a hostPath that is not under the
// drive's current root (its diskette was changed meanwhile), always gives 0.
APIRET reserve(const MachineConfig& m, int d, const std::string& hostPath, uint64_t bytes);
// Gives back bytes taken by reserve (a failed change) or freed (a file made
// smaller or deleted).
void release(const MachineConfig& m, int d, const std::string& hostPath, uint64_t bytes);
// Forgets every walked figure (a new machine was attached).
void forgetUsage();

// DosError's flag for this process.
bool hardErrorsEnabled();
// Reports ERROR_NOT_READY on drive d: while hard errors are enabled the
// transcript receives "harderror X: 21". Returns ERROR_NOT_READY.
APIRET notReady(int d);

}  // namespace zel::drives

#endif
