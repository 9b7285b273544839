// Anti-aliased rounded rectangles, filled and outlined, drawn row by row.
// Straight edges get their exact area coverage; corners use the distance to the arc. Each row is split
// into a run of pixels with one coverage (filled in bulk) and the few edge pixels computed one by one.
#include <algorithm>
#include <cmath>

#include "platform/render/Blend.h"
#include "platform/render/Render.h"

namespace gfx {
namespace {

float clamp01(float v) {
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

// Length of [a, a+1] inside [lo, hi].
float overlap(float a, float lo, float hi) {
    return clamp01(std::min(a + 1.f, hi) - std::max(a, lo));
}

// Float pixel coordinate to an int inside [lo, hi]; safe for huge values.
int clampInt(float v, int lo, int hi) {
    if (!(v > float(lo))) return lo;
    if (v >= float(hi)) return hi;
    return int(v);
}

// One row of a rounded rectangle. Pixels outside [lo, hi) are untouched, pixels in [s0, s1) all have
// coverage `mid`, the others need at().
struct Row {
    int lo = 0, hi = 0, s0 = 0, s1 = 0;
    float mid = 0;
    // Geometry needed by at().
    float x0 = 0, x1 = 0, cl = 0, cr = 0, r = 0, dy = 0, cy = 0;
    bool corner = false;

    float at(int px) const {
        const float xc = float(px) + 0.5f;
        if (corner) {
            if (xc < cl) return clamp01(0.5f - (std::sqrt((cl - xc) * (cl - xc) + dy * dy) - r));
            if (xc > cr) return clamp01(0.5f - (std::sqrt((xc - cr) * (xc - cr) + dy * dy) - r));
        }
        return overlap(float(px), x0, x1) * cy;
    }
    bool empty() const { return lo >= hi; }
};

struct RoundRect {
    float x0, y0, x1, y1, r;

    RoundRect(float x, float y, float w, float h, float radius)
        : x0(x), y0(y), x1(x + w), y1(y + h), r(std::clamp(radius, 0.f, std::min(w, h) * 0.5f)) {
        if (r < 0.5f) r = 0; // too small to see the curve: keep the exact square edges
    }

    // Coverage of pixel row `py`, limited to the columns [cx0, cx1).
    Row row(int py, int cx0, int cx1) const {
        Row o;
        o.x0 = x0, o.x1 = x1, o.r = r;
        o.cl = x0 + r, o.cr = x1 - r;
        o.cy = overlap(float(py), y0, y1);
        if (o.cy <= 0.f) return o;
        const float yc = float(py) + 0.5f;
        if (r > 0.f && yc < y0 + r)
            o.dy = y0 + r - yc;
        else if (r > 0.f && yc > y1 - r)
            o.dy = yc - (y1 - r);
        o.corner = o.dy > 0.f;

        float lo = std::floor(x0), hi = std::ceil(x1), s0, s1;
        if (!o.corner) {
            s0 = std::ceil(x0), s1 = std::floor(x1);
            o.mid = o.cy;
        } else {
            const float ro = r + 0.5f, ri = r - 0.5f;
            const float out = o.dy < ro ? std::sqrt(ro * ro - o.dy * o.dy) : 0.f;
            lo = std::max(lo, std::floor(o.cl - out - 0.5f));
            hi = std::min(hi, std::ceil(o.cr + out + 0.5f));
            if (o.dy < ri) { // centres this close to the arc's centre are fully inside
                const float in = std::sqrt(ri * ri - o.dy * o.dy);
                s0 = std::ceil(o.cl - in - 0.5f), s1 = std::floor(o.cr + in - 0.5f) + 1.f;
                o.mid = 1.f;
            } else { // only the straight top or bottom edge: the row's own coverage
                s0 = std::ceil(o.cl - 0.5f), s1 = std::floor(o.cr - 0.5f) + 1.f;
                o.mid = o.cy;
            }
        }
        o.lo = clampInt(lo, cx0, cx1), o.hi = clampInt(hi, cx0, cx1);
        o.s0 = std::clamp(clampInt(s0, cx0, cx1), o.lo, o.hi);
        o.s1 = std::clamp(clampInt(s1, cx0, cx1), o.s0, o.hi);
        return o;
    }
};

bool finite(float a, float b, float c, float d, float e) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e);
}

// Per-pixel coverage of the outer shape minus the inner one (the inner one may be absent).
void drawRow(uint8_t* rowPx, const Row& out, const Row* in, RGBA color) {
    // Cut the row at every place where either shape changes between "constant" and "per pixel".
    int cuts[8] = {out.lo, out.s0, out.s1, out.hi, out.lo, out.lo, out.lo, out.lo};
    int n = 4;
    if (in && !in->empty()) cuts[4] = in->lo, cuts[5] = in->s0, cuts[6] = in->s1, cuts[7] = in->hi, n = 8;
    std::sort(cuts, cuts + n);
    auto state = [](const Row& r, int a, int b, float& c) { // true when [a, b) is constant
        if (b <= r.lo || a >= r.hi || r.empty()) return c = 0.f, true;
        if (a >= r.s0 && b <= r.s1) return c = r.mid, true;
        return false;
    };
    for (int k = 0; k + 1 < n; ++k) {
        const int a = std::max(cuts[k], out.lo), b = std::min(cuts[k + 1], out.hi);
        if (a >= b) continue;
        float co = 0, ci = 0;
        const bool flatOut = state(out, a, b, co);
        const bool flatIn = !in || state(*in, a, b, ci);
        if (flatOut && flatIn) {
            detail::blendSpan(rowPx + 4 * a, b - a, color, detail::coverageAlpha(co - ci, color.a));
            continue;
        }
        for (int px = a; px < b; ++px) {
            float c = flatOut ? co : out.at(px);
            if (in && px >= in->lo && px < in->hi) c -= in->at(px);
            detail::blendPixel(rowPx + 4 * px, color, detail::coverageAlpha(c, color.a));
        }
    }
}

void drawShape(Framebuffer& fb, const IRect& clip, const RoundRect& outer, const RoundRect* inner,
               RGBA color) {
    const IRect c = intersect(clip, fb.bounds());
    if (c.empty() || color.a == 0) return;
    const int y0 = clampInt(std::floor(outer.y0), c.y, c.y + c.h);
    const int y1 = clampInt(std::ceil(outer.y1), c.y, c.y + c.h);
    for (int py = y0; py < y1; ++py) {
        const Row out = outer.row(py, c.x, c.x + c.w);
        if (out.empty()) continue;
        uint8_t* rowPx = detail::pixelAt(fb, 0, py);
        if (inner) {
            const Row in = inner->row(py, c.x, c.x + c.w);
            drawRow(rowPx, out, &in, color);
        } else {
            drawRow(rowPx, out, nullptr, color);
        }
    }
}

} // namespace

void fillRoundRect(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h, float radius,
                   RGBA color) {
    if (!finite(x, y, w, h, radius) || !(w > 0.f) || !(h > 0.f)) return;
    drawShape(fb, clip, RoundRect(x, y, w, h, radius), nullptr, color);
}

void strokeRoundRect(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h, float radius,
                     float stroke, RGBA color) {
    if (!finite(x, y, w, h, radius) || !std::isfinite(stroke) || !(w > 0.f) || !(h > 0.f) || !(stroke > 0.f))
        return;
    const RoundRect outer(x, y, w, h, radius);
    if (stroke * 2.f >= w || stroke * 2.f >= h) { // the outline fills the whole shape
        drawShape(fb, clip, outer, nullptr, color);
        return;
    }
    // The inner edge is the outer one moved in by `stroke`: its corners shrink by the same amount.
    const RoundRect inner(x + stroke, y + stroke, w - 2 * stroke, h - 2 * stroke,
                          std::max(outer.r - stroke, 0.f));
    drawShape(fb, clip, outer, &inner, color);
}

} // namespace gfx
