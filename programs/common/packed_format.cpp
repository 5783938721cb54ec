#include "packed_format.h"

// zstd's decoder and the CRC-32 are the platform's (zel/unpack.h), so the
// transfer utility loads no compression library; packing is packer.cpp's.
#include <zel/unpack.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace zel::packed {
namespace {

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint64_t get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

const char* statusName(Status s) {
    switch (s) {
        case Status::Ok: return "ok";
        case Status::Truncated: return "truncated";
        case Status::Corrupt: return "corrupt";
        case Status::UnsupportedVersion: return "unsupported format version";
        case Status::WrongSize: return "wrong size";
        case Status::WrongChecksum: return "wrong checksum";
        case Status::OutOfMemory: return "out of memory";
        case Status::Stopped: return "stopped";
    }
    return "?";
}

uint32_t crc32(uint32_t crc, const void* data, size_t n) {
    // zlib's CRC-32 (same polynomial, reflected, started and finished
    // inverted), tuned for the processor.
    return unpack::crc32(crc, data, n);
}

bool hasMagic(const void* data, size_t n) {
    return n >= MAGIC_SIZE && std::memcmp(data, MAGIC, MAGIC_SIZE) == 0;
}

void encodeHeader(const Header& h, uint8_t* out) {
    std::memcpy(out, MAGIC, MAGIC_SIZE);
    put16(out + 8, h.version);
    put16(out + 10, 0);
    put64(out + 12, h.originalSize);
    put32(out + 20, h.crc);
}

Status decodeHeader(const uint8_t* data, size_t n, Header& out) {
    if (n < HEADER_SIZE) return Status::Truncated;
    if (!hasMagic(data, n) || get16(data + 10) != 0) return Status::Corrupt;
    out.version = get16(data + 8);
    if (out.version != FORMAT_VERSION) return Status::UnsupportedVersion;
    out.originalSize = get64(data + 12);
    out.crc = get32(data + 20);
    return Status::Ok;
}

struct Unpacker::Impl {
    unpack::Context* dctx = nullptr;
    // The first bytes of the frame, kept until its header can be read: the
    // content size it records must be the header's. zstd's streaming
    // decoder does not always check that size (whether it does depends on
    // where the input's chunks end), so without this a frame recording 3
    // bytes that holds none passed as a sound empty file in one run and was
    // corrupt in another.
    uint8_t frameHead[unpack::FRAME_HEADER_SIZE_MAX]{};
    size_t frameHave = 0;
    bool frameChecked = false;
    ~Impl() { unpack::freeContext(dctx); }
};

Unpacker::Unpacker() : impl_(std::make_unique<Impl>()) {}
Unpacker::~Unpacker() = default;

Status Unpacker::fail(Status s) {
    fault_ = s;
    return s;
}

Status Unpacker::feed(const void* data, size_t n, const Sink& sink) {
    if (fault_ != Status::Ok) return fault_;
    const uint8_t* p = static_cast<const uint8_t*>(data);

    if (!headerDone_) {
        size_t take = std::min(n, HEADER_SIZE - headerHave_);
        std::memcpy(headerBuf_ + headerHave_, p, take);
        headerHave_ += take;
        p += take;
        n -= take;
        if (headerHave_ < HEADER_SIZE) return Status::Ok;
        Status s = decodeHeader(headerBuf_, HEADER_SIZE, header_);
        if (s != Status::Ok) return fail(s);
        headerDone_ = true;
        // Set up the decompressor only for a file that really is one of ours;
        // zstd's default window limit (128 MB) bounds the memory a hostile
        // frame can make it take.
        impl_->dctx = unpack::createContext();
        if (!impl_->dctx) return fail(Status::OutOfMemory);
        outSize_ = unpack::streamOutSize();
        out_.reset(new uint8_t[outSize_]);
    }
    if (n == 0) return Status::Ok;
    if (frameDone_) return fail(Status::Corrupt);  // bytes after the frame

    if (!impl_->frameChecked) {
        Impl& f = *impl_;
        size_t take = std::min(n, sizeof f.frameHead - f.frameHave);
        std::memcpy(f.frameHead + f.frameHave, p, take);
        f.frameHave += take;
        unpack::FrameHeader zfh;
        size_t r = unpack::frameHeader(zfh, f.frameHead, f.frameHave);
        if (unpack::isError(r)) return fail(Status::Corrupt);
        if (r == 0) {
            f.frameChecked = true;
            // A skippable frame holds no content, as the whole-file decoder reads it.
            unsigned long long declared = zfh.skippable ? 0 : zfh.contentSize;
            if (declared != unpack::CONTENT_SIZE_UNKNOWN && declared != header_.originalSize)
                return fail(Status::WrongSize);
        }
        // Otherwise more of the frame header is needed; zstd keeps what it
        // is given meanwhile, so the bytes go on to it as usual.
    }

    size_t inPos = 0;
    while (true) {
        size_t outPos = 0;
        size_t r = unpack::decompressStream(impl_->dctx, out_.get(), outSize_, outPos, p, n, inPos);
        if (unpack::isError(r))
            return fail(unpack::errorOf(r) == unpack::Error::Memory ? Status::OutOfMemory : Status::Corrupt);
        if (outPos > 0) {
            if (outPos > header_.originalSize - produced_) return fail(Status::WrongSize);
            produced_ += outPos;
            crc_ = crc32(crc_, out_.get(), outPos);
            if (!sink(out_.get(), outPos)) return fail(Status::Stopped);
        }
        if (r == 0) {
            frameDone_ = true;
            if (inPos < n) return fail(Status::Corrupt);
            return Status::Ok;
        }
        // A full output buffer may hold back more; otherwise more input is needed.
        if (inPos == n && outPos < outSize_) return Status::Ok;
    }
}

Status Unpacker::finish() {
    if (fault_ != Status::Ok) return fault_;
    if (!headerDone_ || !frameDone_) return fail(Status::Truncated);
    if (produced_ != header_.originalSize) return fail(Status::WrongSize);
    if (crc_ != header_.crc) return fail(Status::WrongChecksum);
    return Status::Ok;
}

Decoder::Decoder() = default;
Decoder::~Decoder() { unpack::freeContext(static_cast<unpack::Context*>(dctx_)); }

void Decoder::shrink(size_t keep) {
    if (capacity_ <= keep) return;
    buf_.reset();
    capacity_ = size_ = 0;
}

namespace {

// What the incremental unpacker answers for a file the whole-file checks
// refused: a damaged block header is corrupt, a cut frame truncated, output
// past the header's size a wrong size, as Unpacker tells them apart.
Status streamedAnswer(const void* data, size_t n) {
    Unpacker u;
    Status s = u.feed(data, n, [](const uint8_t*, size_t) { return true; });
    if (s == Status::Ok) s = u.finish();
    return s == Status::Ok ? Status::Corrupt : s;
}

}  // namespace

Status Decoder::unpack(const void* data, size_t n) {
    size_ = 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // A file that holds part of the magic only is not packed at all; callers
    // look at the magic first, as Unpacker's callers do.
    Status s = decodeHeader(p, n, header_);
    if (s != Status::Ok) return s;
    p += HEADER_SIZE;
    n -= HEADER_SIZE;

    // Exactly one frame, and nothing after it.
    size_t frame = unpack::frameCompressedSize(p, n);
    if (unpack::isError(frame) || frame != n) return streamedAnswer(data, n + HEADER_SIZE);
    // A frame that records its size must agree with the header before the
    // header's size is trusted with an allocation.
    unsigned long long declared = unpack::frameContentSize(p, n);
    if (declared == unpack::CONTENT_SIZE_ERROR) return Status::Corrupt;
    // A frame whose window the incremental unpacker would not set up (more
    // than zstd's default limit, 128 MB) is refused here too, although one
    // call could decode it without the window: the same file must not be
    // sound to one reader and damaged to the other. The packer never writes
    // such a window.
    unpack::FrameHeader zfh;
    if (unpack::frameHeader(zfh, p, n) != 0) return Status::Corrupt;
    if (zfh.windowSize > (1ULL << unpack::WINDOW_LOG_LIMIT_DEFAULT) + 1) return Status::Corrupt;
    if (declared != unpack::CONTENT_SIZE_UNKNOWN && declared != header_.originalSize) return Status::WrongSize;
    // A frame that does not record it still holds at most what its blocks
    // can (128 KB each): a header announcing more is damaged, and is not
    // trusted with the allocation either.
    if (declared == unpack::CONTENT_SIZE_UNKNOWN) {
        unsigned long long most = unpack::decompressBound(p, n);
        if (most == unpack::CONTENT_SIZE_ERROR) return Status::Corrupt;
        if (header_.originalSize > most) return Status::WrongSize;
    }
    if (header_.originalSize > SIZE_MAX - 1) return Status::OutOfMemory;

    Decoder& owner = contextOwner_ ? *contextOwner_ : *this;
    if (!owner.dctx_) {
        owner.dctx_ = unpack::createContext();
        if (!owner.dctx_) return Status::OutOfMemory;
    }
    size_t want = static_cast<size_t>(header_.originalSize);
    if (want > capacity_ || !buf_) {
        // Not zero-filled: it is always written first.
        buf_.reset(new (std::nothrow) uint8_t[want ? want : 1]);
        capacity_ = buf_ ? want : 0;
        if (!buf_) return Status::OutOfMemory;
    }
    size_t r = unpack::decompress(static_cast<unpack::Context*>(owner.dctx_), buf_.get(), want, p, n);
    if (unpack::isError(r)) {
        switch (unpack::errorOf(r)) {
            case unpack::Error::Memory: return Status::OutOfMemory;
            case unpack::Error::DestinationTooSmall: return Status::WrongSize;
            case unpack::Error::Other: return Status::Corrupt;
        }
    }
    if (r != want) return Status::WrongSize;
    if (crc32(0, buf_.get(), want) != header_.crc) return Status::WrongChecksum;
    size_ = want;
    return Status::Ok;
}

Status unpack(const void* data, size_t n, std::vector<uint8_t>& out) {
    out.clear();
    Unpacker u;
    Status s = u.feed(data, n, [&out](const uint8_t* d, size_t k) {
        out.insert(out.end(), d, d + k);
        return true;
    });
    return s == Status::Ok ? u.finish() : s;
}

}  // namespace zel::packed
