// ZEL paths onto host paths.
//
// "D:\DIR\File.txt" names a file on drive D. Components are matched without
// regard to letter case; "." and ".." are resolved by name and never climb
// above the drive's root; a forward slash counts as a separator.
//
// Wildcard characters (* and ?) are not part of a name: only DosFindFirst
// reads them, in its last component. A path of more than MAX_PATH_CHARS
// characters, or a component of more than MAX_NAME_CHARS, gives
// ERROR_FILENAME_EXCED_RANGE.
//
// What a path may reach on the host is the drive's confinement
// (confinement.h): a link that leads off the drive, or nowhere, is absent,
// and so is the label file at a drive's root.
//
// An answer of ERROR_NOT_READY is also reported as a hard error when the
// process has them enabled (DosError), as every call on that drive would.
#ifndef ZEL_CONTROL_PATHS_H
#define ZEL_CONTROL_PATHS_H

#include <zel/types.h>

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {
struct MachineConfig;
}

namespace zel::paths {

inline constexpr size_t MAX_PATH_CHARS = 259;
inline constexpr size_t MAX_NAME_CHARS = 255;

struct Resolved {
    APIRET error = 0;      // 0, or why the path cannot be used (3, 15, 21, 123, 206 ...)
    int drive = -1;        // 0 = A
    std::string root;      // host folder of the drive's root
    std::string hostPath;  // host path of the named file or folder
    std::string zelPath;   // the normalised ZEL path ("D:\DIR\FILE.TXT" as given, cleaned)
    bool exists = false;   // the last component exists
    bool isDir = false;    // ... and is a folder
    bool reserved = false; // the last component is absent to ZEL programs but
                           // taken on the host (the label file, a link that
                           // leads outside the drive, a dangling link): it
                           // cannot be created either
    bool isLink = false;   // ... exists, and was reached through a link
    // What the lookup learnt of the host on its way, so that the call that
    // asked need not ask again: the status of the last component when it
    // exists (a link followed), and of the folder that holds it (valid
    // unless the path names the root itself).
    struct stat status {};
    struct stat folderStatus {};
    bool folderKnown = false;
};

// Resolves a ZEL path. Each folder of the path is asked about once (lstat),
// the drive's root not at all unless nothing below it answers (the answer
// then tells a missing name from a drive that is not ready); the root's real
// path is looked for only when a link is met (confinement::rootRealPath).
//
// Resolves a ZEL path. Every folder of the path must exist (otherwise
// ERROR_PATH_NOT_FOUND); the last component may be missing, in which case
// hostPath names it in the letter case given and exists is false. A drive
// that is not on the machine gives ERROR_INVALID_DRIVE, an empty diskette
// drive ERROR_NOT_READY. A path without a drive names the current disk.
Resolved resolve(std::string_view zelPath);
// The same on a given snapshot of the machine (one call that resolves
// several paths sees one configuration).
Resolved resolve(const MachineConfig& machine, std::string_view zelPath);
// The same for a second path of one call (DosMove's new name, DosCopy's
// target) beside the first: when zelPath names an entry of the folder that
// `earlier` (resolved by the same call a moment before, without error)
// named its entry in, by the same spelling, that folder is taken as earlier
// found it and only the last component is asked about. Nothing is kept
// past the call, so nothing can go stale; what a walk of the folders would
// have met is what the earlier one met.
Resolved resolve(const MachineConfig& machine, std::string_view zelPath, const Resolved& earlier);
// The same up to the last component, which is checked as a name but not
// looked for: hostPath names it in the letter case given, exists is false
// whatever the host has there. For a call that makes a file it will look
// the name up again before the file takes it (ZelOpenNameless).
Resolved resolveFolderOf(const MachineConfig& machine, std::string_view zelPath);

// True when zelPath, spelled exactly as the host spells it, names a plain
// file (no link) on its drive: one host call, where resolve() asks once per
// component. A search below such a file fails with ERROR_PATH_NOT_FOUND
// whatever a resolution would meet on the way, since every folder of the
// path is there and each either leads on or hides what is below it; a walk
// that asks each of its files for subfolders pays little for that answer.
// False says nothing: resolve() then decides.
bool namesPlainFile(std::string_view zelPath);
bool namesPlainFile(const MachineConfig& machine, std::string_view zelPath);

// Case-insensitive lookups of names a folder does not hold by their exact
// spelling read the folder; this process keeps what it read, per folder, as
// long as the folder's stamp (inode, size, change and modification times)
// is unchanged. A listing read while the folder was changing (modified less
// than two seconds before) is read again next time, since a change within
// the same clock tick would leave the stamp as it was. Changes this process
// makes itself keep the listing current: each one is made inside a
// FolderChange, which updates the listing when nothing else changed the
// folder since the change began, and forgets it otherwise. (What this does
// not see: another process adding a name to the same folder within the same
// clock tick as one of this process's own changes. One program writes a
// folder at a time on a machine, so the listing stays right in practice.)
// A trusted listing at the folder's current stamp also answers that a name
// is not there at all (the last component of a path, most often a file a
// call is about to make), without a host call for its exact spelling; a
// name another process made in that clock tick is then met by the host's
// own refusal to create over it.
struct FolderStamp {
    bool valid = false;
    unsigned long long ino = 0, size = 0;
    long long mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FolderStamp&) const = default;
};

class FolderChange {
public:
    // For a change of the entry at hostPath (its folder and name).
    explicit FolderChange(const std::string& hostPath);
    // The same when the call has just resolved hostPath and so holds the
    // folder's status already (Resolved::folderStatus): it is taken as the
    // status before the change.
    FolderChange(const std::string& hostPath, const Resolved& resolved);
    ~FolderChange();
    FolderChange(const FolderChange&) = delete;
    FolderChange& operator=(const FolderChange&) = delete;
    // The entry now exists (added) or no longer does.
    void commit(bool exists);
    // The entry was renamed to newName in the same folder: one status of
    // the folder afterwards for both names, where a commit of each would
    // take the folder's status twice and begin the second change with a
    // third.
    void commitRename(const std::string& newName);

private:
    // The folder's listing, when this process keeps one and nothing else
    // changed the folder meanwhile, updated by `update` and given the
    // folder's new stamp; otherwise forgotten.
    template <typename Update>
    void finishChange(Update update);

    std::string folder_, name_;
    FolderStamp before_;
    bool committed_ = false;
};

}  // namespace zel::paths

#endif
