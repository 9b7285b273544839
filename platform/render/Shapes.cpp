// Anti-aliased rounded rectangles, filled and outlined, drawn row by row.
// Straight edges get their exact area coverage; corners use the distance to the arc. Each row is split
// into a run of pixels with one coverage (filled in bulk) and the few edge pixels computed one by one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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

// std::floor and std::ceil. x86-64 has no rounding instruction before SSE4.1, and the library's
// emulation showed as a quarter of the time spent on rows: below 2^23 a truncating conversion gives the same
// value, from 2^23 up (infinities and NaN too) a float is its own floor. Only the sign of a zero may differ,
// which no caller can tell.
#if defined(__x86_64__) && !defined(__SSE4_1__)
float floorOf(float v) {
    if (!(std::fabs(v) < 8388608.f)) return v;
    const float t = float(int(v));
    return t > v ? t - 1.f : t;
}
float ceilOf(float v) {
    if (!(std::fabs(v) < 8388608.f)) return v;
    const float t = float(int(v));
    return t < v ? t + 1.f : t;
}
#else
float floorOf(float v) {
    return std::floor(v);
}
float ceilOf(float v) {
    return std::ceil(v);
}
#endif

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
    // Whole columns of every row, worked out once: those it touches, those it covers, and those
    // between the corners' arcs.
    float outLo, outHi, inLo, inHi, edgeLo, edgeHi;

    RoundRect(float x, float y, float w, float h, float radius)
        : x0(x), y0(y), x1(x + w), y1(y + h), r(std::clamp(radius, 0.f, std::min(w, h) * 0.5f)) {
        if (r < 0.5f) r = 0; // too small to see the curve: keep the exact square edges
        outLo = floorOf(x0), outHi = ceilOf(x1), inLo = ceilOf(x0), inHi = floorOf(x1);
        edgeLo = ceilOf(x0 + r - 0.5f), edgeHi = floorOf(x1 - r - 0.5f) + 1.f;
    }

    // Whether row `py` lies wholly between the top and bottom edges and clear of the corners: all such
    // rows have the same coverage.
    bool straight(int py) const {
        const float fy = float(py), yc = fy + 0.5f;
        return fy >= y0 && fy + 1.f <= y1 && !(r > 0.f && (yc < y0 + r || yc > y1 - r));
    }
    // Whether row `py` misses the shape altogether.
    bool misses(int py) const { return overlap(float(py), y0, y1) <= 0.f; }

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

        float lo = outLo, hi = outHi, s0, s1;
        if (!o.corner) {
            s0 = inLo, s1 = inHi;
            o.mid = o.cy;
        } else {
            const float ro = r + 0.5f, ri = r - 0.5f;
            const float out = o.dy < ro ? std::sqrt(ro * ro - o.dy * o.dy) : 0.f;
            lo = std::max(lo, floorOf(o.cl - out - 0.5f));
            hi = std::min(hi, ceilOf(o.cr + out + 0.5f));
            if (o.dy < ri) { // centres this close to the arc's centre are fully inside
                const float in = std::sqrt(ri * ri - o.dy * o.dy);
                s0 = ceilOf(o.cl - in - 0.5f), s1 = floorOf(o.cr + in - 0.5f) + 1.f;
                o.mid = 1.f;
            } else { // only the straight top or bottom edge: the row's own coverage
                s0 = edgeLo, s1 = edgeHi;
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

bool wideBlend() {
#if defined(BRINDEL_BLEND_AVX2)
    return detail::hasAvx2();
#else
    return false;
#endif
}

// The rows of one shape are alike: most of a wide run of one coverage lands on what the row above
// had before it was drawn, and a pixel's result depends on that pixel alone. So the widest run of the
// row above is kept, with the pixels it covered before blending, and a stretch of this row that had
// the same pixels takes the row above's result at memcpy speed. Nothing else draws between two rows.
struct RowReuse {
    static constexpr int kChunk = 64; // pixels compared at once
#if defined(__wasm__)
    // In the phone build emscripten's memcpy of 512 bytes or more is a call out to JavaScript and its
    // memcmp goes byte by byte: the vector fill and blend of every run are faster.
    static constexpr bool kReuse = false;
#else
    static constexpr bool kReuse = true;
#endif
    static constexpr int kLeast = 64; // runs narrower than this are drawn as they are
    const uint8_t* above = nullptr;   // the row above, its run [a, b) drawn at opacity `alpha`
    int a = 0, b = 0;
    unsigned alpha = 0;
    uint8_t* before = nullptr; // the row above's pixels before blending, by column

    // A run of one opacity `al`, columns [x0, x1) of `row`.
    void run(uint8_t* row, int x0, int x1, RGBA color, unsigned al) {
        // Eight pixels blended at a time (AVX2) cost less than comparing them with the row above.
        if (!kReuse || x1 - x0 < kLeast || al == 0 || (al != 255 && wideBlend()))
            return detail::blendSpan(row + 4 * x0, x1 - x0, color, al);
        const bool same = above && alpha == al;
        if (al == 255) { // the colour itself: stored, or copied from above where that is faster
            if (!detail::kWideFill && same && x0 >= a && x1 <= b)
                std::memcpy(row + 4 * x0, above + 4 * x0, std::size_t(x1 - x0) * 4);
            else
                detail::fillSpan(row + 4 * x0, x1 - x0, color);
        } else {
            for (int c0 = x0; c0 < x1;) {
                const int c1 = std::min(x1, (c0 / kChunk + 1) * kChunk);
                const std::size_t bytes = std::size_t(c1 - c0) * 4;
                uint8_t* p = row + 4 * c0;
                if (same && c0 >= a && c1 <= b && std::memcmp(p, before + 4 * c0, bytes) == 0) {
                    std::memcpy(p, above + 4 * c0, bytes);
                } else {
                    std::memcpy(before + 4 * c0, p, bytes);
                    detail::blendSpan(p, c1 - c0, color, al);
                }
                c0 = c1;
            }
        }
        nextAbove = row, na = x0, nb = x1, nAlpha = al;
    }
    // Called after each row: what it kept becomes the row above.
    void endRow() {
        above = nextAbove, a = na, b = nb, alpha = nAlpha;
        nextAbove = nullptr;
    }

  private:
    const uint8_t* nextAbove = nullptr;
    int na = 0, nb = 0;
    unsigned nAlpha = 0;
};

// What a row draws: runs of one opacity, and pixels of their own.
struct RowPlan {
    struct Run {
        int a, b;
        int alpha; // < 0: one opacity a pixel, from alphas[-alpha - 1]
    };
    std::vector<Run> runs;
    std::vector<uint8_t> alphas;

    void clear() { runs.clear(), alphas.clear(); }
    void flat(int a, int b, unsigned alpha) { runs.push_back({a, b, int(alpha)}); }
    void pixels(int a, int b) { runs.push_back({a, b, -int(alphas.size()) - 1}); }
    void pixel(uint8_t alpha) { alphas.push_back(alpha); }
    void donePixels(int, int) {}
};

// Per-pixel coverage of the outer shape minus the inner one (the inner one may be absent), given to
// `sink` from left to right as runs of one opacity and stretches of a pixel each.
template <class Sink> void planRow(const Row& out, const Row* in, uint8_t alpha, Sink& sink) {
    if (out.empty()) return;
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
            sink.flat(a, b, detail::coverageAlpha(co - ci, alpha));
            continue;
        }
        sink.pixels(a, b);
        for (int px = a; px < b; ++px) {
            float c = flatOut ? co : out.at(px);
            if (in && px >= in->lo && px < in->hi) c -= in->at(px);
            sink.pixel(uint8_t(detail::coverageAlpha(c, alpha)));
        }
        sink.donePixels(a, b);
    }
}

// Pixels of one opacity each. Natively, sixteen or more in a row (a corner's rows: `wide`) blend four
// at a time: the colour's own alpha plays no part (blendPixel ignores it), so the glyph blend with an
// opaque colour gives each pixel its opacity as it is. Fewer are quicker one by one.
void paintRuns(uint8_t* rowPx, const RowPlan::Run* r, const RowPlan::Run* end, const uint8_t* alphas,
               RGBA color, RowReuse& reuse, [[maybe_unused]] bool wide) {
    for (; r < end; ++r) {
        if (r->alpha >= 0) {
            reuse.run(rowPx, r->a, r->b, color, unsigned(r->alpha));
            continue;
        }
        const uint8_t* al = alphas + (-r->alpha - 1);
#if !defined(__wasm__)
        if (wide && r->b - r->a >= 16) {
            detail::blendMask(rowPx + 4 * r->a, al, r->b - r->a, {color.r, color.g, color.b, 255});
            continue;
        }
#endif
#if defined(__wasm__)
        const detail::PixelBlend blend(color);
        for (int px = r->a; px < r->b; ++px)
            blend(rowPx + 4 * px, al[px - r->a]);
#else
        for (int px = r->a; px < r->b; ++px)
            detail::blendPixel(rowPx + 4 * px, color, al[px - r->a]);
#endif
    }
}

// The rows of a shape's corners (and all rows of a circle) are each of their own, and working out their
// coverage costs more than painting it. The same buttons and tiles are drawn again at the same place
// redraw after redraw, so the plans of those rows are kept per exact geometry, opacity and columns, and
// made once. A few shapes are kept, the oldest making room.
struct CornerPlans {
    struct Key {
        float g[10]; // the outer shape's edges and radius, then the inner one's (radius -1: none)
        int alpha, cx0, cx1, height;
        bool operator==(const Key& o) const { return std::memcmp(this, &o, sizeof(Key)) == 0; }
    };
    struct Entry {
        Key key{};
        int top = 0;
        // Per row from `top`: its first run in plan.runs and the end of its runs; no end until worked out
        // (a row with no runs is worked out again, at no cost).
        std::unique_ptr<int[]> rows;
        RowPlan plan;
    };
    static constexpr int kShapes = 48;
    static constexpr std::size_t kMostRuns = 4096; // a shape with more rows of its own is planned row by row
    Entry entries[kShapes];
    int used = 0, oldest = 0;

    Entry& find(const Key& k, int top, int rows) {
        for (int i = 0; i < used; ++i)
            if (entries[i].key == k) return entries[i];
        int i = used;
        if (used < kShapes)
            ++used;
        else
            i = oldest, oldest = (oldest + 1) % kShapes;
        Entry& e = entries[i];
        e.key = k, e.top = top;
        e.rows = std::make_unique<int[]>(std::size_t(rows) * 2);
        e.plan.clear();
        return e;
    }
};

void drawShape(Framebuffer& fb, const IRect& clip, const RoundRect& outer, const RoundRect* inner,
               RGBA color) {
    const IRect c = intersect(clip, fb.bounds());
    if (c.empty() || color.a == 0) return;
    const int y0 = clampInt(floorOf(outer.y0), c.y, c.y + c.h);
    const int y1 = clampInt(ceilOf(outer.y1), c.y, c.y + c.h);
    static thread_local std::vector<uint8_t> before;
    static thread_local RowPlan kept;
    static thread_local CornerPlans corners;
    if (before.size() < std::size_t(fb.width) * 4) before.resize(std::size_t(fb.width) * 4);
    RowReuse reuse;
    reuse.before = before.data();
    CornerPlans::Entry* plans = nullptr; // found at the first row of its own
    // The straight middle rows all have one plan: it is made once (per state of the inner shape). Other
    // rows each have theirs, kept for the next redraw.
    int keptKind = 0;
    for (int py = y0; py < y1; ++py) {
        int kind =
            0; // 0: a row of its own; 1: straight, and so is the inner shape (if any); 2: above or below it
        if (outer.straight(py)) kind = !inner || inner->straight(py) ? 1 : inner->misses(py) ? 2 : 0;
        RowPlan* into = nullptr; // where this row's plan is to be made, if it is not ready
        int* at = nullptr;       // its runs among those kept for the shape
        bool whole = kind != 0;  // the row's plan is all of `kept`
        if (kind == 0) {
            if (!plans) {
                const int top = clampInt(floorOf(outer.y0), 0, fb.height);
                plans =
                    &corners.find({{outer.x0, outer.y0, outer.x1, outer.y1, outer.r, inner ? inner->x0 : 0.f,
                                    inner ? inner->y0 : 0.f, inner ? inner->x1 : 0.f, inner ? inner->y1 : 0.f,
                                    inner ? inner->r : -1.f},
                                   color.a,
                                   c.x,
                                   c.x + c.w,
                                   fb.height},
                                  top, clampInt(ceilOf(outer.y1), 0, fb.height) - top);
            }
            at = &plans->rows[std::size_t(py - plans->top) * 2];
            if (!at[1]) {
                if (plans->plan.runs.size() > CornerPlans::kMostRuns) // too big to keep: planned for this row
                    whole = true, keptKind = -1;
                else
                    into = &plans->plan;
            }
        }
        if (whole && kind != keptKind) into = &kept, kept.clear(), keptKind = kind;
        if (into) {
            const int first = int(into->runs.size());
            const Row out = outer.row(py, c.x, c.x + c.w);
            Row in;
            if (inner) in = inner->row(py, c.x, c.x + c.w);
            planRow(out, inner ? &in : nullptr, color.a, *into);
            if (!whole) at[0] = first, at[1] = int(into->runs.size());
        }
        const RowPlan& plan = whole ? kept : plans->plan;
        const RowPlan::Run* runs = plan.runs.data();
        paintRuns(detail::pixelAt(fb, 0, py), runs + (whole ? 0 : at[0]),
                  runs + (whole ? int(plan.runs.size()) : at[1]), plan.alphas.data(), color, reuse,
                  kind == 0);
        reuse.endRow();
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
