// One file of a transfer: read from the diskette, unpacked when it is in the
// packed format, written into the target folder.
//
// Two ways, so that files can be transferred out of listing order without
// changing what a failed run leaves behind:
//
//   transferNew     for a target name that is free. It only ever creates the
//                   target (never opens or replaces an existing file), so it
//                   may run ahead of the files listed before it: if the run
//                   fails earlier in the listing, deleting what it made
//                   restores the folder exactly. When it finds the name taken
//                   after all (a file or a folder), it touches nothing and
//                   answers needsTurn.
//   transferInTurn  the transfer as the utility has always made it, for a
//                   target that may exist: only once every file before it
//                   has been transferred.
//
// Both give the same error numbers for the same fault, and both delete a
// target file whose transfer failed, so no partial file is left behind.
#ifndef PROGRAMS_FERRIX_FILE_TRANSFER_H
#define PROGRAMS_FERRIX_FILE_TRANSFER_H

#include <zel/dos.h>

#include "packed_format.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ferrix {

// A packed file up to this size is read whole and, when its original is no
// larger either, unpacked in one call; bigger ones are streamed in chunks so
// that memory stays bounded whatever the diskette holds.
inline constexpr size_t WHOLE_LIMIT = 64u << 20;

// What one thread keeps for all the files it transfers: the decompression
// context and the buffers, grown as needed and never shrunk.
class Workspace {
public:
    zel::packed::Decoder decoder;
    // Held around every call that looks up or changes a name in the target
    // folder, when several threads transfer (null otherwise). The platform
    // keeps one listing per folder for its case-insensitive lookups and
    // reads the folder again whenever a change to it overlapped another
    // call on it; one at a time, the listing stays current. Reading the
    // sources, unpacking and writing the open targets go on side by side.
    std::mutex* targetFolder = nullptr;
    // At least n bytes, not zero-filled (always read into first); the first
    // `keep` bytes survive a growth.
    uint8_t* input(size_t n, size_t keep = 0);

private:
    std::unique_ptr<uint8_t[]> in_;
    size_t capacity_ = 0;
};

struct Outcome {
    APIRET rc = NO_ERROR;
    bool madeNew = false;    // transferNew created the target file (it is complete)
    bool needsTurn = false;  // transferNew found the name taken: nothing was done
};

// source and target are ZEL paths; listedSize is the source's size as the
// listing gave it (the file is read to its end whatever it is now).
Outcome transferNew(const std::string& source, const std::string& target, ULONG listedSize, Workspace& ws);
APIRET transferInTurn(const std::string& source, const std::string& target, ULONG listedSize, Workspace& ws);

}  // namespace ferrix

#endif
