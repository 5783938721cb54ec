// One file of a transfer, in two halves that may run on different threads:
//
//   prepare  reads the file from the diskette: opens it, looks for the magic
//            of the packed format, and for a packed file reads it whole and
//            unpacks it into memory (a big one is left open, to be streamed).
//            It touches nothing in the target folder.
//   finish   writes the target: the system's copy of the open file for an
//            ordinary one (ZelCopyFromHandle); for a
//            packed one, the unpacked bytes written to a new file that has
//            no name yet (ZelWriteNewFile, or ZelOpenNameless when it is
//            streamed or replaces a file), which takes the target's place
//            once it is complete and checked.
//
// Together they make the calls of a transfer that takes both halves at once,
// and every fault gives the same error number at the same point: a fault in
// opening the source or reading its magic comes before the target is
// touched; a fault in reading the rest or unpacking it comes after the
// nameless file is opened, which then goes, and the target is deleted, as it
// is after any failed transfer, so no partial file is ever left behind.
#ifndef PROGRAMS_FERRIX_FILE_TRANSFER_H
#define PROGRAMS_FERRIX_FILE_TRANSFER_H

#include <zel/dos.h>

#include "packed_format.h"
#include "transfer_item.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ferrix {

// A packed file up to this size is read whole and, when its original is no
// larger either, unpacked in one call; bigger ones are streamed in chunks so
// that memory stays bounded whatever the diskette holds.
inline constexpr size_t WHOLE_LIMIT = 4u << 20;
// A small file: listed at up to this size, it is read whole by the read that
// looks for the magic, and it is what the reader threads take
// (ordered_run.cpp); a bigger one is left to the writer.
inline constexpr ULONG SMALL_FILE = 64u << 10;

// What one thread keeps for a file it prepares: the decoder (its output
// buffer, and a decompression context of its own or the one it shares with
// the thread's other workspaces) and the input buffer, grown as needed. What
// a Prepared points into stays valid until the next prepare with it.
class Workspace {
public:
    zel::packed::Decoder decoder;
    // At least n bytes, not zero-filled (always read into first); the first
    // `keep` bytes survive a growth.
    uint8_t* input(size_t n, size_t keep = 0);
    // The bytes its buffers hold; trim gives them back past `limit`.
    size_t held() const;
    void trim(size_t limit);

private:
    std::unique_ptr<uint8_t[]> in_;
    size_t capacity_ = 0;
};

struct Prepared {
    APIRET sourceError = NO_ERROR;  // opening the source or reading its magic
    bool packed = false;
    // A packed file read whole: bodyError (reading the rest, or unpacking)
    // or the unpacked bytes.
    APIRET bodyError = NO_ERROR;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A big packed file: still open, its first `have` bytes in the
    // workspace; finish (or close) streams and closes it.
    HFILE stream = 0;
    // An ordinary file: still open, for finish to copy (and close), so that
    // the system neither looks it up nor opens it again.
    HFILE source = 0;
    bool streaming = false;
    size_t have = 0;
    Workspace* ws = nullptr;
};

// source is a ZEL path; listedSize its size as the listing gave it (the file
// is read to its end whatever it is now).
Prepared prepare(const std::string& source, ULONG listedSize, Workspace& ws);
// A folder or a read-only file of the target's name is never replaced
// (ERROR_ACCESS_DENIED); it is looked for unless item.targetMayExist is
// false.
APIRET finish(const Item& item, Prepared& p);
// A prepared file that will not be finished.
void discard(Prepared& p);

}  // namespace ferrix

#endif
