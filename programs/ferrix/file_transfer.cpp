#include "file_transfer.h"

#include <algorithm>
#include <cstring>

namespace ferrix {
namespace {

namespace packed = zel::packed;

// The target folder's lock of the workspace, if it has one.
class TargetCall {
public:
    explicit TargetCall(Workspace& ws) : lock_(ws.targetFolder) {
        if (lock_) lock_->lock();
    }
    ~TargetCall() {
        if (lock_) lock_->unlock();
    }
    TargetCall(const TargetCall&) = delete;
    TargetCall& operator=(const TargetCall&) = delete;

private:
    std::mutex* lock_;
};

// The piece size of a streamed (big) packed file.
constexpr size_t CHUNK = 256 * 1024;

APIRET openSource(const std::string& source, HFILE& in) {
    ULONG action = 0;
    return DosOpen(source.c_str(), &in, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                   OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_SEQUENTIAL, nullptr);
}

// ifExists: OPEN_ACTION_REPLACE_IF_EXISTS, or OPEN_ACTION_FAIL_IF_EXISTS for
// a target that must be new.
APIRET openTarget(const std::string& target, ULONG ifExists, HFILE& out, Workspace& ws) {
    TargetCall call(ws);
    ULONG action = 0;
    return DosOpen(target.c_str(), &out, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | ifExists,
                   OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE | OPEN_FLAGS_SEQUENTIAL, nullptr);
}

// The start of the file, to see whether it carries the magic (an ordinary
// file is then copied whole by the system): `have` bytes at ws.input().
APIRET readMagic(HFILE in, Workspace& ws, size_t& have) {
    uint8_t* buf = ws.input(packed::MAGIC_SIZE);
    have = 0;
    while (have < packed::MAGIC_SIZE) {
        ULONG got = 0;
        APIRET rc = DosRead(in, buf + have, static_cast<ULONG>(packed::MAGIC_SIZE - have), &got);
        if (rc != NO_ERROR) return rc;
        if (got == 0) break;
        have += got;
    }
    return NO_ERROR;
}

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

// Unpacks the open packed file `in`, whose first `have` bytes are at
// ws.input(), into the open target `out`. The caller closes both and
// deletes the target on a failure.
APIRET unpackTo(HFILE in, HFILE out, ULONG listedSize, size_t have, Workspace& ws) {
    if (listedSize > WHOLE_LIMIT) {
        Streamer streamer(out);
        uint8_t* buf = ws.input(CHUNK, have);
        APIRET rc = NO_ERROR;
        while (have > 0 && rc == NO_ERROR) {
            rc = streamer.feed(buf, have);
            if (rc != NO_ERROR) return rc;
            ULONG got = 0;
            rc = DosRead(in, buf, static_cast<ULONG>(CHUNK), &got);
            have = got;
        }
        return rc != NO_ERROR ? rc : streamer.finish();
    }

    // The whole file in one read: a read of a file stops short only at its
    // end, so one byte more than the listing gave tells that it was all.
    size_t capacity = std::max<size_t>(listedSize, have) + 1;
    uint8_t* buf = ws.input(capacity, have);
    size_t n = have;
    while (true) {
        ULONG got = 0;
        APIRET rc = DosRead(in, buf + n, static_cast<ULONG>(capacity - n), &got);
        if (rc != NO_ERROR) return rc;
        n += got;
        if (n < capacity) break;
        capacity *= 2;  // it grew since it was listed
        buf = ws.input(capacity, n);
    }

    packed::Header header;
    packed::Status s = packed::decodeHeader(buf, n, header);
    if (s != packed::Status::Ok) return fromStatus(s, NO_ERROR);
    if (header.originalSize > WHOLE_LIMIT) {
        // Small on the diskette, big unpacked: streamed out of memory.
        Streamer streamer(out);
        APIRET rc = streamer.feed(buf, n);
        return rc != NO_ERROR ? rc : streamer.finish();
    }
    s = ws.decoder.unpack(buf, n);
    if (s != packed::Status::Ok) return fromStatus(s, NO_ERROR);
    return writeAll(out, ws.decoder.data(), ws.decoder.size());
}

// Unpacks into a target opened with ifExists; deletes it on a failure.
APIRET unpackInto(HFILE in, size_t have, ULONG listedSize, const std::string& target, HFILE out, Workspace& ws) {
    APIRET rc = unpackTo(in, out, listedSize, have, ws);
    APIRET closed = DosClose(out);
    if (rc == NO_ERROR) rc = closed;
    if (rc != NO_ERROR) {
        TargetCall call(ws);
        DosDelete(target.c_str());
    }
    return rc;
}

APIRET copyTo(const std::string& source, const std::string& target, ULONG option, Workspace& ws) {
    TargetCall call(ws);
    return DosCopy(source.c_str(), target.c_str(), option);
}

}  // namespace

uint8_t* Workspace::input(size_t n, size_t keep) {
    if (n > capacity_ || !in_) {
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[std::max(n, CHUNK)]);
        if (keep) std::memcpy(bigger.get(), in_.get(), keep);
        in_ = std::move(bigger);
        capacity_ = std::max(n, CHUNK);
    }
    return in_.get();
}

Outcome transferNew(const std::string& source, const std::string& target, ULONG listedSize, Workspace& ws) {
    Outcome o;
    HFILE in = 0;
    size_t have = 0;
    bool isPacked = false;
    // A file shorter than the magic cannot be packed: no need to look.
    if (listedSize >= packed::MAGIC_SIZE) {
        if ((o.rc = openSource(source, in)) != NO_ERROR) return o;
        if ((o.rc = readMagic(in, ws, have)) != NO_ERROR) {
            DosClose(in);
            return o;
        }
        isPacked = packed::hasMagic(ws.input(have, have), have);
        if (!isPacked) DosClose(in);
    }
    if (!isPacked) {
        // Without DCPY_EXISTING the system's copy refuses any name that is
        // taken; it writes the copy under a name of its own and renames it,
        // so a failed copy leaves nothing.
        APIRET rc = copyTo(source, target, 0, ws);
        if (rc == ERROR_ACCESS_DENIED)
            o.needsTurn = true;
        else if (rc != NO_ERROR)
            o.rc = rc;
        else
            o.madeNew = true;
        return o;
    }
    HFILE out = 0;
    APIRET rc = openTarget(target, OPEN_ACTION_FAIL_IF_EXISTS, out, ws);
    if (rc != NO_ERROR) {
        DosClose(in);
        // Taken by a file (110) or by a folder or a hidden entry (5).
        if (rc == ERROR_OPEN_FAILED || rc == ERROR_ACCESS_DENIED)
            o.needsTurn = true;
        else
            o.rc = rc;
        return o;
    }
    o.rc = unpackInto(in, have, listedSize, target, out, ws);
    DosClose(in);
    o.madeNew = o.rc == NO_ERROR;
    return o;
}

APIRET transferInTurn(const std::string& source, const std::string& target, ULONG listedSize, Workspace& ws) {
    // A folder of that name in the target is never replaced.
    {
        TargetCall call(ws);
        FILESTATUS3 st;
        if (DosQueryPathInfo(target.c_str(), FIL_STANDARD, &st, sizeof st) == NO_ERROR &&
            (st.attrFile & FILE_DIRECTORY))
            return ERROR_ACCESS_DENIED;
    }

    HFILE in = 0;
    APIRET rc = openSource(source, in);
    if (rc != NO_ERROR) return rc;
    size_t have = 0;
    if ((rc = readMagic(in, ws, have)) != NO_ERROR) {
        DosClose(in);
        return rc;
    }
    if (packed::hasMagic(ws.input(have, have), have)) {
        HFILE out = 0;
        rc = openTarget(target, OPEN_ACTION_REPLACE_IF_EXISTS, out, ws);
        if (rc == NO_ERROR) rc = unpackInto(in, have, listedSize, target, out, ws);
        DosClose(in);
        return rc;
    }
    DosClose(in);

    // An ordinary file: the system's copy, which keeps a program file
    // runnable. A failed transfer leaves no target file, whichever way the
    // file was stored: an unpacked file that failed half-way is removed, and
    // so is an older copy that a failed plain copy would otherwise leave
    // looking like a finished transfer.
    TargetCall call(ws);
    rc = DosCopy(source.c_str(), target.c_str(), DCPY_EXISTING);
    if (rc != NO_ERROR) DosDelete(target.c_str());
    return rc;
}

}  // namespace ferrix
