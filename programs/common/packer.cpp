// Packing, for the host tools that write the diskettes (`zel pack`, `zel
// disks`): zstd's compressor, from the system's shared library. The transfer
// utility only unpacks (packed_format.cpp) and never loads it.
#include "packed_format.h"

#include <zstd.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace zel::packed {

std::vector<uint8_t> pack(const void* data, size_t n, int level) {
    std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    if (!cctx) throw std::bad_alloc();
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, level);
    // Our own CRC-32 covers the content; the frame records its size.
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 0);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_contentSizeFlag, 1);

    std::vector<uint8_t> out(HEADER_SIZE + ZSTD_compressBound(n));
    Header h;
    h.originalSize = n;
    h.crc = crc32(0, data, n);
    encodeHeader(h, out.data());
    size_t r = ZSTD_compress2(cctx.get(), out.data() + HEADER_SIZE, out.size() - HEADER_SIZE, n ? data : "", n);
    if (ZSTD_isError(r)) throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(r));
    out.resize(HEADER_SIZE + r);
    return out;
}

}  // namespace zel::packed
