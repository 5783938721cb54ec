// The platform's decoder of zstd frames and its CRC-32, carried by the
// control program's library: a program that unpacks files (the transfer
// utility) then loads no compression library of its own at every start.
//
// The calls are zstd's decompression calls and zlib's crc32_z under names of
// this namespace, with the same results: a size_t result is an error code
// when isError says so, and errorOf tells the few kinds apart that a caller
// acts on. zstd's own header describes each call in full.
#ifndef ZEL_UNPACK_H
#define ZEL_UNPACK_H

#include <cstddef>
#include <cstdint>

namespace zel::unpack {

// A decompression context (about 160 KB): one per thread at a time.
struct Context;

inline constexpr unsigned long long CONTENT_SIZE_UNKNOWN = ~0ULL;
inline constexpr unsigned long long CONTENT_SIZE_ERROR = ~0ULL - 1;
// The longest a frame's header can be.
inline constexpr size_t FRAME_HEADER_SIZE_MAX = 18;
// The largest window (as a power of two) a context sets up unless told
// otherwise: 128 MB.
inline constexpr unsigned WINDOW_LOG_LIMIT_DEFAULT = 27;

enum class Error { Memory, DestinationTooSmall, Other };

struct FrameHeader {
    unsigned long long contentSize = CONTENT_SIZE_UNKNOWN;  // as the frame records it
    unsigned long long windowSize = 0;
    bool skippable = false;  // a skippable frame, which holds no content
};

// nullptr when there is no memory for it.
Context* createContext();
// nullptr is fine.
void freeContext(Context* c);

bool isError(size_t result);
// What went wrong, for a result that isError.
Error errorOf(size_t result);

// 0 when the header was read into out, the bytes it still needs when n is
// too short for it, or an error.
size_t frameHeader(FrameHeader& out, const void* src, size_t n);
// The size of the first frame in src, or an error.
size_t frameCompressedSize(const void* src, size_t n);
// The content size the frame records, CONTENT_SIZE_UNKNOWN, or CONTENT_SIZE_ERROR.
unsigned long long frameContentSize(const void* src, size_t n);
// The most the frames in src can hold, or CONTENT_SIZE_ERROR.
unsigned long long decompressBound(const void* src, size_t n);

// Decompresses the whole frames of src into dst; the size written, or an error.
size_t decompress(Context* c, void* dst, size_t capacity, const void* src, size_t n);
// Decompresses from src + srcPos into dst + dstPos as far as either goes,
// moving both positions on; 0 when a frame is complete, otherwise a hint of
// the input still wanted, or an error.
size_t decompressStream(Context* c, void* dst, size_t capacity, size_t& dstPos, const void* src, size_t n,
                        size_t& srcPos);
// The output buffer size that lets decompressStream always make progress.
size_t streamOutSize();

// CRC-32 (IEEE 802.3, the common reflected form) of n bytes, continuing from
// crc (start with 0).
uint32_t crc32(uint32_t crc, const void* data, size_t n);

}  // namespace zel::unpack

#endif
