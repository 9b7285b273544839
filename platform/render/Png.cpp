// PNG encoding of RGB frames for screenshots and the share picture: 8-bit truecolour, no row filters,
// one IDAT holding a libdeflate zlib stream. Builds without libdeflate (the web) have no encoder.
#include <cstring>
#include <memory>

#include "platform/render/Render.h"

#if defined(BRINDEL_HAVE_DEFLATE) && BRINDEL_HAVE_DEFLATE
#include <libdeflate.h>
#endif

namespace gfx {

#if defined(BRINDEL_HAVE_DEFLATE) && BRINDEL_HAVE_DEFLATE
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// Length, type, data, CRC of type and data.
void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t size) {
    put32(out, uint32_t(size));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put32(out, libdeflate_crc32(0, out.data() + at, size + 4));
}

} // namespace

bool encodePng(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out) {
    out.clear();
    // One IDAT chunk holds at most 2^31 - 1 bytes; 1 GiB of raw pixels stays well under it.
    if (!rgb || width <= 0 || height <= 0) return false;
    const std::size_t rowBytes = std::size_t(width) * 3 + 1;
    if (rowBytes > (std::size_t(1) << 30) / std::size_t(height)) return false;
    const std::size_t rawSize = rowBytes * std::size_t(height);

    // Buffers are written whole before they are read: no zero-filling of megabytes.
    std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw.get() + rowBytes * std::size_t(y);
        row[0] = 0; // filter: none
        std::memcpy(row + 1, rgb + std::size_t(y) * std::size_t(width) * 3, rowBytes - 1);
    }

    // Level 1: flat UI pictures come out smaller than libpng's defaults and several times faster.
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    if (!c) return false;
    const std::size_t bound = libdeflate_zlib_compress_bound(c, rawSize);
    std::unique_ptr<uint8_t[]> z(new uint8_t[bound]);
    const std::size_t zSize = libdeflate_zlib_compress(c, raw.get(), rawSize, z.get(), bound);
    libdeflate_free_compressor(c);
    if (zSize == 0) return false;

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(zSize + 64);
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    const uint8_t rest[5] = {8, 2, 0, 0, 0}; // 8 bits, truecolour, deflate, adaptive filtering, no interlace
    ihdr.insert(ihdr.end(), rest, rest + 5);
    chunk(out, "IHDR", ihdr.data(), ihdr.size());
    chunk(out, "IDAT", z.get(), zSize);
    chunk(out, "IEND", nullptr, 0);
    return true;
}

#else

bool encodePng(const uint8_t*, int, int, std::vector<uint8_t>& out) {
    out.clear();
    return false;
}

#endif

} // namespace gfx
