// The boot drive's letter, as the global information segment names it.
#ifndef PROGRAMS_COMMON_BOOT_DRIVE_H
#define PROGRAMS_COMMON_BOOT_DRIVE_H

namespace programs {

// 'A' to 'Z'; 'C' when the segment cannot be had.
char bootDrive();

}  // namespace programs

#endif
