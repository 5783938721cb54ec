// The machine of this process as the control program's own calls take it:
// shared, never copied. Each call of the system asks for it once; a snapshot
// given out never changes, and a change of machine.ini makes a new one.
#ifndef ZEL_CONTROL_MACHINE_SNAPSHOT_H
#define ZEL_CONTROL_MACHINE_SNAPSHOT_H

#include "control/machine.h"

#include <memory>

namespace zel {

// What currentMachine() returns a copy of, after the same check of
// machine.ini (one host status call).
std::shared_ptr<const MachineConfig> machineSnapshot();

// diskimage::isImage for the diskette of a drive, a folder's verdict
// remembered until machine.ini changes (machine.cpp says why that is safe).
bool isImageDiskette(const std::string& path);

}  // namespace zel

#endif
