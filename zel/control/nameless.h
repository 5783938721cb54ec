// Files that take their name only once they are whole.
//
// A copy (DosCopy) and a file written through ZelOpenNameless are made under
// no name and given theirs once complete: no reader ever finds a half-written
// file under the name it is to have, and a process killed half-way leaves
// none behind.
//
// On the host that is a file opened with O_TMPFILE in the target's folder and
// linked to its name when it is whole: a link of the descriptor itself where
// the process may make one (it needs the capability to search any folder),
// otherwise a link of /proc/self/fd/N, which needs none. Killed before, the
// process leaves nothing at all. Where the host cannot make one (a file
// system without O_TMPFILE, no /proc mounted), the file is made under a
// hidden name beside its target (".zel-copy." and six letters: a dot file,
// which the host's tools and ZEL listings show as hidden) and renamed; killed
// before, that hidden file remains.
//
// The first way is also the cheaper one on the host: a small file made under
// a name of its own and renamed costs a second directory entry and the
// rename (about 80 us a file of 32 KB here, against 57 us made nameless and
// linked, and 45 us for a plain create of the final name).
#ifndef ZEL_CONTROL_NAMELESS_H
#define ZEL_CONTROL_NAMELESS_H

#include <sys/types.h>

#include <string>

namespace zel::nameless {

// Creates a file in host folder `folder`, open for reading and writing, with
// the mode bits `mode` (the creation mask applies, as for open). fd receives
// its descriptor (close-on-exec); hidden receives "" for a nameless file, or
// the host path of the hidden name it has until it is named. hiddenName
// asks for the hidden name whatever the host can do (a file that will
// replace another is renamed over it, never missing meanwhile). 0, or the
// errno of the failure.
int create(const std::string& folder, mode_t mode, int& fd, std::string& hidden, bool hiddenName = false);

// Gives the file created by create() the host name `target`, in the same
// folder: 0, or the errno (EEXIST when something has that name and replace
// is false). With replace, what has that name is replaced in one step
// (rename), as a rename over it would. hidden is cleared once it is named.
// A nameless file is named while it is open; one under a hidden name may be
// closed first (fd is then not used).
int name(int fd, std::string& hidden, const std::string& target, bool replace);

// What a file that was never named leaves is removed (its hidden name); the
// descriptor is the caller's to close.
void discard(std::string& hidden);

// Tests: the ways this process makes and names its files, as on a host that
// lets it do less.
enum class Way {
    Best,         // what the host allows
    LinkByProc,   // nameless files, named through /proc
    HiddenNames,  // no nameless files
};
void useOnly(Way way);

}  // namespace zel::nameless

#endif
