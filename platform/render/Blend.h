// Pixel blending shared by shapes, text and icons: straight-alpha "over" into the RGBA framebuffer.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/render/Render.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#elif defined(__EMSCRIPTEN__)
// A scalar copy of these inline functions, built here, could be the one the linker keeps for every
// caller: build this file with -msimd128 (cmake/Web.cmake).
#error "pixel blending in the phone build needs -msimd128"
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h> // AVX2, for the processors that have it
#endif

namespace gfx::detail {

// round(x / 255) for x in [0, 255 * 255], without a division.
inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Colour `c` at opacity `a` (0..255, coverage already applied) over one pixel.
inline void blendPixel(uint8_t* p, RGBA c, unsigned a) {
    if (a == 0) return;
    if (a == 255) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        return;
    }
    const unsigned inv = 255 - a, da = p[3];
    if (da == 255) { // the usual case: an opaque screen
        p[0] = uint8_t(div255(c.r * a + p[0] * inv));
        p[1] = uint8_t(div255(c.g * a + p[1] * inv));
        p[2] = uint8_t(div255(c.b * a + p[2] * inv));
        return;
    }
    // General case, scaled by 255: outA = a + da (1 - a).
    const unsigned oa = a * 255 + da * inv, wd = da * inv, half = oa / 2;
    p[0] = uint8_t((c.r * a * 255 + p[0] * wd + half) / oa);
    p[1] = uint8_t((c.g * a * 255 + p[1] * wd + half) / oa);
    p[2] = uint8_t((c.b * a * 255 + p[2] * wd + half) / oa);
    p[3] = uint8_t((oa + 127) / 255);
}

// The opaque pixel of colour `c` as one word in memory order, by shifts where bytes are little-endian:
// four byte stores read back as one word stall the read (every row of a fill paid it).
inline uint32_t opaqueWord(RGBA c) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | 0xFF000000u;
#else
    const uint8_t px[4] = {c.r, c.g, c.b, 255};
    uint32_t v;
    std::memcpy(&v, px, 4);
    return v;
#endif
}

// An opaque pixel's word `v` blended at inverse opacity `inv` with the source's red/blue and green/alpha
// channel pairs already multiplied by the opacity and given div255's rounding: two channels a multiply.
inline uint32_t blendWord(uint32_t v, uint32_t inv, uint32_t srb, uint32_t sag) {
    uint32_t rb = (v & 0x00FF00FFu) * inv + srb, ag = ((v >> 8) & 0x00FF00FFu) * inv + sag;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Colour `c` at opacity `a` over `n` opaque pixels. The alpha lane blends 255 with 255 and stays 255.
inline void blendOpaqueScalar(uint8_t* p, int n, RGBA c, unsigned a) {
    const uint32_t s = opaqueWord(c), inv = 255 - a, srb = (s & 0x00FF00FFu) * a + 0x00800080u,
                   sag = ((s >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    for (int i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        v = blendWord(v, inv, srb, sag);
        std::memcpy(p + 4 * i, &v, 4);
    }
}

// blendPixel for pixels of a row each at its own opacity, as one word over an opaque pixel: two channels a
// multiply, as blendOpaqueScalar does, so the same bytes. The phone build's corner pixels: V8 loads,
// multiplies and stores every channel apart.
struct PixelBlend {
    RGBA c;
    uint32_t srb, sag;
    explicit PixelBlend(RGBA col)
        : c(col), srb(opaqueWord(col) & 0x00FF00FFu), sag((opaqueWord(col) >> 8) & 0x00FF00FFu) {}
    void operator()(uint8_t* p, unsigned a) const {
        if (a == 0) return;
        if (a == 255 || p[3] != 255) return blendPixel(p, c, a);
        uint32_t v;
        std::memcpy(&v, p, 4);
        v = blendWord(v, 255 - a, srb * a + 0x00800080u, sag * a + 0x00800080u);
        std::memcpy(p, &v, 4);
    }
};

// Whether fillPixels hands long runs to glibc's wmemset: a four-byte pattern stored with the widest
// vectors the processor has (chosen at run time), about twice as fast as SSE2 stores, and faster than
// memset or memcpy of the same rows.
#if defined(__GLIBC__) && !defined(__wasm__)
constexpr bool kWideFill = true;
static_assert(sizeof(wchar_t) == 4);
#else
constexpr bool kWideFill = false;
#endif

// `n` pixels of one colour, alpha as given.
inline void fillPixels(uint8_t* p, int n, uint32_t v) {
#if defined(__GLIBC__) && !defined(__wasm__)
    if (n >= 32) {
        std::wmemset(reinterpret_cast<wchar_t*>(p), wchar_t(v), std::size_t(n));
        return;
    }
#endif
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(v));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4 * i), four);
#elif defined(__wasm_simd128__)
    // Four stores an iteration: V8 runs a loop of one store a third slower.
    const v128_t four = wasm_i32x4_splat(int(v));
    for (; i + 16 <= n; i += 16) {
        wasm_v128_store(p + 4 * i, four);
        wasm_v128_store(p + 4 * i + 16, four);
        wasm_v128_store(p + 4 * i + 32, four);
        wasm_v128_store(p + 4 * i + 48, four);
    }
    for (; i + 4 <= n; i += 4)
        wasm_v128_store(p + 4 * i, four);
#endif
    for (; i < n; ++i)
        std::memcpy(p + 4 * i, &v, 4);
}

inline void fillSpan(uint8_t* p, int n, RGBA c) {
    fillPixels(p, n, opaqueWord(c));
}

// `n` pixels from `p`, all at the same opacity, one pixel at a time: the reference the vector path
// below must match bit for bit.
inline void blendSpanScalar(uint8_t* p, int n, RGBA c, unsigned a) {
    if (a == 0 || n <= 0) return;
    if (a == 255) return fillSpan(p, n, c);
    unsigned opaque = 255;
    for (int i = 0; i < n; ++i)
        opaque &= p[4 * i + 3];
    if (opaque != 255) {
        for (int i = 0; i < n; ++i)
            blendPixel(p + 4 * i, c, a);
        return;
    }
    blendOpaqueScalar(p, n, c, a);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define BRINDEL_BLEND_AVX2 1
// blendSpan's groups of four, eight at a time with AVX2 where the processor has it (asked at run time):
// the same 16-bit lanes, so the same bytes. Returns the pixels done, a multiple of eight.
__attribute__((target("avx2"))) inline int blendSpanAvx2(uint8_t* p, int n, RGBA c, unsigned a) {
    const __m256i zero = _mm256_setzero_si256(), amask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i inv = _mm256_set1_epi16(short(255 - a));
    const short r = short(c.r * a + 128), g = short(c.g * a + 128), b = short(c.b * a + 128),
                o = short(255 * a + 128);
    const __m256i src = _mm256_set_epi16(o, b, g, r, o, b, g, r, o, b, g, r, o, b, g, r);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint8_t* q = p + 4 * i;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, amask), amask)) != -1) {
            for (int k = 0; k < 8; ++k)
                blendPixel(q + 4 * k, c, a);
            continue;
        }
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), inv), src);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), inv), src);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

inline bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

#if defined(__wasm_simd128__)
// A zero the compiler cannot see through. V8 builds a vector constant again at each use inside a loop
// (two or three instructions every time); a vector made from a value known only at run time is made once
// before the loop and kept in a register.
inline volatile int runtimeZero = 0;
inline v128_t keptSplat16(int v) {
    return wasm_i16x8_splat(short(v | runtimeZero));
}
inline v128_t keptAlphaMask() {
    return wasm_i32x4_splat(int(0xFF000000u) | runtimeZero);
}

// Whether one of four pixels is not opaque, an alpha bit clear (`alphas`: keptAlphaMask()): "and not",
// then "any bit", where V8 makes a test of each alpha against 255 and of all four lanes three
// instructions more.
inline bool translucent(v128_t v, v128_t alphas) {
    return wasm_v128_any_true(wasm_v128_andnot(alphas, v));
}
#endif

// `n` pixels from `p`, all at the same opacity. Four pixels at a time in 16-bit lanes where the build has
// vectors (SSE2, wasm simd128; eight with AVX2): x = c * a + p * (255 - a) + 128 stays below 65536, and
// (x + (x >> 8)) >> 8 is div255's rounding. A group of four with a translucent pixel takes the scalar
// path, which gives an opaque pixel the same value either way.
inline void blendSpan(uint8_t* p, int n, RGBA c, unsigned a) {
    if (a == 0 || n <= 0) return;
    if (a == 255) return fillSpan(p, n, c);
    int i = 0;
#if defined(BRINDEL_BLEND_AVX2)
    if (n >= 16 && hasAvx2()) i = blendSpanAvx2(p, n, c, a);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), amask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i inv = _mm_set1_epi16(short(255 - a));
    const __m128i src =
        _mm_set_epi16(short(255 * a + 128), short(c.b * a + 128), short(c.g * a + 128), short(c.r * a + 128),
                      short(255 * a + 128), short(c.b * a + 128), short(c.g * a + 128), short(c.r * a + 128));
    for (; i + 4 <= n; i += 4) {
        uint8_t* q = p + 4 * i;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, amask), amask)) != 0xFFFF) {
            for (int k = 0; k < 4; ++k)
                blendPixel(q + 4 * k, c, a);
            continue;
        }
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), inv), src);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), inv), src);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(lo, hi));
    }
#elif defined(__wasm_simd128__)
    const v128_t inv = wasm_i16x8_splat(short(255 - a)), alphas = keptAlphaMask();
    const v128_t src = wasm_i16x8_make(short(c.r * a + 128), short(c.g * a + 128), short(c.b * a + 128),
                                       short(255 * a + 128), short(c.r * a + 128), short(c.g * a + 128),
                                       short(c.b * a + 128), short(255 * a + 128));
    // Always inlined: the copy of blendSpan the linker keeps may come from a file built for size, where
    // a call for every four pixels made a shade a fifth slower.
    auto blend4 = [&](v128_t v) __attribute__((always_inline)) {
        v128_t lo = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(v), inv), src);
        v128_t hi = wasm_i16x8_add(wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(v), inv), src);
        lo = wasm_u16x8_shr(wasm_i16x8_add(lo, wasm_u16x8_shr(lo, 8)), 8);
        hi = wasm_u16x8_shr(wasm_i16x8_add(hi, wasm_u16x8_shr(hi, 8)), 8);
        return wasm_u8x16_narrow_i16x8(lo, hi);
    };
    // Eight pixels an iteration with one alpha test: a quarter faster in V8 than four at a time.
    for (; i + 8 <= n; i += 8) {
        uint8_t* q = p + 4 * i;
        const v128_t v0 = wasm_v128_load(q), v1 = wasm_v128_load(q + 16);
        if (translucent(wasm_v128_and(v0, v1), alphas)) {
            for (int k = 0; k < 8; ++k)
                blendPixel(q + 4 * k, c, a);
            continue;
        }
        wasm_v128_store(q, blend4(v0));
        wasm_v128_store(q + 16, blend4(v1));
    }
    for (; i + 4 <= n; i += 4) {
        uint8_t* q = p + 4 * i;
        const v128_t v = wasm_v128_load(q);
        if (translucent(v, alphas)) {
            for (int k = 0; k < 4; ++k)
                blendPixel(q + 4 * k, c, a);
            continue;
        }
        wasm_v128_store(q, blend4(v));
    }
#endif
    blendSpanScalar(p + 4 * i, n - i, c, a);
}

// Colour `c` through `n` coverage bytes (a glyph's row) over `n` pixels, one pixel at a time: the
// reference the vector path below must match bit for bit.
inline void blendMaskScalar(uint8_t* p, const uint8_t* cov, int n, RGBA c) {
    for (int i = 0; i < n; ++i)
        if (const unsigned k = cov[i]) blendPixel(p + 4 * i, c, div255(k * c.a));
}

// Colour `c` through four coverage bytes over four pixels, with vectors where the build has them: each
// pixel's opacity div255(k * c.a) is spread over its four 16-bit lanes and blended as in blendSpan
// (opacity 0 leaves an opaque pixel as it was, 255 gives the colour). Four pixels over a translucent one
// take the scalar path, as every group does in a build without vectors. The constants are made once for
// many groups.
struct MaskBlend {
    RGBA c;
    bool opaque; // an opaque colour: a pixel's opacity is its coverage with no scaling
#if defined(__SSE2__)
    __m128i zero, amask, full, round, m257, ca, src, solid;
    explicit MaskBlend(RGBA col)
        : c(col), opaque(col.a == 255), zero(_mm_setzero_si128()), amask(_mm_set1_epi32(int(0xFF000000u))),
          full(_mm_set1_epi16(255)), round(_mm_set1_epi16(128)), m257(_mm_set1_epi16(257)),
          ca(_mm_set1_epi16(short(col.a))),
          src(_mm_set_epi16(255, col.b, col.g, col.r, 255, col.b, col.g, col.r)),
          solid(_mm_packus_epi16(src, src)) {}
    // Four pixels of full ink in an opaque colour.
    void solid4(uint8_t* q) const {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), solid);
    }
    void blend4(uint8_t* q, uint32_t k4) const {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, amask), amask)) != 0xFFFF)
            return scalar4(q, k4);
        __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(k4)), zero);
        if (!opaque) {
            a = _mm_add_epi16(_mm_mullo_epi16(a, ca), round);
            a = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_epi16(a, 8)), 8);
        }
        a = _mm_unpacklo_epi16(a, a);
        const __m128i alo = _mm_unpacklo_epi32(a, a), ahi = _mm_unpackhi_epi32(a, a);
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(src, alo),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), _mm_sub_epi16(full, alo)));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(src, ahi),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), _mm_sub_epi16(full, ahi)));
        // (y + (y >> 8)) >> 8 is (y * 257) >> 16 for every 16-bit y: one multiply for three steps.
        lo = _mm_mulhi_epu16(_mm_add_epi16(lo, round), m257),
        hi = _mm_mulhi_epu16(_mm_add_epi16(hi, round), m257);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(lo, hi));
    }
#elif defined(__wasm_simd128__)
    v128_t alphas, full, round, ca, src, solid;
    explicit MaskBlend(RGBA col)
        : c(col), opaque(col.a == 255), alphas(keptAlphaMask()), full(keptSplat16(255)),
          round(keptSplat16(128)), ca(wasm_i16x8_splat(short(col.a))),
          src(wasm_i16x8_make(col.r, col.g, col.b, 255, col.r, col.g, col.b, 255)),
          solid(wasm_u8x16_narrow_i16x8(src, src)) {}
    void solid4(uint8_t* q) const {
        wasm_v128_store(q, solid);
    }
    void blend4(uint8_t* q, uint32_t k4) const {
        const v128_t v = wasm_v128_load(q);
        if (translucent(v, alphas)) return scalar4(q, k4);
        v128_t a = wasm_u16x8_extend_low_u8x16(wasm_i32x4_splat(int(k4)));
        if (!opaque) {
            a = wasm_i16x8_add(wasm_i16x8_mul(a, ca), round);
            a = wasm_u16x8_shr(wasm_i16x8_add(a, wasm_u16x8_shr(a, 8)), 8);
        }
        // Each opacity over its pixel's four lanes by two interleaves, as SSE2 does: single instructions
        // in V8, where a shuffle of one lane into four is a table lookup, a tenth slower over a glyph.
        const v128_t twice = wasm_i16x8_shuffle(a, a, 0, 8, 1, 9, 2, 10, 3, 11);
        const v128_t alo = wasm_i32x4_shuffle(twice, twice, 0, 4, 1, 5);
        const v128_t ahi = wasm_i32x4_shuffle(twice, twice, 2, 6, 3, 7);
        v128_t lo = wasm_i16x8_add(wasm_i16x8_mul(src, alo),
                                   wasm_i16x8_mul(wasm_u16x8_extend_low_u8x16(v), wasm_i16x8_sub(full, alo)));
        v128_t hi = wasm_i16x8_add(wasm_i16x8_mul(src, ahi), wasm_i16x8_mul(wasm_u16x8_extend_high_u8x16(v),
                                                                            wasm_i16x8_sub(full, ahi)));
        lo = wasm_i16x8_add(lo, round), hi = wasm_i16x8_add(hi, round);
        lo = wasm_u16x8_shr(wasm_i16x8_add(lo, wasm_u16x8_shr(lo, 8)), 8);
        hi = wasm_u16x8_shr(wasm_i16x8_add(hi, wasm_u16x8_shr(hi, 8)), 8);
        wasm_v128_store(q, wasm_u8x16_narrow_i16x8(lo, hi));
    }
#else
    explicit MaskBlend(RGBA col) : c(col), opaque(col.a == 255) {}
    void solid4(uint8_t* q) const {
        scalar4(q, 0xFFFFFFFFu);
    }
    void blend4(uint8_t* q, uint32_t k4) const {
        scalar4(q, k4);
    }
#endif
    void scalar4(uint8_t* q, uint32_t k4) const {
        scalar(q, k4, 4);
    }
    // The first n (up to 4) of the coverage bytes k4 holds in memory order, pixel by pixel. Rare (a
    // translucent frame, a clip through a group): kept out of line, so each loop that blends groups stays
    // small. The colour goes by value: a blender whose address no call takes keeps its constants in
    // registers, where the phone build otherwise read them back from memory for every group.
    void scalar(uint8_t* q, uint32_t k4, int n) const {
        scalarOf(q, k4, n, c);
    }
    [[gnu::noinline]] static void scalarOf(uint8_t* q, uint32_t k4, int n, RGBA col) {
        uint8_t k[4];
        std::memcpy(k, &k4, 4);
        blendMaskScalar(q, k, n, col);
    }
    // Four pixels through any coverage.
    void group4(uint8_t* q, uint32_t k4) const {
        if (opaque && k4 == 0xFFFFFFFFu)
            solid4(q);
        else
            blend4(q, k4);
    }
};

// Colour `c` through `n` coverage bytes over `n` pixels, four at a time where the build has vectors: four
// with no coverage are skipped, four of full ink in an opaque colour take it as it is.
inline void blendMask(uint8_t* p, const uint8_t* cov, int n, RGBA c) {
    int i = 0;
#if defined(__SSE2__) || defined(__wasm_simd128__)
    const MaskBlend m(c);
    for (; i + 4 <= n; i += 4) {
        uint32_t k4;
        std::memcpy(&k4, cov + i, 4);
        if (k4 != 0) m.group4(p + 4 * i, k4);
    }
#endif
    blendMaskScalar(p + 4 * i, cov + i, n - i, c);
}

// Opacity of `c` at coverage `cov` (0..1).
inline unsigned coverageAlpha(float cov, uint8_t alpha) {
    if (!(cov > 0.f)) return 0;
    if (cov >= 1.f) return alpha;
    return unsigned(cov * float(alpha) + 0.5f);
}

// The whole pixels touched by a float rectangle, within `limit`; safe for any finite input.
inline IRect pixelBox(float x, float y, float w, float h, const IRect& limit) {
    auto fit = [](float v, int lo, int hi) { return !(v > float(lo)) ? lo : (v >= float(hi) ? hi : int(v)); };
    const int x0 = fit(std::floor(x), limit.x, limit.x + limit.w),
              x1 = fit(std::ceil(x + w), limit.x, limit.x + limit.w);
    const int y0 = fit(std::floor(y), limit.y, limit.y + limit.h),
              y1 = fit(std::ceil(y + h), limit.y, limit.y + limit.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

inline uint8_t* pixelAt(Framebuffer& fb, int x, int y) {
    return fb.pixels.data() + (std::size_t(y) * std::size_t(fb.width) + std::size_t(x)) * 4;
}

} // namespace gfx::detail
