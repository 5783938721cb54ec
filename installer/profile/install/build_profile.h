// The build profile of install, the installer built for the older (16-bit)
// system generation. See profile/castor32/build_profile.h for how the two
// profiles are used; this one differs from it in:
//
// - no /T switch: the transfer always runs (the program entry begins with
//   the version hand-off instead of the argument scan);
// - workerEvent is a RAM semaphore in the program's data;
// - the group labels and the drive table come from a heap that
//   initialisation creates: labels as copies of their text, the drives as
//   a linked list of 13-byte nodes (group_labels.cpp, drive_table.cpp here);
// - a 16384-byte worker stack and 256-character worker texts;
// - the older generation's calls below, in their older forms;
// - its own directory table, resources and desktop-object table, chosen
//   in the files that hold them;
// - the worker's shortened last pass, and the command file of deferred
//   desktop objects in place of the desktop phase (legacy/).
#ifndef INSTALLER_PROFILE_BUILD_PROFILE_H
#define INSTALLER_PROFILE_BUILD_PROFILE_H

#include <zel/older.h>
#include <zel/zel.h>

#include "shell/switch_entry.h"

#define INSTALLER_16BIT 1

#define INSTALLER_BUILD_NAME "install"

#define WORKER_STACK_SIZE 16384
#define WORKER_TEXT_SIZE 256  // workerText and workerText2

typedef FSALLOCATE16 FsAllocation;
typedef FSINFO16 FsVolumeInfo;
typedef FILEFINDBUF16 FindBuffer;

inline APIRET QueryCurrentDisk(PULONG disk, PULONG map) {
    USHORT current = 0;
    APIRET rc = DosQCurDisk(&current, map);
    *disk = current;
    return rc;
}

inline APIRET QueryFsInfo(ULONG drive, ULONG level, PVOID buffer, ULONG size) {
    return DosQFSInfo(static_cast<USHORT>(drive), static_cast<USHORT>(level), static_cast<PBYTE>(buffer),
                      static_cast<USHORT>(size));
}

inline APIRET MakeDirectory(PCSZ path) {
    return DosMkDir2(path, nullptr, 0);
}

// The search goes on with DosFindNext and DosFindClose, which serve both
// generations' searches.
inline APIRET FindFirst(PCSZ pattern, HDIR* search, ULONG attributes, FindBuffer* entry, PULONG count) {
    HDIR16 handle = HDIR_CREATE16;
    USHORT found = static_cast<USHORT>(*count);
    APIRET rc = DosFindFirst2(pattern, &handle, static_cast<USHORT>(attributes), entry, sizeof *entry, &found,
                              FIL_STANDARD, 0);
    *search = handle;
    *count = found;
    return rc;
}

inline APIRET MakePipe(PHFILE readEnd, PHFILE writeEnd) {
    HFILE16 r = 0, w = 0;
    APIRET rc = DosMakePipe(&r, &w, 0);
    *readEnd = r;
    *writeEnd = w;
    return rc;
}

inline APIRET WaitForChild(PID pid) {
    RESULTCODES16 ended{};
    PID16 endedPid = 0;
    return DosCwait(DCWA_PROCESS, DCWW_WAIT, &ended, &endedPid, static_cast<PID16>(pid));
}

inline CHAR QueryDecimalSeparator(void) {
    COUNTRYCODE16 country = {0, 0};
    COUNTRYINFO16 info = {};
    USHORT length = 0;
    if (DosGetCtryInfo(sizeof info, &country, &info, &length) != NO_ERROR) return 0;
    return info.szDecimal[0];
}

// The switch-list entry of the session manager, which the older system
// offers only by ordinal: ZELSM's entry 9, with the older switch-control
// record cleared to zero.
inline void AddSwitchEntry(HAB hab, HWND frame, ULONG titleId) {
    SWCNTRL16 entry;
    FillSwitchEntry(entry, hab, frame, titleId);
    CHAR failed[16];
    HMODULE16 module = 0;
    PFN procedure = nullptr;
    if (DosLoadModule(failed, sizeof failed, ZELSM_MODULE, &module) != NO_ERROR) return;
    if (DosGetProcAddr(module, ORDINAL16(ZELSM_ORDINAL_ADDSWITCHENTRY), &procedure) != NO_ERROR) return;
    reinterpret_cast<PFNADDSWITCHENTRY16>(procedure)(&entry);
}

#endif
