// Coverage as four-pixel groups, and their blending: the glyph drawing every frame goes through.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/render/Blend.h"
#include "platform/render/FontFace.h"

namespace gfx {

InkGroups inkGroups(const uint8_t* cover, int w, int h, std::size_t stride, int x0, int y0) {
    InkGroups ink;
    ink.x0 = x0, ink.y0 = y0, ink.h = std::max(0, h);
    ink.left = std::numeric_limits<int>::max();
    for (int y = 0; y < h; ++y) {
        const std::size_t count = ink.data.size();
        ink.data.push_back(0);
        const uint8_t* row = cover + std::size_t(y) * stride;
        // Each group starts at the first pixel with ink after the group before: the fewest groups. One
        // that would stick out of the box moves back inside it, with no ink on the pixels it then shares
        // with the group before, so that a box inside the clip has all its groups inside.
        for (int x = 0; x < w;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int gx = std::max(0, std::min(x, w - 4));
            uint8_t k[4] = {};
            std::memcpy(k + (x - gx), row + x, std::size_t(std::min(gx + 4, w) - x));
            uint32_t k4;
            std::memcpy(&k4, k, 4);
            ink.data.push_back(uint32_t(gx)), ink.data.push_back(k4);
            ++ink.data[count];
            ink.left = std::min(ink.left, gx), ink.right = std::max(ink.right, gx + 4);
            x = gx + 4;
        }
    }
    return ink;
}

#if defined(BRINDEL_BLEND_AVX2)
namespace {
// The groups of a row none of which the clip cuts, two at a time with AVX2 where two follow each other
// without sharing a pixel: MaskBlend's 16-bit lanes and steps, so the same bytes. Returns where it
// stopped.
__attribute__((target("avx2"))) const uint32_t*
groupPairsAvx2(uint8_t* row, int left, const uint32_t* g, const uint32_t* end, const detail::MaskBlend& m) {
    const __m256i zero = _mm256_setzero_si256(), amask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i full = _mm256_set1_epi16(255), round = _mm256_set1_epi16(128),
                  m257 = _mm256_set1_epi16(257);
    const __m256i ca = _mm256_set1_epi16(short(m.c.a)), src = _mm256_broadcastsi128_si256(m.src);
    const bool opaque = m.opaque;
    for (; g + 4 <= end; g += 4) {
        if (g[2] < g[0] + 4) { // the second moved back over the first's pixels: one after the other
            m.group4(row + 4 * std::ptrdiff_t(left + int(g[0])), g[1]);
            g -= 2;
            continue;
        }
        uint8_t* qa = row + 4 * std::ptrdiff_t(left + int(g[0]));
        uint8_t* qb = row + 4 * std::ptrdiff_t(left + int(g[2]));
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(qa))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(qb)), 1);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, amask), amask)) != -1) {
            m.scalar4(qa, g[1]), m.scalar4(qb, g[3]);
            continue;
        }
        __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_cvtsi32_si128(int(g[1]))),
                                            _mm_cvtsi32_si128(int(g[3])), 1);
        a = _mm256_unpacklo_epi8(a, zero);
        if (!opaque) {
            a = _mm256_add_epi16(_mm256_mullo_epi16(a, ca), round);
            a = _mm256_srli_epi16(_mm256_add_epi16(a, _mm256_srli_epi16(a, 8)), 8);
        }
        a = _mm256_unpacklo_epi16(a, a);
        const __m256i alo = _mm256_unpacklo_epi32(a, a), ahi = _mm256_unpackhi_epi32(a, a);
        __m256i lo =
            _mm256_add_epi16(_mm256_mullo_epi16(src, alo),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), _mm256_sub_epi16(full, alo)));
        __m256i hi =
            _mm256_add_epi16(_mm256_mullo_epi16(src, ahi),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), _mm256_sub_epi16(full, ahi)));
        lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, round), m257);
        hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, round), m257);
        const __m256i out = _mm256_packus_epi16(lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(qa), _mm256_castsi256_si128(out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(qb), _mm256_extracti128_si256(out, 1));
    }
    return g;
}
} // namespace
#endif

void blitInk(Framebuffer& fb, const IRect& clip, const InkGroups& ink, int x, int y, RGBA color) {
    if (color.a == 0 || ink.right <= 0) return;
    const IRect lim = intersect(clip, fb.bounds());
    const int top = y + ink.y0, left = x + ink.x0, lx0 = lim.x, lx1 = lim.x + lim.w;
    const int y1 = std::min(lim.y + lim.h, top + ink.h);
    const bool whole = left + ink.left >= lx0 && left + ink.right <= lx1; // no group cut by the clip
    const detail::MaskBlend m(color);
#if defined(BRINDEL_BLEND_AVX2)
    const bool avx2 = detail::hasAvx2();
#endif
    const uint32_t* g = ink.data.data();
    for (int py = top; py < y1; ++py) {
        const uint32_t* end = g + 1 + 2 * std::size_t(*g);
        ++g;
        if (py < lim.y) {
            g = end;
            continue;
        }
        uint8_t* row = detail::pixelAt(fb, 0, py);
#if defined(BRINDEL_BLEND_AVX2)
        if (whole && avx2) g = groupPairsAvx2(row, left, g, end, m);
#elif defined(__wasm_simd128__)
        // No clip and the colour's opacity tested once a row, not for every group: V8 keeps neither in a
        // register and read both back from the stack for each.
        if (whole) {
            uint8_t* at = row + 4 * std::ptrdiff_t(left);
            if (m.opaque)
                for (; g < end; g += 2)
                    m.group4(at + 4 * std::ptrdiff_t(g[0]), g[1]);
            else
                for (; g < end; g += 2)
                    m.blend4(at + 4 * std::ptrdiff_t(g[0]), g[1]);
            continue;
        }
#endif
        for (; g < end; g += 2) {
            const int gx = left + int(g[0]);
            if (whole || (gx >= lx0 && gx + 4 <= lx1)) {
                m.group4(row + 4 * std::ptrdiff_t(gx), g[1]);
                continue;
            }
            const int a = std::max(lx0, gx), z = std::min(lx1, gx + 4);
            if (a < z) m.scalar(row + 4 * std::ptrdiff_t(a), g[1] >> (8 * (a - gx)), z - a);
        }
    }
}

} // namespace gfx
