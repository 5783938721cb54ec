// The build profile of castor32, the installer for the newer (32-bit)
// system generation.
//
// The installer's sources are built twice: castor32 with this profile and
// install, the build for the older generation, with profile/install. Every
// file that behaves differently in the two builds includes build_profile.h
// and consults INSTALLER_16BIT or the names defined here; the data layouts
// that differ live in the small files beside this header (one per build,
// same names, same functions). No other file knows which build it is in.
//
// The system calls below are the ones whose older counterparts take other
// forms (16-bit handles and counts, older records); the installer makes
// them through these names, so that each call site is the same in both
// builds while the call itself is the system's own of that generation.
#ifndef INSTALLER_PROFILE_BUILD_PROFILE_H
#define INSTALLER_PROFILE_BUILD_PROFILE_H

#include <zel/zel.h>

#include "shell/switch_entry.h"

#define INSTALLER_16BIT 0

// The name the program was built as, for the profile's own tests.
#define INSTALLER_BUILD_NAME "castor32"

#define WORKER_STACK_SIZE 32768
#define WORKER_TEXT_SIZE 512  // workerText and workerText2

// Records of the calls below.
typedef FSALLOCATE FsAllocation;
typedef FSINFO FsVolumeInfo;
typedef FILEFINDBUF3 FindBuffer;

inline APIRET QueryCurrentDisk(PULONG disk, PULONG map) {
    return DosQueryCurrentDisk(disk, map);
}

inline APIRET QueryFsInfo(ULONG drive, ULONG level, PVOID buffer, ULONG size) {
    return DosQueryFSInfo(drive, level, buffer, size);
}

inline APIRET MakeDirectory(PCSZ path) {
    return DosCreateDir(path, nullptr);
}

// A new search for `pattern`; `search` is set to the handle on success.
inline APIRET FindFirst(PCSZ pattern, HDIR* search, ULONG attributes, FindBuffer* entry, PULONG count) {
    *search = HDIR_CREATE;
    return DosFindFirst(pattern, search, attributes, entry, sizeof *entry, count, FIL_STANDARD);
}

inline APIRET MakePipe(PHFILE readEnd, PHFILE writeEnd) {
    return DosCreatePipe(readEnd, writeEnd, 0);
}

// Waits until child `pid` has ended.
inline APIRET WaitForChild(PID pid) {
    RESULTCODES ended{};
    PID endedPid = 0;
    return DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &ended, &endedPid, pid);
}

// The current country's decimal separator, or 0 when it cannot be had.
inline CHAR QueryDecimalSeparator(void) {
    COUNTRYCODE country = {0, 0};  // the current country and code page
    COUNTRYINFO info = {};
    ULONG length = 0;
    if (DosQueryCtryInfo(sizeof info, &country, &info, &length) != NO_ERROR) return 0;
    return info.szDecimal[0];
}

// The main frame's entry in the switch list, titled with string titleId.
inline void AddSwitchEntry(HAB hab, HWND frame, ULONG titleId) {
    SWCNTRL entry;
    FillSwitchEntry(entry, hab, frame, titleId);
    WinAddSwitchEntry(&entry);
}

#endif
