// The packed-file reader. Oracle: the three ways of unpacking (the
// incremental Unpacker fed in chunks whose sizes the input chooses, the
// whole-file Decoder, and unpack()) agree on whether a file is sound, and on
// the same bytes when it is; a damaged file may be named by different kinds
// of damage depending on where each way noticed it (a frame cut by a chunk
// boundary looks truncated before it looks corrupt), and every kind of
// damage is the same answer to the transfer utility (a data error). A file
// they accept holds exactly the header's size and checksum, and packing what
// came out unpacks to it again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "packed_format.h"

using zel::packed::Status;

namespace {

// What a status means to a reader: sound, damaged, a later format, or out
// of memory.
int meaning(Status s) {
    switch (s) {
        case Status::Ok: return 0;
        case Status::UnsupportedVersion: return 2;
        case Status::OutOfMemory: return 3;
        case Status::Stopped: return 4;
        default: return 1;  // Truncated, Corrupt, WrongSize, WrongChecksum
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the chunk size of the incremental run.
    size_t chunk = static_cast<size_t>(data[0] % 64) + 1;
    ++data;
    --size;

    std::vector<uint8_t> whole;
    Status a = zel::packed::unpack(data, size, whole);

    zel::packed::Unpacker u;
    std::vector<uint8_t> streamed;
    Status b = Status::Ok;
    for (size_t at = 0; at < size && b == Status::Ok; at += chunk) {
        size_t n = size - at < chunk ? size - at : chunk;
        b = u.feed(data + at, n, [&](const uint8_t* p, size_t k) {
            streamed.insert(streamed.end(), p, p + k);
            return true;
        });
    }
    if (b == Status::Ok) b = u.finish();
    // Whatever was delivered never passes what the header announces.
    if (u.headerRead() && streamed.size() > u.header().originalSize) std::abort();

    if (meaning(a) != meaning(b)) std::abort();

    // The whole-file decoder only reads what carries the magic.
    if (zel::packed::hasMagic(data, size)) {
        zel::packed::Decoder d;
        Status c = d.unpack(data, size);
        if (meaning(c) != meaning(b)) std::abort();
        if (c == Status::Ok && (d.size() != whole.size() || (d.size() && std::memcmp(d.data(), whole.data(), d.size()))))
            std::abort();
    }

    if (a != Status::Ok) return 0;
    if (whole != streamed) std::abort();
    if (whole.size() != u.header().originalSize) std::abort();
    if (zel::packed::crc32(0, whole.data(), whole.size()) != u.header().crc) std::abort();
    std::vector<uint8_t> again;
    std::vector<uint8_t> repacked = zel::packed::pack(whole.data(), whole.size(), 1);
    if (zel::packed::unpack(repacked.data(), repacked.size(), again) != Status::Ok || again != whole) std::abort();
    return 0;
}
