// The handle table of a ZEL process. HFILE values index it; each entry owns
// one host descriptor (always close-on-exec). Handles 0, 1 and 2 start as
// copies of the host process's own standard descriptors; DosDupHandle onto
// them changes only this table, so what a child inherits follows the table
// while the host process's terminal output stays where it was.
#ifndef ZEL_CONTROL_HANDLES_H
#define ZEL_CONTROL_HANDLES_H

#include <zel/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zel {
struct MachineConfig;
}

namespace zel::pipeahead {
class State;
}

namespace zel::handles {

enum class Kind { Stream, File, PipeRead, PipeWrite, Device };

struct Entry {
    Kind kind = Kind::File;
    int fd = -1;           // host descriptor (-1 for a device handle)
    int drive = -1;        // drive index (0 = A) of a file or device
    std::string hostPath;  // host path of a file
    std::string zelPath;   // the ZEL name it was opened by
    ULONG openMode = 0;    // DosOpen's open mode
    bool writable = false;
    // A pipe's read end: its small reads (pipe_ahead.h), shared by its copies.
    std::shared_ptr<pipeahead::State> ahead;
    // A file on a fixed drive: the machine's configuration it was opened
    // under, which the handle's own calls (DosWrite, DosSetFileSize) use
    // where a path's call asks first whether machine.ini has changed. Kept
    // for as long as the handle is open; it cannot go stale in a way that
    // matters: the open descriptor stays on its file whatever the
    // configuration says later, so only the drive's capacity could differ,
    // and the system rewrites machine.ini for its diskette drives and shelf
    // only (a fixed drive's capacity changed by hand counts for the files
    // opened after the change). Null for a diskette drive's file, whose
    // calls keep asking: the diskette may have been changed under the
    // handle, and a write then must not count on the new one's room.
    std::shared_ptr<const MachineConfig> machine;
    // A file of ZelOpenNameless not named yet (nameless.h): hostPath is the
    // name it is to have, hidden the hidden name it has meanwhile ("" when
    // it has none).
    bool nameless = false;
    std::string hidden;
};

inline constexpr HFILE INVALID = 0xFFFFFFFFu;
inline constexpr int MAX_HANDLES = 256;

// Fills 0, 1, 2 from the host's standard descriptors. Called once at start.
void initStandard();
// Adds an entry at the lowest free handle >= 3; INVALID when the table is full
// (the caller keeps ownership of e.fd in that case).
HFILE add(const Entry& e);
// Copies the entry of h into out; false when h is not open.
bool get(HFILE h, Entry& out);
// Puts e at handle h (closing what h held). False when h is out of range.
// A pipe's read end put on 0, 1 or 2 is handed over (pipe_ahead.h): a child
// may receive it.
bool put(HFILE h, const Entry& e);
// Removes h, closing its descriptor. False when h is not open.
bool close(HFILE h);
// A nameless file's handle (Entry::nameless) now names hostPath: false when
// h no longer holds the descriptor fd.
bool named(HFILE h, int fd, const std::string& hostPath);
// Removes h without closing its descriptor, which out then owns. False when
// h is not open.
bool take(HFILE h, Entry& out);
// Host descriptor that a child should receive as its descriptor n (0..2),
// or -1 when the process's handle n is closed.
int standardFd(int n);

}  // namespace zel::handles

#endif
