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

#include "control/diskette_image.h"
#include "control/machine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zel::drives {

// Total bytes drive d may hold (a diskette: its size's capacity in the
// table of control/geometry.h); 0 when it has no capacity (the host's free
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

// The room one change takes on drive d, given back unless the change is
// kept. Every error exit of the change then gives it back by returning:
//
//   drives::Reservation room(m, d, hostPath);
//   if (APIRET rc = room.take(growth)) return rc;   // nothing taken then
//   if (... fails ...) return error;                // the guard gives it back
//   room.keep();                                    // the change is made
//
// keepPart(n) keeps n of the bytes at once, for a part of the change that
// stays made whatever happens later (a file a tree copy has replaced: a
// failure afterwards cannot bring the old one back). giveBack(n) gives back
// bytes the change freed (a file it made smaller) at once. The machine
// configuration must outlive the guard.
class Reservation {
public:
    Reservation(const MachineConfig& m, int d, std::string hostPath);
    ~Reservation();
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    // reserve() of `bytes` more; 0 or ERROR_DISK_FULL.
    APIRET take(uint64_t bytes);
    void keepPart(uint64_t bytes);
    void keep() { held_ = 0; }
    void giveBack(uint64_t bytes);

private:
    const MachineConfig& machine_;
    int drive_;
    std::string hostPath_;
    uint64_t held_ = 0;  // taken and not yet kept: given back at the end
};

// A diskette from an image file (control/diskette_image.h) is write
// protected: every change on it (a file opened for writing, created,
// replaced, deleted, moved or copied onto it, a folder made or removed)
// fails with ERROR_WRITE_PROTECT before anything is done, and while hard
// errors are enabled the transcript receives "harderror X: 19". Returns 0
// for any other drive.
APIRET writeProtected(const MachineConfig& m, int d);

// The image in diskette drive d, or null (a folder, an empty drive, a
// damaged image).
std::shared_ptr<const diskimage::Mounted> imageIn(const MachineConfig& m, int d);

// Reports ERROR_NOT_READY on drive d: while hard errors are enabled the
// transcript receives "harderror X: 21". Returns ERROR_NOT_READY.
APIRET notReady(int d);

}  // namespace zel::drives

#endif
