// PNG encoding of frames for screenshots and the share picture: 8-bit truecolour, no row filters, one
// IDAT holding a zlib stream. Rows are read straight from the RGB or RGBA pixels in strips of a few
// hundred kilobytes, each strip deflated by libdeflate at level 1 on one of a few threads; no copy of the
// whole frame is ever made. Builds without libdeflate (the web) have no encoder.
//
// libdeflate only writes whole streams, so strips are joined the way a sync flush joins them: zlib's
// inflate walks each strip's blocks (Z_BLOCK) to find where its last block starts and ends, the last
// block's "final" bit is cleared, and an empty stored block brings the stream back to a byte boundary.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/render/Render.h"

#if defined(BRINDEL_HAVE_DEFLATE) && BRINDEL_HAVE_DEFLATE
#include <libdeflate.h>
#include <zlib.h>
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

// About 256 kB of raw rows a strip: it stays in cache while it is built and deflated, and the few
// hundred bytes each strip costs in Huffman tables and lost matches stay far below 1 % of the file.
constexpr std::size_t kStripBytes = 256 * 1024;
constexpr unsigned kMaxThreads = 4;

struct Strip {
    std::vector<uint8_t> deflated; // raw deflate, ending on a byte boundary
    uint32_t adler = 1;
    std::size_t rawSize = 0;
    bool ok = false;
};

// Turns a complete raw deflate stream into one more can follow: clears the final bit of its last block
// and appends an empty stored block. `scratch` takes the inflated bytes (`rawSize` of them).
bool makeJoinable(std::vector<uint8_t>& d, uint8_t* scratch, std::size_t rawSize) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = d.data();
    zs.avail_in = uInt(d.size());
    zs.next_out = scratch;
    zs.avail_out = uInt(rawSize);
    // Bit offsets: where the block being decoded starts, and where the last one ends. At a block
    // boundary inflate says how many bits of the last byte it read are unused, and whether the block it
    // left was the last.
    std::size_t lastHeader = 0, end = 0;
    bool ended = false;
    while (!ended && inflate(&zs, Z_BLOCK) == Z_OK) {
        if (!(zs.data_type & 128)) continue;
        const std::size_t at = std::size_t(zs.total_in) * 8 - std::size_t(zs.data_type & 7);
        if (zs.data_type & 64)
            end = at, ended = true;
        else
            lastHeader = at;
    }
    const bool whole = ended && zs.total_out == rawSize && (end + 7) / 8 == d.size();
    inflateEnd(&zs);
    if (!whole || d.empty()) return false;
    const int unused = int(d.size() * 8 - end);
    d[lastHeader / 8] &= uint8_t(~(1u << (lastHeader % 8)));
    // The stored block's three header bits (all zero) go in the padding when it has room.
    if (unused > 0) d.back() &= uint8_t((1u << (8 - unused)) - 1);
    if (unused < 3) d.push_back(0);
    const uint8_t stored[4] = {0x00, 0x00, 0xFF, 0xFF};
    d.insert(d.end(), stored, stored + 4);
    return true;
}

struct Job {
    const uint8_t* px;
    int width, height, channels, stripRows, strips;
    std::vector<Strip>* out;
    std::atomic<int> next{0};

    void run() {
        libdeflate_compressor* c = libdeflate_alloc_compressor(1);
        if (!c) return;
        const std::size_t rowBytes = std::size_t(width) * 3 + 1;
        const std::size_t most = rowBytes * std::size_t(stripRows);
        std::unique_ptr<uint8_t[]> raw(new uint8_t[most]);
        const std::size_t bound = libdeflate_deflate_compress_bound(c, most);
        std::unique_ptr<uint8_t[]> z(new uint8_t[bound]);
        for (int s; (s = next.fetch_add(1)) < strips;) {
            Strip& strip = (*out)[std::size_t(s)];
            const int y0 = s * stripRows, rows = std::min(stripRows, height - y0);
            const std::size_t size = rowBytes * std::size_t(rows);
            for (int k = 0; k < rows; ++k) {
                uint8_t* row = raw.get() + rowBytes * std::size_t(k);
                const uint8_t* src = px + std::size_t(y0 + k) * std::size_t(width) * std::size_t(channels);
                row[0] = 0; // filter: none
                if (channels == 3) {
                    std::memcpy(row + 1, src, rowBytes - 1);
                } else {
                    uint8_t* d = row + 1;
                    for (int x = 0; x < width; ++x, d += 3, src += 4)
                        d[0] = src[0], d[1] = src[1], d[2] = src[2];
                }
            }
            strip.rawSize = size;
            strip.adler = uint32_t(libdeflate_adler32(1, raw.get(), size));
            const std::size_t n = libdeflate_deflate_compress(c, raw.get(), size, z.get(), bound);
            if (n == 0) continue;
            strip.deflated.assign(z.get(), z.get() + n);
            strip.ok = s + 1 == strips || makeJoinable(strip.deflated, raw.get(), size);
        }
        libdeflate_free_compressor(c);
    }
};

bool encode(const uint8_t* px, int width, int height, int channels, unsigned threads,
            std::vector<uint8_t>& out) {
    out.clear();
    // One IDAT chunk holds at most 2^31 - 1 bytes; 1 GiB of raw pixels stays well under it.
    if (!px || width <= 0 || height <= 0) return false;
    const std::size_t rowBytes = std::size_t(width) * 3 + 1;
    if (rowBytes > (std::size_t(1) << 30) / std::size_t(height)) return false;

    Job job;
    job.px = px, job.width = width, job.height = height, job.channels = channels;
    job.stripRows = int(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, std::size_t(height)));
    job.strips = (height + job.stripRows - 1) / job.stripRows;
    std::vector<Strip> strips(std::size_t(job.strips));
    job.out = &strips;
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    threads = std::min(threads, unsigned(job.strips));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back([&job] { job.run(); });
    job.run();
    for (auto& t : pool)
        t.join();

    // zlib header (deflate, 32 KiB window, fastest), the strips, then the Adler-32 of all raw bytes.
    std::size_t zSize = 2 + 4;
    uLong adler = 1;
    for (const Strip& s : strips) {
        if (!s.ok) return false;
        zSize += s.deflated.size();
        adler = adler32_combine(adler, s.adler, z_off_t(s.rawSize));
    }
    std::vector<uint8_t> z;
    z.reserve(zSize);
    z.push_back(0x78), z.push_back(0x01);
    for (Strip& s : strips) {
        z.insert(z.end(), s.deflated.begin(), s.deflated.end());
        std::vector<uint8_t>().swap(s.deflated);
    }
    put32(z, uint32_t(adler));

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(z.size() + 64);
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    const uint8_t rest[5] = {8, 2, 0, 0, 0}; // 8 bits, truecolour, deflate, adaptive filtering, no interlace
    ihdr.insert(ihdr.end(), rest, rest + 5);
    chunk(out, "IHDR", ihdr.data(), ihdr.size());
    chunk(out, "IDAT", z.data(), z.size());
    chunk(out, "IEND", nullptr, 0);
    return true;
}

} // namespace

bool encodePng(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out) {
    return encode(rgb, width, height, 3, 0, out);
}

bool encodePng(const Framebuffer& fb, std::vector<uint8_t>& out, unsigned threads) {
    if (fb.pixels.size() <
        std::size_t(fb.width > 0 ? fb.width : 0) * std::size_t(fb.height > 0 ? fb.height : 0) * 4)
        return out.clear(), false;
    return encode(fb.pixels.data(), fb.width, fb.height, 4, threads, out);
}

#else

bool encodePng(const uint8_t*, int, int, std::vector<uint8_t>& out) {
    out.clear();
    return false;
}

bool encodePng(const Framebuffer&, std::vector<uint8_t>& out, unsigned) {
    out.clear();
    return false;
}

#endif

} // namespace gfx
