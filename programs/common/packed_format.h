// The packed file format of the toolkit's diskettes.
//
// A packed file is a fixed header followed by exactly one zstd frame that
// holds the original bytes. Every field is little-endian:
//
//   offset  size  field
//        0     8  magic "ZELPACK" followed by 0x1A
//        8     2  format version (FORMAT_VERSION)
//       10     2  reserved, 0
//       12     8  size of the original bytes
//       20     4  CRC-32 (IEEE 802.3, the common reflected form) of the original bytes
//       24        the zstd frame, and nothing after it
//
// A file is taken to be packed when it begins with the eight magic bytes;
// a file that only begins with part of them is an ordinary file. Once the
// magic is there, every other fault (short header, unknown version, damaged
// or cut-off frame, bytes after the frame, a size or checksum that does not
// match) makes the file corrupt: it is never mistaken for an ordinary file.
//
// Everything here is pure computation over memory (no files, no host
// calls), so the transfer utility and the host tools share it. Unpacking is
// either incremental (Unpacker: the caller feeds input in chunks of any size
// and receives the output in chunks, so a big file is never in memory whole)
// or whole (Decoder: one call for a file held in memory, the cheaper way for
// the many small files of a diskette).
#ifndef ZEL_PROGRAMS_PACKED_FORMAT_H
#define ZEL_PROGRAMS_PACKED_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zel::packed {

inline constexpr uint8_t MAGIC[8] = {'Z', 'E', 'L', 'P', 'A', 'C', 'K', 0x1A};
inline constexpr size_t MAGIC_SIZE = sizeof(MAGIC);
inline constexpr uint16_t FORMAT_VERSION = 1;
inline constexpr size_t HEADER_SIZE = 24;
// The zstd level used when none is given: the diskettes are written once and
// read many times, so a high level is worth its packing time.
inline constexpr int DEFAULT_LEVEL = 19;

struct Header {
    uint16_t version = FORMAT_VERSION;
    uint64_t originalSize = 0;
    uint32_t crc = 0;
};

enum class Status {
    Ok,                  // so far so good / the file is complete and correct
    Truncated,           // the input ended inside the header or the frame
    Corrupt,             // not a valid frame, bytes after the frame, bad header
    UnsupportedVersion,  // the header is from a later format version
    WrongSize,           // the frame holds more or fewer bytes than the header says
    WrongChecksum,       // the bytes do not match the header's CRC-32
    OutOfMemory,         // the decompressor could not be set up
    Stopped,             // the output sink asked to stop
};

const char* statusName(Status s);

// CRC-32 of n bytes, continuing from crc (start with 0).
uint32_t crc32(uint32_t crc, const void* data, size_t n);

// True when the first bytes of a file (n of them) carry the whole magic.
bool hasMagic(const void* data, size_t n);

// Writes the header into out[0 .. HEADER_SIZE).
void encodeHeader(const Header& h, uint8_t* out);
// Reads a header from n bytes: Truncated when n < HEADER_SIZE, Corrupt when
// the magic or the reserved field is wrong, UnsupportedVersion for a version
// other than FORMAT_VERSION.
Status decodeHeader(const uint8_t* data, size_t n, Header& out);

// Packs a whole buffer: header and frame. An empty buffer packs too. Throws
// std::bad_alloc (or std::runtime_error for a zstd failure) like any
// allocating call; level is a zstd level (1 .. 22).
std::vector<uint8_t> pack(const void* data, size_t n, int level = DEFAULT_LEVEL);

// Receives the unpacked bytes chunk by chunk; returns false to stop (for
// example when the write of the chunk failed).
using Sink = std::function<bool(const uint8_t* data, size_t n)>;

// The incremental unpacker. feed() the packed bytes in order, then finish()
// once the input has ended. Every call returns Ok or the first fault met;
// after a fault, every further call returns that same fault. Output is
// delivered only as far as it can still be right: more bytes than the header
// announces are never passed to the sink.
class Unpacker {
public:
    Unpacker();
    ~Unpacker();
    Unpacker(const Unpacker&) = delete;
    Unpacker& operator=(const Unpacker&) = delete;

    Status feed(const void* data, size_t n, const Sink& sink);
    // The input has ended: checks that the frame is complete and that the
    // size and the checksum match.
    Status finish();

    // Valid once the header has been read (headerRead()).
    bool headerRead() const { return headerDone_; }
    const Header& header() const { return header_; }
    uint64_t produced() const { return produced_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Header header_{};
    bool headerDone_ = false;
    uint8_t headerBuf_[HEADER_SIZE]{};
    size_t headerHave_ = 0;
    bool frameDone_ = false;
    uint64_t produced_ = 0;
    uint32_t crc_ = 0;
    Status fault_ = Status::Ok;
    std::unique_ptr<uint8_t[]> out_;  // not zero-filled: it is always written first
    size_t outSize_ = 0;

    Status fail(Status s);
};

// Unpacks whole packed files held in memory, one after the other, with one
// decompression context and one output buffer for all of them (keep one per
// thread). It answers as Unpacker does for the same bytes, except that a
// header whose size the frame cannot hold is WrongSize before anything is
// decompressed: more or less than the content size the frame records, or,
// in a frame that records none, more than its blocks can hold (128 KB a
// block). So a damaged header cannot make it allocate more than the frame
// allows.
class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // data holds header and frame (n bytes, the magic included). On Ok the
    // original bytes are data() .. data() + size(), until the next call.
    // The output buffer is the header's original size: callers that do not
    // want a big file in memory whole use Unpacker for it.
    Status unpack(const void* data, size_t n);
    const uint8_t* data() const { return buf_.get(); }
    size_t size() const { return size_; }
    // Valid after a call that got past the header.
    const Header& header() const { return header_; }
    // The output buffer's size; shrink gives it back when it has grown past
    // `keep` bytes.
    size_t capacity() const { return capacity_; }
    void shrink(size_t keep);
    // Unpacks with owner's decompression context instead of one of its own:
    // a context is big (about 160 KB) and a thread unpacks one file at a
    // time, so the decoders one thread keeps for the files it holds ready
    // can share one. owner must outlive this decoder and be used by the same
    // thread only.
    void useContextOf(Decoder& owner) { contextOwner_ = &owner; }

private:
    void* dctx_ = nullptr;  // ZSTD_DCtx, made on first use
    Decoder* contextOwner_ = nullptr;
    std::unique_ptr<uint8_t[]> buf_;
    size_t capacity_ = 0, size_ = 0;
    Header header_{};
};

// Unpacks a whole buffer into out (convenience over Unpacker).
Status unpack(const void* data, size_t n, std::vector<uint8_t>& out);

}  // namespace zel::packed

#endif
