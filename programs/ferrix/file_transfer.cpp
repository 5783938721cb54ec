#include "file_transfer.h"

#include <algorithm>
#include <cstring>

namespace ferrix {
namespace {

namespace packed = zel::packed;

// The piece size of a streamed (big) packed file.
constexpr size_t CHUNK = 256 * 1024;

// All of n bytes; a short write means the drive is full.
APIRET writeAll(HFILE out, const uint8_t* data, size_t n) {
    while (n > 0) {
        ULONG piece = static_cast<ULONG>(std::min<size_t>(n, 1u << 30));
        ULONG written = 0;
        APIRET rc = DosWrite(out, data, piece, &written);
        if (rc == NO_ERROR && written != piece) rc = ERROR_DISK_FULL;
        if (rc != NO_ERROR) return rc;
        data += piece;
        n -= piece;
    }
    return NO_ERROR;
}

APIRET fromStatus(packed::Status s, APIRET writeError) {
    switch (s) {
        case packed::Status::Ok: return NO_ERROR;
        case packed::Status::Stopped: return writeError;
        case packed::Status::OutOfMemory: return ERROR_NOT_ENOUGH_MEMORY;
        default: return ERROR_CRC;
    }
}

// Feeds packed bytes to an Unpacker that writes what it unpacks to out.
class Streamer {
public:
    explicit Streamer(HFILE out)
        : sink_([this, out](const uint8_t* data, size_t n) {
              writeError_ = writeAll(out, data, n);
              return writeError_ == NO_ERROR;
          }) {}
    APIRET feed(const uint8_t* data, size_t n) { return fromStatus(unpacker_.feed(data, n, sink_), writeError_); }
    APIRET finish() { return fromStatus(unpacker_.finish(), writeError_); }

private:
    packed::Unpacker unpacker_;
    APIRET writeError_ = NO_ERROR;
    packed::Sink sink_;
};

// The rest of a packed file of at most WHOLE_LIMIT bytes, in one read: a
// read of a file stops short only at its end, so one byte more than the
// listing gave tells that it was all. Unpacked whole unless its original is
// big; then it is streamed out of memory by finish. atEnd: the first read
// already stopped short, so the workspace holds the whole file.
void readWhole(HFILE in, ULONG listedSize, Workspace& ws, Prepared& p, bool atEnd) {
    size_t capacity = std::max<size_t>(listedSize, p.have) + 1;
    uint8_t* buf = ws.input(capacity, p.have);
    size_t n = p.have;
    while (!atEnd) {
        ULONG got = 0;
        p.bodyError = DosRead(in, buf + n, static_cast<ULONG>(capacity - n), &got);
        if (p.bodyError != NO_ERROR) return;
        n += got;
        if (n < capacity) break;
        capacity *= 2;  // it grew since it was listed
        buf = ws.input(capacity, n);
    }
    packed::Header header;
    packed::Status s = packed::decodeHeader(buf, n, header);
    if (s == packed::Status::Ok && header.originalSize > WHOLE_LIMIT) {
        p.data = buf;  // still packed: finish streams it
        p.size = n;
        p.streaming = true;
        return;
    }
    s = ws.decoder.unpack(buf, n);
    p.bodyError = fromStatus(s, NO_ERROR);
    p.data = ws.decoder.data();
    p.size = ws.decoder.size();
}

// Writes the prepared packed file into the open target.
APIRET writeUnpacked(HFILE out, Prepared& p) {
    if (p.stream) {
        Streamer streamer(out);
        uint8_t* buf = p.ws->input(CHUNK, p.have);
        size_t have = p.have;
        APIRET rc = NO_ERROR;
        while (have > 0) {
            if ((rc = streamer.feed(buf, have)) != NO_ERROR) return rc;
            ULONG got = 0;
            if ((rc = DosRead(p.stream, buf, static_cast<ULONG>(CHUNK), &got)) != NO_ERROR) return rc;
            have = got;
        }
        return streamer.finish();
    }
    if (p.bodyError != NO_ERROR) return p.bodyError;
    if (p.streaming) {
        Streamer streamer(out);
        APIRET rc = streamer.feed(p.data, p.size);
        return rc != NO_ERROR ? rc : streamer.finish();
    }
    return writeAll(out, p.data, p.size);
}

}  // namespace

uint8_t* Workspace::input(size_t n, size_t keep) {
    if (n > capacity_ || !in_) {
        size_t size = std::max(n, CHUNK);
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[size]);
        if (keep) std::memcpy(bigger.get(), in_.get(), keep);
        in_ = std::move(bigger);
        capacity_ = size;
    }
    return in_.get();
}

size_t Workspace::held() const { return capacity_ + decoder.capacity(); }

void Workspace::trim(size_t limit) {
    decoder.shrink(limit);
    if (capacity_ > limit) {
        in_.reset();
        capacity_ = 0;
    }
}

Prepared prepare(const std::string& source, ULONG listedSize, Workspace& ws) {
    Prepared p;
    p.ws = &ws;
    // A file shorter than the magic cannot be packed: the system's copy
    // opens it.
    if (listedSize < packed::MAGIC_SIZE) return p;

    HFILE in = 0;
    ULONG action = 0;
    p.sourceError =
        DosOpen(source.c_str(), &in, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_SEQUENTIAL, nullptr);
    if (p.sourceError != NO_ERROR) return p;

    // The start of the file, to see whether it carries the magic (an
    // ordinary file is then copied whole by the system). A small file is
    // read as listed by that same call: the packed files of a diskette are
    // small, and for an ordinary one the few kilobytes read for nothing cost
    // less than a call. A read of a file stops short only at its end, and
    // the host's read that fills the request is the one call it takes (one
    // byte more would take a second, which finds the end).
    size_t first = listedSize <= SMALL_FILE ? listedSize : packed::MAGIC_SIZE;
    uint8_t* buf = ws.input(first);
    ULONG got = 0;
    p.sourceError = DosRead(in, buf, static_cast<ULONG>(first), &got);
    if (p.sourceError == NO_ERROR) p.have = got;
    bool atEnd = got < first;
    p.packed = p.sourceError == NO_ERROR && packed::hasMagic(buf, p.have);
    if (p.packed && listedSize > WHOLE_LIMIT) {
        p.stream = in;
        return p;
    }
    if (p.packed) {
        readWhole(in, listedSize, ws, p, atEnd);
        DosClose(in);
    } else if (p.sourceError == NO_ERROR) {
        p.source = in;  // finish copies it as it is open
    } else {
        DosClose(in);
    }
    return p;
}

APIRET finish(const Item& item, Prepared& p) {
    // A folder of that name in the target is never replaced.
    bool replacing = false, readOnly = false;
    if (item.targetMayExist) {
        FILESTATUS3 st;
        if (DosQueryPathInfo(item.target.c_str(), FIL_STANDARD, &st, sizeof st) == NO_ERROR) {
            if (st.attrFile & FILE_DIRECTORY) {
                discard(p);
                return ERROR_ACCESS_DENIED;
            }
            replacing = true;
            readOnly = st.attrFile & FILE_READONLY;
        }
    }
    if (p.sourceError != NO_ERROR) return p.sourceError;

    APIRET rc = NO_ERROR;
    if (p.packed) {
        // A read-only target is refused as opening it for writing would be.
        if (readOnly) {
            discard(p);
            return ERROR_ACCESS_DENIED;
        }
        // Unpacked into a file that has no name yet, which takes the
        // target's once it is complete and its check has passed: an
        // interrupted run leaves the old target or none, never a short one,
        // and nothing of the new one. A new target unpacked in memory whole
        // is written and named by one call, which looks its name up once.
        if (!replacing && !p.stream && !p.streaming) {
            rc = p.bodyError != NO_ERROR ? p.bodyError
                                         : ZelWriteNewFile(item.target.c_str(), p.data, static_cast<ULONG>(p.size));
            discard(p);
            return rc;
        }
        HFILE out = 0;
        rc = ZelOpenNameless(item.target.c_str(), &out);
        if (rc == NO_ERROR) {
            rc = writeUnpacked(out, p);
            if (rc == NO_ERROR && replacing) {
                APIRET gone = DosDelete(item.target.c_str());
                if (gone != ERROR_FILE_NOT_FOUND) rc = gone;
            }
            if (rc == NO_ERROR) rc = ZelNameFile(out);
            APIRET closed = DosClose(out);
            if (rc == NO_ERROR) rc = closed;
            if (rc != NO_ERROR && (replacing || closed != NO_ERROR)) DosDelete(item.target.c_str());
        }
        discard(p);
        return rc;
    }

    // An ordinary file: the system's copy, which keeps a program file
    // runnable and names its copy only once it is whole. A failed
    // transfer leaves no target file, whichever way the file was stored: an
    // unpacked file that failed half-way is never put in place, and an older
    // copy that a failed plain copy would otherwise leave looking like a
    // finished transfer is removed.
    if (p.source) {
        rc = ZelCopyFromHandle(p.source, item.target.c_str(), DCPY_EXISTING);
        discard(p);
    } else {
        rc = DosCopy(item.source.c_str(), item.target.c_str(), DCPY_EXISTING);
    }
    if (rc != NO_ERROR) DosDelete(item.target.c_str());
    return rc;
}

void discard(Prepared& p) {
    if (p.stream) DosClose(p.stream);
    if (p.source) DosClose(p.source);
    p.stream = 0;
    p.source = 0;
}

}  // namespace ferrix
