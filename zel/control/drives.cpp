// Drives: the drive map, allocation and volume information, device
// parameters, hard errors, and the space accounting of capacity drives.
#include "control/drives.h"
#include "control/current_dir.h"

#include "control/confinement.h"
#include "control/geometry.h"
#include "control/handles.h"
#include "control/machine_snapshot.h"
#include "control/host_tree.h"
#include "control/threads.h"
#include "control/transcript.h"

#include <zel/dos.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace zel::drives {
namespace {

std::atomic<bool> hardErrors{true};

std::mutex usageLock;
std::map<std::string, uint64_t> usage;  // root folder -> used bytes

// A change counts on the drive only when its host path was made for the
// drive's current root: below it as written (the file may not exist yet, so
// no link is followed; paths::resolve built it from the root's own
// spelling), and never the root itself, which takes no room.
bool under(const std::string& path, const std::string& root) {
    return confinement::placeOf(path, root) == confinement::Place::Below;
}

}  // namespace

uint64_t capacityOf(const MachineConfig& m, int d) {
    if (d < 0 || d >= 26) return 0;
    const DriveConfig& dc = m.drives[d];
    if (dc.kind == DriveKind::Fixed) return dc.capacity;
    if (dc.kind == DriveKind::Diskette) {
        if (auto image = imageIn(m, d)) return image->volume.dataBytes;
        return geometry::ofSize(dc.disketteSize).dataBytes();
    }
    return 0;
}

std::shared_ptr<const diskimage::Mounted> imageIn(const MachineConfig& m, int d) {
    if (d < 0 || d >= 26 || m.drives[d].kind != DriveKind::Diskette) return nullptr;
    const std::string& disk = m.drives[d].diskette;
    if (!isImageDiskette(disk)) return nullptr;
    std::string error;
    return diskimage::mount(disk, diskimage::cacheFolderOf(m.folder), error);
}

APIRET writeProtected(const MachineConfig& m, int d) {
    if (d < 0 || d >= 26 || m.drives[d].kind != DriveKind::Diskette || !isImageDiskette(m.drives[d].diskette))
        return NO_ERROR;
    if (hardErrors.load()) {
        char event[32];
        std::snprintf(event, sizeof event, "harderror %c: %d", 'A' + d, ERROR_WRITE_PROTECT);
        transcript::line(event);
    }
    return ERROR_WRITE_PROTECT;
}

uint64_t usedBytes(const std::string& root) { return hosttree::regularBytes(root, LABEL_FILE); }

APIRET reserve(const MachineConfig& m, int d, const std::string& hostPath, uint64_t bytes) {
    uint64_t cap = capacityOf(m, d);
    std::string root = driveRoot(m, d);
    if (cap == 0 || !under(hostPath, root)) return NO_ERROR;
    std::lock_guard<std::mutex> g(usageLock);
    auto it = usage.find(root);
    if (it == usage.end()) it = usage.emplace(root, usedBytes(root)).first;
    if (bytes > cap || it->second > cap - bytes) return ERROR_DISK_FULL;
    it->second += bytes;
    return NO_ERROR;
}

void release(const MachineConfig& m, int d, const std::string& hostPath, uint64_t bytes) {
    if (bytes == 0 || capacityOf(m, d) == 0) return;
    std::string root = driveRoot(m, d);
    if (!under(hostPath, root)) return;
    std::lock_guard<std::mutex> g(usageLock);
    auto it = usage.find(root);
    // Not walked yet: the walk will see the change itself.
    if (it == usage.end()) return;
    it->second = it->second > bytes ? it->second - bytes : 0;
}

void forgetUsage() {
    std::lock_guard<std::mutex> g(usageLock);
    usage.clear();
}

Reservation::Reservation(const MachineConfig& m, int d, std::string hostPath)
    : machine_(m), drive_(d), hostPath_(std::move(hostPath)) {}

Reservation::~Reservation() { release(machine_, drive_, hostPath_, held_); }

APIRET Reservation::take(uint64_t bytes) {
    // Asked even for nothing: the first question walks the drive, before
    // the change is made.
    if (APIRET rc = reserve(machine_, drive_, hostPath_, bytes)) return rc;
    held_ += bytes;
    return NO_ERROR;
}

void Reservation::keepPart(uint64_t bytes) { held_ -= bytes < held_ ? bytes : held_; }

void Reservation::giveBack(uint64_t bytes) { release(machine_, drive_, hostPath_, bytes); }

APIRET notReady(int d) {
    if (hardErrors.load() && d >= 0 && d < 26) {
        char event[32];
        std::snprintf(event, sizeof event, "harderror %c: %d", 'A' + d, ERROR_NOT_READY);
        transcript::line(event);
    }
    return ERROR_NOT_READY;
}

namespace {

// Resolves a drive number (0 = current, 1 = A) to the drive and its root;
// returns the error for an absent or empty drive.
APIRET driveOf(const MachineConfig& m, ULONG disknum, int& d, std::string& root) {
    if (disknum > 26) return ERROR_INVALID_DRIVE;
    d = disknum == 0 ? m.boot - 'A' : static_cast<int>(disknum) - 1;
    if (m.drives[d].kind == DriveKind::None) return ERROR_INVALID_DRIVE;
    root = driveRoot(m, d);
    struct stat st;
    if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return notReady(d);
    return NO_ERROR;
}

// A volume label holds at most 11 characters; a longer label file is cut.
constexpr size_t MAX_LABEL_CHARS = 11;
// The 32-bit FNV-1a hash.
constexpr uint32_t FNV_OFFSET_BASIS = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;

std::string readLabel(const std::string& root) {
    std::string label;
    FILE* f = std::fopen((root + "/" + LABEL_FILE).c_str(), "re");
    if (!f) return label;
    char buf[64];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    for (size_t i = 0; i < n && buf[i] != '\n' && buf[i] != '\r' && buf[i] != '\0'; ++i) label += buf[i];
    if (label.size() > MAX_LABEL_CHARS) label.resize(MAX_LABEL_CHARS);
    return label;
}

ULONG serialOf(const std::string& label, const std::string& root) {
    // FNV-1a over the label and the folder: stable for one diskette, and
    // different for two diskettes that carry the same label.
    uint32_t h = FNV_OFFSET_BASIS;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= FNV_PRIME;
    };
    for (unsigned char c : label) mix(c);
    mix(0);
    // The folder's real path, so two spellings of one folder agree; a root
    // the host cannot resolve mixes in as it is written.
    std::string canon = root;
    if (char* real = ::realpath(root.c_str(), nullptr)) {
        canon = real;
        std::free(real);
    }
    for (unsigned char c : canon) mix(c);
    return h;
}

// Allocation units are capped so that units x sectors per unit x bytes per
// sector never passes the range of a ULONG: callers multiply the three in
// 32 bits, and a wrapped product would show a big drive as nearly full.
void fillAlloc(FSALLOCATE& a, uint64_t total, uint64_t avail, ULONG unitBytes, ULONG sectorBytes = 512) {
    uint64_t maxUnits = 0xFFFFFFFFull / unitBytes;
    uint64_t units = total / unitBytes, free = avail / unitBytes;
    a.idFileSystem = 0;
    a.cbSector = sectorBytes;
    a.cSectorUnit = unitBytes / sectorBytes;
    a.cUnit = static_cast<ULONG>(units > maxUnits ? maxUnits : units);
    a.cUnitAvail = static_cast<ULONG>(free > maxUnits ? maxUnits : free);
}

void fillParams(const MachineConfig& m, int d, BIOSPARAMETERBLOCK& b) {
    std::memset(&b, 0, sizeof b);
    const DriveConfig& dc = m.drives[d];
    if (auto image = imageIn(m, d)) {
        // An image answers with its boot sector's parameter block.
        const diskimage::BootParameters& p = image->volume.bpb;
        const geometry::Diskette& g = geometry::ofSize(dc.disketteSize);
        b.usBytesPerSector = p.bytesPerSector;
        b.bSectorsPerCluster = p.sectorsPerCluster;
        b.usReservedSectors = p.reservedSectors;
        b.cFATs = p.fats;
        b.cRootEntries = p.rootEntries;
        if (p.sectors <= 0xFFFF)
            b.cSectors = static_cast<USHORT>(p.sectors);
        else
            b.cLargeSectors = p.sectors;
        b.bMedia = p.media;
        b.usSectorsPerFAT = p.sectorsPerFat;
        b.usSectorsPerTrack = p.sectorsPerTrack;
        b.cHeads = p.heads;
        b.cCylinders = static_cast<USHORT>(p.sectors / (uint32_t{p.sectorsPerTrack} * p.heads));
        b.bDeviceType = g.deviceType;
    } else if (dc.kind == DriveKind::Diskette) {
        // A diskette drive answers with its size's row of the table, whether
        // or not a diskette is in it.
        const geometry::Diskette& g = geometry::ofSize(dc.disketteSize);
        b.usBytesPerSector = g.bytesPerSector;
        b.bSectorsPerCluster = g.sectorsPerCluster;
        b.usReservedSectors = g.reservedSectors;
        b.cFATs = g.fats;
        b.cRootEntries = g.rootEntries;
        b.cSectors = static_cast<USHORT>(g.sectors());
        b.bMedia = g.media;
        b.usSectorsPerFAT = g.sectorsPerFat;
        b.usSectorsPerTrack = g.sectorsPerTrack;
        b.cHeads = g.heads;
        b.cCylinders = g.cylinders;
        b.bDeviceType = g.deviceType;
    } else {
        b.usBytesPerSector = 512;
        b.usReservedSectors = 1;
        b.cFATs = 2;
        uint64_t bytes = dc.capacity;
        struct statvfs vfs;
        if (bytes == 0 && ::statvfs(dc.folder.c_str(), &vfs) == 0)
            bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
        uint64_t sectors = bytes / 512;
        if (sectors > 0xFFFFFFFFull) sectors = 0xFFFFFFFFull;
        b.bSectorsPerCluster = 8;
        b.cRootEntries = 512;
        b.bMedia = 0xF8;
        b.cHeads = 255;
        b.usSectorsPerTrack = 63;
        uint64_t fat = (sectors / 8 * 2 + 511) / 512;
        b.usSectorsPerFAT = static_cast<USHORT>(fat > 0xFFFF ? 0xFFFF : fat);
        if (sectors <= 0xFFFF) b.cSectors = static_cast<USHORT>(sectors);
        else b.cLargeSectors = static_cast<ULONG>(sectors);
        uint64_t cyl = sectors / (63 * 255);
        b.cCylinders = static_cast<USHORT>(cyl > 0xFFFF ? 0xFFFF : cyl);
        b.bDeviceType = DEVTYPE_FIXED;
        b.fsDeviceAttr = DEVATTR_NOTREMOVABLE;
    }
}

}  // namespace

}  // namespace zel::drives

using namespace zel;

extern "C" APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    threads::checkpoint();
    if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    ULONG map = 0;
    for (int d = 0; d < 26; ++d)
        if (m.drives[d].kind != DriveKind::None) map |= 1u << d;
    *pdisknum = static_cast<ULONG>(curdir::drive(m) + 1);
    *plogical = map;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
    threads::checkpoint();
    if (!pBuf) return ERROR_INVALID_PARAMETER;
    if (infolevel != FSIL_ALLOC && infolevel != FSIL_VOLSER) return ERROR_INVALID_LEVEL;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    int d = 0;
    std::string root;
    if (APIRET rc = drives::driveOf(m, disknum, d, root)) return rc;

    if (infolevel == FSIL_VOLSER) {
        if (cbBuf < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
        FSINFO info;
        std::memset(&info, 0, sizeof info);
        std::string label = drives::readLabel(root);
        auto image = drives::imageIn(m, d);
        info.ulVSN = image && image->volume.serial ? image->volume.serial : drives::serialOf(label, root);
        info.vol.cch = static_cast<BYTE>(label.size());
        std::memcpy(info.vol.szVolLabel, label.data(), label.size());
        std::memcpy(pBuf, &info, sizeof info);
        return NO_ERROR;
    }

    if (cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
    FSALLOCATE a;
    std::memset(&a, 0, sizeof a);
    uint64_t cap = drives::capacityOf(m, d);
    if (auto image = drives::imageIn(m, d)) {
        // What the image's FAT says, in its own allocation units.
        const diskimage::Volume& v = image->volume;
        drives::fillAlloc(a, v.dataBytes, v.freeBytes, static_cast<ULONG>(v.clusterBytes), v.bpb.bytesPerSector);
    } else if (cap) {
        uint64_t used = drives::usedBytes(root);
        {
            std::lock_guard<std::mutex> g(drives::usageLock);
            drives::usage[root] = used;
        }
        drives::fillAlloc(a, cap, used < cap ? cap - used : 0, 512);
    } else {
        struct statvfs vfs;
        if (::statvfs(root.c_str(), &vfs) != 0) return drives::notReady(d);
        drives::fillAlloc(a, static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize,
                          static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize, 4096);
    }
    std::memcpy(pBuf, &a, sizeof a);
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                                       ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                                       PULONG pcbDataLen) {
    threads::checkpoint();
    handles::Entry e;
    if (!handles::get(hDevice, e) || e.kind != handles::Kind::Device) return ERROR_INVALID_HANDLE;
    if (category != IOCTL_DISK) return ERROR_INVALID_CATEGORY;
    if (function != DSK_GETDEVICEPARAMS) return ERROR_INVALID_FUNCTION;
    if (!pData) return ERROR_INVALID_PARAMETER;
    if (cbDataLenMax < sizeof(BIOSPARAMETERBLOCK)) return ERROR_BUFFER_OVERFLOW;
    BYTE command = 0;
    if (pParams && cbParmLenMax >= 1) command = *static_cast<const BYTE*>(pParams);
    if (command > 1) return ERROR_INVALID_PARAMETER;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    int d = e.drive;
    if (d < 0 || d >= 26 || m.drives[d].kind == DriveKind::None) return ERROR_INVALID_DRIVE;
    // Command 0 asks about the drive itself, which answers whether or not a
    // diskette is in it; command 1 asks about the medium in it.
    if (command == 1) {
        std::string root = driveRoot(m, d);
        struct stat st;
        if (root.empty() || ::stat(root.c_str(), &st) != 0) return drives::notReady(d);
    }
    BIOSPARAMETERBLOCK b;
    drives::fillParams(m, d, b);
    std::memcpy(pData, &b, sizeof b);
    if (pcbDataLen) *pcbDataLen = sizeof b;
    if (pcbParmLen) *pcbParmLen = cbParmLenMax >= 1 ? 1 : 0;
    return NO_ERROR;
}

extern "C" APIRET APIENTRY DosError(ULONG error) {
    threads::checkpoint();
    if (error & ~static_cast<ULONG>(FERR_ENABLEHARDERR | FERR_DISABLEEXCEPTION)) return ERROR_INVALID_PARAMETER;
    drives::hardErrors.store((error & FERR_ENABLEHARDERR) != 0);
    return NO_ERROR;
}
