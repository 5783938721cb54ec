// Diskette images: a diskette kept as one file, the FAT12 file system of a
// diskette byte for byte (what `zel disks --images` writes and the usual
// disk tools read).
//
// A diskette drive of the machine holds either a folder or an image file.
// An image is read by the small reader here, never through an outside
// tool, so that every ZEL program reads it the same way without anything
// installed on the host: the reader checks the whole file system when the
// image is first met (the boot sector, every directory, every file's
// cluster chain) and refuses a damaged image as a whole, with a message
// that names the damage; nothing is read from outside the image's bytes.
// A sound image is then unpacked once into a folder of the machine,
//
//   MACHINE/.zel-images/HASH-SIZE/     its files and folders, the label file
//
// keyed by the image's contents, so that the rest of the control program
// (paths, searches, copies) reads it as it reads a folder diskette. The
// folder is written to a temporary name and renamed when whole; it is never
// written back to the image. A diskette from an image is write protected:
// the control program refuses every change on it (drives.h).
//
// What the drive reports of an image comes from the image: its label (the
// root directory's label entry, else the boot sector's), its serial number
// and geometry (the boot sector's parameter block, which DosDevIOCtl
// returns) and its free space (the free clusters of its FAT).
#ifndef ZEL_CONTROL_DISKETTE_IMAGE_H
#define ZEL_CONTROL_DISKETTE_IMAGE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel::diskimage {

// The boot sector's parameter block, as far as the reader uses it.
struct BootParameters {
    uint16_t bytesPerSector = 0;
    uint8_t sectorsPerCluster = 0;
    uint16_t reservedSectors = 0;
    uint8_t fats = 0;
    uint16_t rootEntries = 0;
    uint32_t sectors = 0;
    uint8_t media = 0;
    uint16_t sectorsPerFat = 0;
    uint16_t sectorsPerTrack = 0;
    uint16_t heads = 0;
};

// One file or folder of an image.
struct Node {
    std::string name;  // as the directory entry spells it: "DISK.NUM"
    bool folder = false;
    uint32_t bytes = 0;
    uint16_t time = 0, date = 0;  // the entry's modification time and date
    std::vector<uint32_t> clusters;
    std::vector<Node> children;
};

// An image read and checked whole.
struct Volume {
    BootParameters bpb;
    std::string label;  // "" without one
    uint32_t serial = 0;
    uint64_t dataBytes = 0;  // what the data area holds
    uint64_t freeBytes = 0;  // of it, in free clusters
    uint64_t clusterBytes = 0;
    uint64_t dataOffset = 0;  // where cluster 2 starts in the image
    std::vector<Node> root;
};

// Reads and checks the file system of an image held in memory. false with
// a message ("the boot sector is not a diskette's", "SAMPLES\A.C: its
// cluster chain loops") when it is damaged.
bool parse(std::string_view image, Volume& out, std::string& error);

// Writes the files and folders of a parsed image under folder (which must
// exist), and the label file at its root.
bool unpackTo(std::string_view image, const Volume& v, const std::string& folder, std::string& error);

// An image that is in use: its checked volume and the folder it is
// unpacked in.
struct Mounted {
    std::string image;  // the image file
    std::string root;   // the unpacked folder
    Volume volume;
};

// The image at path, read, checked and unpacked below cacheFolder (made
// when missing), or null with a message. Kept per process while the image
// file is unchanged (device, inode, size, modification and change times).
std::shared_ptr<const Mounted> mount(const std::string& path, const std::string& cacheFolder, std::string& error);

// Where a machine keeps its unpacked images.
std::string cacheFolderOf(const std::string& machineFolder);

// The diskette entry names an image: a regular file (a folder diskette is
// a folder).
bool isImage(const std::string& path);

}  // namespace zel::diskimage

#endif
