// zstd's decoder and zlib's CRC-32 as the control program's library carries
// them (zel/unpack.h). In a plain build both come from the system's static
// archives, linked in with their symbols hidden (zel/control/CMakeLists.txt):
// a process that also loads the system's shared libzstd or libz (the
// window system's PNG and font libraries do) keeps its calls there, and
// these never meet them.
#include <zel/unpack.h>

// For ZSTD_decompressBound and ZSTD_getFrameHeader (the library's advanced
// section).
#define ZSTD_STATIC_LINKING_ONLY
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace zel::unpack {

static_assert(CONTENT_SIZE_UNKNOWN == ZSTD_CONTENTSIZE_UNKNOWN && CONTENT_SIZE_ERROR == ZSTD_CONTENTSIZE_ERROR);
static_assert(FRAME_HEADER_SIZE_MAX == ZSTD_FRAMEHEADERSIZE_MAX);
static_assert(WINDOW_LOG_LIMIT_DEFAULT == ZSTD_WINDOWLOG_LIMIT_DEFAULT);

namespace {
ZSTD_DCtx* dctx(Context* c) { return reinterpret_cast<ZSTD_DCtx*>(c); }
}  // namespace

Context* createContext() { return reinterpret_cast<Context*>(ZSTD_createDCtx()); }

void freeContext(Context* c) { ZSTD_freeDCtx(dctx(c)); }

bool isError(size_t result) { return ZSTD_isError(result); }

Error errorOf(size_t result) {
    switch (ZSTD_getErrorCode(result)) {
        case ZSTD_error_memory_allocation: return Error::Memory;
        case ZSTD_error_dstSize_tooSmall: return Error::DestinationTooSmall;
        default: return Error::Other;
    }
}

size_t frameHeader(FrameHeader& out, const void* src, size_t n) {
    ZSTD_frameHeader h;
    size_t r = ZSTD_getFrameHeader(&h, src, n);
    if (r == 0) out = {h.frameContentSize, h.windowSize, h.frameType == ZSTD_skippableFrame};
    return r;
}

size_t frameCompressedSize(const void* src, size_t n) { return ZSTD_findFrameCompressedSize(src, n); }

unsigned long long frameContentSize(const void* src, size_t n) { return ZSTD_getFrameContentSize(src, n); }

unsigned long long decompressBound(const void* src, size_t n) { return ZSTD_decompressBound(src, n); }

size_t decompress(Context* c, void* dst, size_t capacity, const void* src, size_t n) {
    return ZSTD_decompressDCtx(dctx(c), dst, capacity, src, n);
}

size_t decompressStream(Context* c, void* dst, size_t capacity, size_t& dstPos, const void* src, size_t n,
                        size_t& srcPos) {
    ZSTD_outBuffer out{dst, capacity, dstPos};
    ZSTD_inBuffer in{src, n, srcPos};
    size_t r = ZSTD_decompressStream(dctx(c), &out, &in);
    dstPos = out.pos;
    srcPos = in.pos;
    return r;
}

size_t streamOutSize() { return ZSTD_DStreamOutSize(); }

uint32_t crc32(uint32_t crc, const void* data, size_t n) {
    return static_cast<uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(data), n));
}

}  // namespace zel::unpack
