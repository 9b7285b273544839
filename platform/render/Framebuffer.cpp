// Framebuffer storage, rectangle helpers, clearing and colour conversions.
#include <algorithm>
#include <cmath>

#include "platform/render/Blend.h"
#include "platform/render/Render.h"

namespace gfx {

IRect intersect(const IRect& a, const IRect& b) {
    // 64-bit so that rectangles near INT_MAX do not wrap.
    const long long x0 = std::max<long long>(a.x, b.x), y0 = std::max<long long>(a.y, b.y);
    const long long x1 = std::min<long long>(0LL + a.x + a.w, 0LL + b.x + b.w);
    const long long y1 = std::min<long long>(0LL + a.y + a.h, 0LL + b.y + b.h);
    if (a.empty() || b.empty() || x1 <= x0 || y1 <= y0) return {int(x0), int(y0), 0, 0};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

IRect unite(const IRect& a, const IRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Framebuffer::resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
}

void clear(Framebuffer& fb, const IRect& clip, RGBA color) {
    const IRect r = intersect(clip, fb.bounds());
    if (r.empty()) return;
    const uint8_t px[4] = {color.r, color.g, color.b, color.a};
    uint32_t v;
    std::memcpy(&v, px, 4);
    if constexpr (detail::kWideFill) {
        for (int y = r.y; y < r.y + r.h; ++y)
            detail::fillPixels(detail::pixelAt(fb, r.x, y), r.w, v);
        return;
    }
    // One row filled, then copied: memcpy runs at memset's speed (in the phone build, a bulk copy).
    uint8_t* first = detail::pixelAt(fb, r.x, r.y);
    detail::fillPixels(first, r.w, v);
    const std::size_t row = std::size_t(r.w) * 4;
    if (r.w == fb.width) {
        // Whole rows follow each other: copies of the rows already filled, doubling up to 16 rows
        // (64 kB at 1080 px), run at the fill rate where a copy a row runs a third slower.
        for (int done = 1; done < r.h;) {
            const int n = std::min({done, 16, r.h - done});
            std::memcpy(first + std::size_t(done) * row, first, std::size_t(n) * row);
            done += n;
        }
        return;
    }
    for (int y = r.y + 1; y < r.y + r.h; ++y) {
#if defined(__wasm_simd128__)
        // Rows apart: the vector fill of each beats a bulk copy a row in V8, a call each.
        detail::fillPixels(detail::pixelAt(fb, r.x, y), r.w, v);
#else
        std::memcpy(detail::pixelAt(fb, r.x, y), first, row);
#endif
    }
}

RGBA over(RGBA below, RGBA above) {
    uint8_t p[4] = {below.r, below.g, below.b, below.a};
    detail::blendPixel(p, above, above.a);
    return {p[0], p[1], p[2], p[3]};
}

ColorF toFloat(RGBA c) {
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

static uint8_t toByte(float v) {
    if (!(v > 0.f)) return 0; // also NaN
    if (v >= 1.f) return 255;
    return uint8_t(std::lround(v * 255.f));
}

RGBA toBytes(ColorF c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

std::vector<uint8_t> toRgb(const Framebuffer& fb) {
    const std::size_t n = std::size_t(fb.width) * std::size_t(fb.height);
    std::vector<uint8_t> rgb(n * 3);
    if (fb.pixels.size() < n * 4) return {};
    const uint8_t* s = fb.pixels.data();
    uint8_t* d = rgb.data();
    for (std::size_t i = 0; i < n; ++i, s += 4, d += 3)
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
    return rgb;
}

} // namespace gfx
