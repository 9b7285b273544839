// Pixel blending shared by shapes, text and icons: straight-alpha "over" into the RGBA framebuffer.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/render/Render.h"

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

// `n` pixels from `p`, all at the same opacity.
inline void blendSpan(uint8_t* p, int n, RGBA c, unsigned a) {
    if (a == 0 || n <= 0) return;
    if (a == 255) {
        const uint8_t px[4] = {c.r, c.g, c.b, 255};
        uint32_t v;
        std::memcpy(&v, px, 4);
        for (int i = 0; i < n; ++i)
            std::memcpy(p + 4 * i, &v, 4);
        return;
    }
    unsigned opaque = 255;
    for (int i = 0; i < n; ++i)
        opaque &= p[4 * i + 3];
    if (opaque != 255) {
        for (int i = 0; i < n; ++i)
            blendPixel(p + 4 * i, c, a);
        return;
    }
    // Opaque destination: two channels per 32-bit lane pair, the same rounding as div255. The alpha
    // lane blends 255 with 255 and stays 255.
    const uint8_t src[4] = {c.r, c.g, c.b, 255};
    uint32_t s;
    std::memcpy(&s, src, 4);
    const uint32_t inv = 255 - a, srb = (s & 0x00FF00FFu) * a + 0x00800080u,
                   sag = ((s >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    for (int i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        uint32_t rb = (v & 0x00FF00FFu) * inv + srb, ag = ((v >> 8) & 0x00FF00FFu) * inv + sag;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        v = rb | (ag << 8);
        std::memcpy(p + 4 * i, &v, 4);
    }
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
