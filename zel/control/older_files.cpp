// Drives and directories of the older system generation: DosQCurDisk,
// DosQFSInfo and DosMkDir2, over their newer counterparts. (DosFindFirst2
// lives with the other searches, in find.cpp.)
#include "control/fs.h"
#include "control/machine.h"
#include "control/machine_snapshot.h"
#include "control/threads.h"

#include <zel/older.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// The volume's creation date: when it got its label (the label file's
// time), or, for a volume without one, the time of its root folder.
void volumeCreation(USHORT usDrive, FDATE& date, FTIME& time) {
    const auto held = zel::machineSnapshot();
    const zel::MachineConfig& m = *held;
    int d = usDrive == 0 ? m.boot - 'A' : usDrive - 1;
    std::string root = zel::driveRoot(m, d);
    struct stat st {};
    if (::stat((root + "/" + zel::LABEL_FILE).c_str(), &st) != 0 && ::stat(root.c_str(), &st) != 0) {
        date.packed = zel::fs::FIRST_DATE;
        time.packed = 0;
        return;
    }
    zel::fs::packTime(st.st_mtim, date, time);
}

}  // namespace

using zel::threads::checkpoint;

extern "C" APIRET16 APIENTRY DosQCurDisk(PUSHORT pusDisk, PULONG pulLogicalDrives) {
    checkpoint();
    if (!pusDisk || !pulLogicalDrives) return ERROR_INVALID_PARAMETER;
    ULONG disk = 0, map = 0;
    APIRET rc = DosQueryCurrentDisk(&disk, &map);
    if (rc) return static_cast<APIRET16>(rc);
    *pusDisk = static_cast<USHORT>(disk);
    *pulLogicalDrives = map;
    return NO_ERROR;
}

// The newer call answers first, with a buffer of its own record's size, so
// the errors come in the same order; a short buffer of the older record is
// ERROR_BUFFER_OVERFLOW after them, as it is for the newer one.
extern "C" APIRET16 APIENTRY DosQFSInfo(USHORT usDrive, USHORT usInfoLevel, PBYTE pbInfo, USHORT cbInfo) {
    checkpoint();
    if (!pbInfo) return ERROR_INVALID_PARAMETER;
    if (usInfoLevel == FSIL_ALLOC) {
        FSALLOCATE a{};
        APIRET rc = DosQueryFSInfo(usDrive, FSIL_ALLOC, &a, sizeof a);
        if (rc) return static_cast<APIRET16>(rc);
        if (cbInfo < sizeof(FSALLOCATE16)) return ERROR_BUFFER_OVERFLOW;
        FSALLOCATE16 a16;
        a16.idFileSystem = a.idFileSystem;
        a16.cSectorUnit = a.cSectorUnit;
        a16.cUnit = a.cUnit;
        a16.cUnitAvail = a.cUnitAvail;
        a16.cbSector = a.cbSector;
        std::memcpy(pbInfo, &a16, sizeof a16);
        return NO_ERROR;
    }
    if (usInfoLevel == FSIL_VOLSER) {
        FSINFO info{};
        APIRET rc = DosQueryFSInfo(usDrive, FSIL_VOLSER, &info, sizeof info);
        if (rc) return static_cast<APIRET16>(rc);
        if (cbInfo < sizeof(FSINFO16)) return ERROR_BUFFER_OVERFLOW;
        FSINFO16 i16;
        std::memset(&i16, 0, sizeof i16);
        volumeCreation(usDrive, i16.fdateCreation, i16.ftimeCreation);
        i16.vol = info.vol;
        std::memcpy(pbInfo, &i16, sizeof i16);
        return NO_ERROR;
    }
    return ERROR_INVALID_LEVEL;
}

extern "C" APIRET16 APIENTRY DosMkDir2(PCSZ pszDirName, PEAOP2 peaop, ULONG ulReserved) {
    checkpoint();
    if (peaop || ulReserved != 0) return ERROR_INVALID_PARAMETER;
    return static_cast<APIRET16>(DosCreateDir(pszDirName, nullptr));
}
