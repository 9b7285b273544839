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
        for (int i = 0; i < n; ++i) std::memcpy(p + 4 * i, &v, 4);
        return;
    }
    const unsigned inv = 255 - a, pr = c.r * a, pg = c.g * a, pb = c.b * a;
    for (int i = 0; i < n; ++i, p += 4) {
        if (p[3] == 255) {
            p[0] = uint8_t(div255(pr + p[0] * inv));
            p[1] = uint8_t(div255(pg + p[1] * inv));
            p[2] = uint8_t(div255(pb + p[2] * inv));
        } else {
            blendPixel(p, c, a);
        }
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
    const int x0 = fit(std::floor(x), limit.x, limit.x + limit.w), x1 = fit(std::ceil(x + w), limit.x, limit.x + limit.w);
    const int y0 = fit(std::floor(y), limit.y, limit.y + limit.h), y1 = fit(std::ceil(y + h), limit.y, limit.y + limit.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

inline uint8_t* pixelAt(Framebuffer& fb, int x, int y) {
    return fb.pixels.data() + (std::size_t(y) * std::size_t(fb.width) + std::size_t(x)) * 4;
}

} // namespace gfx::detail
