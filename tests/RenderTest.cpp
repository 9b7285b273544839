// Tests of platform/render: shape coverage and clipping, text layout and drawing, icons, PNG output.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/Utf8.h"
#include "platform/render/Blend.h"
#include "platform/render/EmbeddedFonts.h"
#include "platform/render/FontFace.h"
#include "platform/render/Icons.h"
#include "platform/render/Render.h"

#include "tests/support/PngDecode.h"

namespace {

using gfx::Framebuffer;
using gfx::IRect;
using gfx::RGBA;

constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kBlack{0, 0, 0, 255};

RGBA pixel(const Framebuffer& fb, int x, int y) {
    const uint8_t* p = fb.pixels.data() + (std::size_t(y) * fb.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Framebuffer filled(int w, int h, RGBA c) {
    Framebuffer fb;
    fb.resize(w, h);
    gfx::clear(fb, fb.bounds(), c);
    return fb;
}

// A framebuffer where every pixel differs, so any stray write shows.
Framebuffer patterned(int w, int h) {
    Framebuffer fb;
    fb.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = fb.pixels.data() + (std::size_t(y) * w + x) * 4;
            p[0] = uint8_t(x * 7 + y * 13), p[1] = uint8_t(x * 3 + 101), p[2] = uint8_t(y * 5 + 17),
            p[3] = 255;
        }
    return fb;
}

bool inside(const IRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Pixels that differ between two framebuffers of the same size.
std::vector<std::pair<int, int>> changed(const Framebuffer& a, const Framebuffer& b) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const RGBA p = pixel(a, x, y), q = pixel(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) out.push_back({x, y});
        }
    return out;
}

// Bounding box of the pixels that differ; empty when none.
IRect changedBounds(const Framebuffer& a, const Framebuffer& b) {
    IRect r{};
    for (auto [x, y] : changed(a, b))
        r = gfx::unite(r, IRect{x, y, 1, 1});
    return r;
}

// Reference geometry, independent of the renderer: is a point inside the rounded rectangle?
struct Shape {
    float x, y, w, h, r;
    float radius() const { return std::clamp(r, 0.f, std::min(w, h) / 2); }
    bool contains(double px, double py) const {
        if (px < x || px > x + w || py < y || py > y + h) return false;
        const double rr = radius();
        const double cx = std::clamp(px, double(x) + rr, double(x) + w - rr);
        const double cy = std::clamp(py, double(y) + rr, double(y) + h - rr);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= rr * rr;
    }
    bool touchesCorner(int px, int py) const { // does the pixel overlap one of the four corner squares?
        const float rr = radius();
        const bool nearX = px < x + rr || px + 1 > x + w - rr, nearY = py < y + rr || py + 1 > y + h - rr;
        return rr > 0 && nearX && nearY;
    }
};

// Exact area of the pixel inside an axis-aligned rectangle.
double boxArea(int px, int py, double x0, double y0, double x1, double y1) {
    const double w = std::min(px + 1.0, x1) - std::max(double(px), x0);
    const double h = std::min(py + 1.0, y1) - std::max(double(py), y0);
    return w > 0 && h > 0 ? w * h : 0.0;
}

// Coverage by 32 x 32 supersampling of `in(x, y)`, for pixels on a curve.
double sampled(int px, int py, const std::function<bool(double, double)>& in) {
    int n = 0;
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            n += in(px + (i + 0.5) / 32, py + (j + 0.5) / 32);
    return n / 1024.0;
}

// Reference coverage of a pixel: exact away from the corners, supersampled on them.
double coverage(const Shape& s, int px, int py) {
    if (!s.touchesCorner(px, py)) return boxArea(px, py, s.x, s.y, s.x + s.w, s.y + s.h);
    return sampled(px, py, [&](double x, double y) { return s.contains(x, y); });
}

// ---------------------------------------------------------------- shapes

TEST(RenderTest, IntersectAndUnite) {
    struct Case {
        IRect a, b, meet, join;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {20, 0, 5, 5}, {20, 0, 0, 0}, {0, 0, 25, 10}},
        {{-5, -5, 10, 10}, {0, 0, 100, 100}, {0, 0, 5, 5}, {-5, -5, 105, 105}},
        {{0, 0, 0, 0}, {3, 4, 5, 6}, {3, 4, 0, 0}, {3, 4, 5, 6}},
        {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        const IRect m = gfx::intersect(c.a, c.b), j = gfx::unite(c.a, c.b);
        EXPECT_EQ(m.empty(), c.meet.empty());
        if (!c.meet.empty()) {
            EXPECT_EQ(m.x, c.meet.x);
            EXPECT_EQ(m.y, c.meet.y);
            EXPECT_EQ(m.w, c.meet.w);
            EXPECT_EQ(m.h, c.meet.h);
        }
        EXPECT_EQ(j.x, c.join.x);
        EXPECT_EQ(j.y, c.join.y);
        EXPECT_EQ(j.w, c.join.w);
        EXPECT_EQ(j.h, c.join.h);
    }
}

// White on black, so a pixel's red value is its coverage. Straight edges must match the exact area;
// corners, drawn from the distance to the arc, within a few percent.
TEST(RenderTest, FillCoverageMatchesSupersampledArea) {
    const Shape shapes[] = {
        {10.25f, 5.5f, 20.5f, 10.75f, 0}, // fractional edges, square corners
        {3.3f, 4.7f, 40.2f, 30.9f, 8.4f}, // rounded
        {0.5f, 0.5f, 12, 12, 6},          // a circle
        {20.1f, 10.9f, 0.6f, 15.2f, 0},   // thinner than a pixel
        {5, 5, 30.5f, 20.25f, 100},       // radius larger than the shape allows
        {-5.5f, -3.2f, 30, 20, 5},        // partly off the framebuffer
        {40.6f, 30.3f, 30, 30, 3},        // partly off the other side
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message()
                     << "shape " << s.x << "," << s.y << " " << s.w << "x" << s.h << " r" << s.r);
        Framebuffer fb = filled(64, 48, kBlack);
        gfx::fillRoundRect(fb, fb.bounds(), s.x, s.y, s.w, s.h, s.r, kWhite);
        double total = 0, expected = 0;
        for (int y = 0; y < fb.height; ++y)
            for (int x = 0; x < fb.width; ++x) {
                const double want = coverage(s, x, y);
                const RGBA got = pixel(fb, x, y);
                const double tol = s.touchesCorner(x, y) ? 0.06 : 0.003;
                ASSERT_NEAR(got.r / 255.0, want, tol) << "at " << x << "," << y;
                ASSERT_EQ(got.a, 255);
                total += got.r / 255.0, expected += want;
            }
        EXPECT_NEAR(total, expected, std::max(0.5, expected * 0.005));
    }
}

TEST(RenderTest, StrokeIsTheRingInsideTheShape) {
    struct Case {
        Shape s;
        float stroke;
    } cases[] = {
        {{4.5f, 3.25f, 50, 36.5f, 10}, 3},   // corners stay round inside
        {{4.5f, 3.25f, 50, 36.5f, 2}, 4.5f}, // stroke wider than the radius: square inner corners
        {{10, 10, 30.4f, 20, 0}, 1.5f},
        {{10, 10, 12, 8, 3}, 6}, // stroke covers the whole shape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stroke " << c.stroke << " r" << c.s.r);
        const Shape& s = c.s;
        const Shape in{s.x + c.stroke, s.y + c.stroke, s.w - 2 * c.stroke, s.h - 2 * c.stroke,
                       std::max(s.radius() - c.stroke, 0.f)};
        Framebuffer fb = filled(64, 48, kBlack);
        gfx::strokeRoundRect(fb, fb.bounds(), s.x, s.y, s.w, s.h, s.r, c.stroke, kWhite);
        for (int y = 0; y < fb.height; ++y)
            for (int x = 0; x < fb.width; ++x) {
                const bool hollow = in.w > 0 && in.h > 0;
                const double want = hollow ? coverage(s, x, y) - coverage(in, x, y) : coverage(s, x, y);
                const double tol =
                    (s.touchesCorner(x, y) || (hollow && in.touchesCorner(x, y))) ? 0.08 : 0.003;
                ASSERT_NEAR(pixel(fb, x, y).r / 255.0, want, tol) << "at " << x << "," << y;
            }
    }
}

// "Over" with straight alpha, checked against the float formula.
TEST(RenderTest, BlendsOverWithStraightAlpha) {
    struct Case {
        RGBA dst, src;
    } cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 128}},  {{200, 100, 50, 255}, {10, 20, 30, 0}},
        {{0, 0, 0, 0}, {255, 0, 0, 128}},        {{0, 0, 255, 128}, {255, 0, 0, 128}},
        {{30, 60, 90, 255}, {250, 128, 3, 255}}, {{99, 12, 201, 17}, {1, 2, 250, 200}},
    };
    for (const Case& c : cases) {
        Framebuffer fb = filled(4, 4, c.dst);
        gfx::fillRoundRect(fb, fb.bounds(), 0, 0, 4, 4, 0, c.src);
        const double sa = c.src.a / 255.0, da = c.dst.a / 255.0, oa = sa + da * (1 - sa);
        auto chan = [&](double s, double d) { return oa > 0 ? (s * sa + d * da * (1 - sa)) / oa : 0.0; };
        const RGBA got = pixel(fb, 1, 1);
        EXPECT_NEAR(got.a, oa * 255, 1.0);
        if (oa > 0) {
            EXPECT_NEAR(got.r, chan(c.src.r, c.dst.r), 1.0);
            EXPECT_NEAR(got.g, chan(c.src.g, c.dst.g), 1.0);
            EXPECT_NEAR(got.b, chan(c.src.b, c.dst.b), 1.0);
        }
    }
    // Long runs over an opaque screen take the bulk path: every channel value, several opacities.
    for (int a : {1, 77, 128, 200, 254}) {
        Framebuffer fb;
        fb.resize(256, 1);
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = fb.pixels.data() + 4 * x;
            p[0] = uint8_t(x), p[1] = uint8_t(255 - x), p[2] = uint8_t(x * 7), p[3] = 255;
        }
        const Framebuffer before = fb;
        const RGBA src{250, 3, 128, uint8_t(a)};
        gfx::fillRoundRect(fb, fb.bounds(), 0, 0, 256, 1, 0, src);
        for (int x = 0; x < 256; ++x) {
            const RGBA d = pixel(before, x, 0), got = pixel(fb, x, 0);
            auto want = [&](int s, int dv) { return (s * a + dv * (255 - a)) / 255.0; };
            ASSERT_NEAR(got.r, want(src.r, d.r), 0.5) << "a " << a << " x " << x;
            ASSERT_NEAR(got.g, want(src.g, d.g), 0.5) << "a " << a << " x " << x;
            ASSERT_NEAR(got.b, want(src.b, d.b), 0.5) << "a " << a << " x " << x;
            ASSERT_EQ(got.a, 255);
        }
    }
}

// The vector span blend gives the one-pixel-at-a-time reference's bytes: every opacity, spans of every
// length from every offset (long ones take eight pixels at a time where the processor can), over opaque
// pixels with a few translucent ones scattered among them.
TEST(RenderTest, VectorSpanBlendMatchesTheScalarReference) {
    std::vector<uint8_t> base(4 * 80);
    uint32_t seed = 12345;
    for (std::size_t i = 0; i < base.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        base[i] = uint8_t(seed >> 16);
        if (i % 4 == 3 && (seed >> 8) % 5) base[i] = 255; // mostly opaque
    }
    const RGBA colours[] = {{250, 3, 128, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}};
    for (RGBA c : colours)
        for (unsigned a = 0; a < 256; ++a)
            for (int off = 0; off < 4; ++off)
                for (int n = 0; n <= 73; n += (n < 9 ? 1 : 8)) {
                    std::vector<uint8_t> fast = base, ref = base;
                    gfx::detail::blendSpan(fast.data() + 4 * off, n, c, a);
                    gfx::detail::blendSpanScalar(ref.data() + 4 * off, n, c, a);
                    ASSERT_EQ(fast, ref) << "a " << a << " offset " << off << " length " << n;
                }
}

// A pixel blended as one word gives blendPixel's bytes: every opacity, every colour channel value
// against many screen values, translucent pixels among them.
TEST(RenderTest, WordPixelBlendMatchesTheBytePath) {
    std::vector<uint8_t> base(4 * 256);
    uint32_t seed = 4242;
    for (std::size_t i = 0; i < base.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        base[i] = i % 4 == 3 ? ((seed >> 8) % 5 ? 255 : uint8_t(seed >> 16)) : uint8_t(i / 4 + (seed >> 28));
    }
    for (RGBA c :
         {RGBA{250, 3, 128, 9}, RGBA{0, 0, 0, 255}, RGBA{255, 255, 255, 0}, RGBA{17, 200, 99, 128}}) {
        const gfx::detail::PixelBlend blend(c);
        for (unsigned a = 0; a < 256; ++a) {
            std::vector<uint8_t> word = base, bytes = base;
            for (std::size_t px = 0; px < base.size() / 4; ++px) {
                blend(word.data() + 4 * px, a);
                gfx::detail::blendPixel(bytes.data() + 4 * px, c, a);
            }
            ASSERT_EQ(word, bytes) << "a " << a;
        }
    }
}

// The vector glyph blend gives the scalar reference's bytes: coverage with runs of none and of full
// ink, every opacity of the colour, rows of every length from every offset, some translucent pixels.
TEST(RenderTest, VectorMaskBlendMatchesTheScalarReference) {
    std::vector<uint8_t> base(4 * 40), cov(40);
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (std::size_t i = 0; i < base.size(); ++i) {
        base[i] = uint8_t(next());
        if (i % 4 == 3 && next() % 5) base[i] = 255;
    }
    for (std::size_t i = 0; i < cov.size(); ++i) {
        const unsigned r = next() % 4;
        cov[i] = r == 0 ? 0 : r == 1 ? 255 : uint8_t(next());
    }
    std::fill(cov.begin() + 8, cov.begin() + 16, 0);    // a whole group with no ink
    std::fill(cov.begin() + 20, cov.begin() + 28, 255); // and one all ink
    for (RGBA c : {RGBA{250, 3, 128, 0}, RGBA{0, 0, 0, 0}, RGBA{255, 255, 255, 0}})
        for (unsigned a = 0; a < 256; ++a) {
            c.a = uint8_t(a);
            for (int off = 0; off < 4; ++off)
                for (int n = 0; n <= 33; n += (n < 9 ? 1 : 8)) {
                    std::vector<uint8_t> fast = base, ref = base;
                    gfx::detail::blendMask(fast.data() + 4 * off, cov.data() + off, n, c);
                    gfx::detail::blendMaskScalar(ref.data() + 4 * off, cov.data() + off, n, c);
                    ASSERT_EQ(fast, ref) << "a " << a << " offset " << off << " length " << n;
                }
        }
}

// Kept ink groups draw what their coverage draws row by row through the scalar reference: coverage with
// runs of none and of full ink, opaque and translucent colours and pixels under them, clips cutting the
// groups at every column.
TEST(RenderTest, InkGroupsDrawTheirCoverage) {
    constexpr int w = 37, h = 9;
    std::vector<uint8_t> cov(std::size_t(w) * h);
    uint32_t seed = 4242;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (std::size_t i = 0; i < cov.size(); ++i) {
        const unsigned r = next() % 5;
        cov[i] = r < 2 ? 0 : r == 2 ? 255 : uint8_t(next());
    }
    std::fill(cov.begin() + 3, cov.begin() + 20, 255);      // a long stretch of full ink
    std::fill(cov.begin() + w + 5, cov.begin() + 2 * w, 0); // a row ending in none
    Framebuffer under = patterned(48, 16);
    for (int y = 0; y < under.height; ++y)
        under.pixels[(std::size_t(y) * under.width + 7 + y) * 4 + 3] = uint8_t(40 * y); // some translucent
    const gfx::InkGroups ink = gfx::inkGroups(cov.data(), w, h, w, -2, -6);
    const IRect clips[] = {{0, 0, 48, 16}, {5, 2, 30, 5}, {6, 0, 1, 16}, {9, 3, 13, 1}, {40, 0, 8, 16}};
    for (RGBA c : {RGBA{250, 3, 128, 255}, RGBA{10, 200, 90, 131}})
        for (const IRect& clip : clips)
            for (int dx = 0; dx < 4; ++dx) {
                SCOPED_TRACE(testing::Message() << "alpha " << int(c.a) << " clip " << clip.x << "," << clip.y
                                                << " " << clip.w << "x" << clip.h << " shift " << dx);
                Framebuffer fast = under, ref = under;
                const int ox = 5 + dx, oy = 7; // where the groups' origin lands
                gfx::blitInk(fast, clip, ink, ox, oy, c);
                const IRect lim = gfx::intersect(clip, ref.bounds());
                for (int y = 0; y < h; ++y) {
                    const int py = oy - 6 + y, x0 = std::max(lim.x, ox - 2),
                              x1 = std::min(lim.x + lim.w, ox - 2 + w);
                    if (py < lim.y || py >= lim.y + lim.h || x0 >= x1) continue;
                    gfx::detail::blendMaskScalar(ref.pixels.data() + (std::size_t(py) * ref.width + x0) * 4,
                                                 cov.data() + std::size_t(y) * w + (x0 - (ox - 2)), x1 - x0,
                                                 c);
                }
                ASSERT_TRUE(changed(fast, ref).empty());
            }
}

// A shape drawn whole gives the pixels of the same shape drawn one row at a time, over rows that repeat
// the one above in places and differ in others (a drawn row may reuse the row above's result).
TEST(RenderTest, ShapesDrawnWholeEqualShapesDrawnRowByRow) {
    Framebuffer under;
    under.resize(300, 120);
    for (int y = 0; y < under.height; ++y)
        for (int x = 0; x < under.width; ++x) {
            uint8_t* p = under.pixels.data() + (std::size_t(y) * under.width + x) * 4;
            const bool odd = (y % 3 == 0 && x % 97 == y % 50) || (y > 60 && x > 200);
            p[0] = uint8_t(odd ? x * 5 + y : 40), p[1] = uint8_t(odd ? y * 3 : 90), p[2] = 200;
            p[3] = (y % 7 == 0 && x == 150) ? 128 : 255;
        }
    const std::function<void(Framebuffer&, const IRect&)> draws[] = {
        [](Framebuffer& fb, const IRect& c) {
            gfx::fillRoundRect(fb, c, 3.5f, 2.2f, 290, 110, 30, {20, 200, 90, 140});
        },
        [](Framebuffer& fb, const IRect& c) {
            gfx::fillRoundRect(fb, c, 0, 0, 300, 120, 0, {250, 250, 250, 255});
        },
        [](Framebuffer& fb, const IRect& c) {
            gfx::fillRoundRect(fb, c, 10, 5.5f, 280, 100, 20, {0, 0, 0, 255});
        },
        [](Framebuffer& fb, const IRect& c) {
            gfx::strokeRoundRect(fb, c, 4, 4, 292, 112, 25, 70.5f, {9, 9, 200, 90});
        },
    };
    for (std::size_t d = 0; d < std::size(draws); ++d) {
        Framebuffer whole = under, rows = under;
        draws[d](whole, whole.bounds());
        for (int y = 0; y < rows.height; ++y)
            draws[d](rows, {0, y, rows.width, 1});
        EXPECT_TRUE(changed(whole, rows).empty()) << "draw " << d;
        EXPECT_FALSE(changed(whole, under).empty()) << "draw " << d;
    }
}

// Shapes that differ from one another by a hair, drawn one after another and again, each give the pixels
// the same shape gives on a framebuffer where nothing was drawn alike before (a wider one, so its columns
// differ too).
TEST(RenderTest, ShapesAlikeEachDrawTheirOwnPixels) {
    struct Shape {
        float x, y, w, h, r, stroke; // stroke 0: filled
        RGBA color;
    };
    const RGBA red{200, 30, 40, 255};
    const Shape shapes[] = {
        {3.5f, 2.25f, 50, 40, 14, 0, red},
        {3.5f, 2.25f, 50, 40, 14, 0, {200, 30, 40, 140}},
        {3.5f, 2.25f, 50, 40, 14.25f, 0, red},
        {3.515625f, 2.25f, 50, 40, 14, 0, red},
        {3.5f, 2.265625f, 50, 40, 14, 0, red},
        {3.5f, 3.25f, 50, 40, 14, 0, red},
        {3.5f, 2.25f, 50, 39.5f, 14, 0, red},
        {3.5f, 2.75f, 50, 39.5f, 14, 0, red},
        {3.5f, 2.25f, 50, 40, 14, 3, red},
        {3.5f, 2.25f, 50, 40, 14, 3.5f, red},
        {3.5f, 2.25f, 40, 40, 20, 0, {9, 9, 200, 255}},
    };
    const auto draw = [](Framebuffer& fb, const Shape& s) {
        if (s.stroke > 0)
            gfx::strokeRoundRect(fb, fb.bounds(), s.x, s.y, s.w, s.h, s.r, s.stroke, s.color);
        else
            gfx::fillRoundRect(fb, fb.bounds(), s.x, s.y, s.w, s.h, s.r, s.color);
    };
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t d = 0; d < std::size(shapes); ++d) {
            Framebuffer fb = patterned(60, 48), fresh = patterned(61 + int(d) + 20 * pass, 48);
            draw(fb, shapes[d]);
            draw(fresh, shapes[d]);
            for (int y = 0; y < fb.height; ++y)
                for (int x = 0; x < fb.width; ++x) {
                    const RGBA p = pixel(fb, x, y), q = pixel(fresh, x, y);
                    ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a)
                        << "pass " << pass << " draw " << d << " at " << x << "," << y;
                }
        }
}

// Every drawing call leaves pixels outside its clip alone, and inside draws what an unclipped call draws.
TEST(RenderTest, DrawingStaysInsideTheClip) {
    const std::function<void(Framebuffer&, const IRect&)> draws[] = {
        [](Framebuffer& fb, const IRect& c) {
            gfx::clear(fb, c, {9, 8, 7, 255});
        },
        [](Framebuffer& fb, const IRect& c) {
            gfx::fillRoundRect(fb, c, -3.5f, 2.2f, 70, 40.6f, 12, {200, 30, 40, 180});
        },
        [](Framebuffer& fb, const IRect& c) {
            gfx::strokeRoundRect(fb, c, 1.5f, 1.5f, 60, 44, 9, 3.3f, kWhite);
        },
        [](Framebuffer& fb, const IRect& c) {
            gfx::TextStyle st;
            st.size = 30, st.color = kWhite;
            gfx::drawText(fb, c, 0, 0, 64, 48, "Ça gâche tout !", st);
        },
        [](Framebuffer& fb, const IRect& c) { gfx::drawIcon(fb, c, 0, 0, 64, 48, gfx::Icon::Star, kWhite); },
    };
    // The last one is wide enough for the bulk fill, with pixels left on either side.
    const IRect clips[] = {{10, 8, 30, 20}, {-10, -10, 30, 30}, {50, 40, 100, 100},
                           {0, 0, 0, 0},    {70, 10, 5, 5},     {3, 5, 41, 20}};
    for (std::size_t d = 0; d < std::size(draws); ++d) {
        Framebuffer full = patterned(64, 48);
        draws[d](full, full.bounds());
        for (const IRect& clip : clips) {
            SCOPED_TRACE(testing::Message() << "draw " << d << " clip " << clip.x << "," << clip.y << " "
                                            << clip.w << "x" << clip.h);
            Framebuffer fb = patterned(64, 48);
            const Framebuffer before = fb;
            draws[d](fb, clip);
            for (int y = 0; y < fb.height; ++y)
                for (int x = 0; x < fb.width; ++x) {
                    const RGBA got = pixel(fb, x, y),
                               want = inside(clip, x, y) ? pixel(full, x, y) : pixel(before, x, y);
                    ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
                        << "at " << x << "," << y;
                }
        }
    }
}

TEST(RenderTest, RejectsDegenerateShapes) {
    const float nan = std::nanf(""), inf = INFINITY;
    const float bad[][5] = {{nan, 0, 10, 10, 0},
                            {0, 0, inf, 10, 0},
                            {0, 0, -5, 10, 0},
                            {0, 0, 10, 0, 2},
                            {1e30f, -1e30f, 1e30f, 1e30f, 3},
                            {0, 0, 10, 10, nan}};
    for (const auto& b : bad) {
        Framebuffer fb = patterned(16, 16);
        const Framebuffer before = fb;
        gfx::fillRoundRect(fb, fb.bounds(), b[0], b[1], b[2], b[3], b[4], kWhite);
        gfx::strokeRoundRect(fb, fb.bounds(), b[0], b[1], b[2], b[3], b[4], 2, kWhite);
        EXPECT_TRUE(changed(fb, before).empty());
    }
    // A huge shape covering the screen is just a full fill.
    Framebuffer fb = filled(16, 16, kBlack);
    gfx::fillRoundRect(fb, fb.bounds(), -1e9f, -1e9f, 2e9f, 2e9f, 5, kWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(pixel(fb, x, y).r, 255);
}

TEST(RenderTest, ColourConversions) {
    for (int v = 0; v < 256; ++v) {
        const RGBA c{uint8_t(v), uint8_t(255 - v), uint8_t(v / 2), uint8_t(v)};
        const gfx::ColorF f = gfx::toFloat(c);
        EXPECT_FLOAT_EQ(f.r, v / 255.f);
        const RGBA back = gfx::toBytes(f);
        EXPECT_EQ(back.r, c.r);
        EXPECT_EQ(back.g, c.g);
        EXPECT_EQ(back.b, c.b);
        EXPECT_EQ(back.a, c.a);
    }
    const RGBA clamped = gfx::toBytes({-0.5f, 1.7f, 0.5f, std::nanf("")});
    EXPECT_EQ(clamped.r, 0);
    EXPECT_EQ(clamped.g, 255);
    EXPECT_EQ(clamped.b, 128);
    EXPECT_EQ(clamped.a, 0);

    Framebuffer fb = filled(3, 2, {10, 20, 30, 40});
    fb.pixels[4 * 5 + 0] = 99;
    const std::vector<uint8_t> rgb = gfx::toRgb(fb);
    ASSERT_EQ(rgb.size(), 3u * 2 * 3);
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[1], 20);
    EXPECT_EQ(rgb[2], 30);
    EXPECT_EQ(rgb[15], 99);
}

// Each icon is a distinct glyph of the embedded font, drawn inside its box.
TEST(RenderTest, EveryIconDrawsItsOwnGlyph) {
    std::set<std::size_t> seen; // hashes of the drawn pixels

    for (int i = 0; i <= int(gfx::Icon::Forward); ++i) {
        const auto icon = gfx::Icon(i);
        SCOPED_TRACE(testing::Message() << "icon " << i);
        EXPECT_NE(gfx::FontFace::icons().glyphFor(gfx::iconCodepoint(icon)), 0);
        Framebuffer fb = filled(80, 60, kBlack);
        const Framebuffer before = fb;
        gfx::drawIcon(fb, fb.bounds(), 10.5f, 5, 60, 48, icon, kWhite);
        const IRect ink = changedBounds(fb, before);
        ASSERT_FALSE(ink.empty());
        // Centred in the 48 x 48 square in the middle of the box.
        EXPECT_GE(ink.x, 16);
        EXPECT_LE(ink.x + ink.w, 65);
        EXPECT_GE(ink.y, 5);
        EXPECT_LE(ink.y + ink.h, 53);
        EXPECT_GT(ink.w * ink.h, 24 * 24) << "icon should nearly fill its square";
        const std::string_view bytes(reinterpret_cast<const char*>(fb.pixels.data()), fb.pixels.size());
        EXPECT_TRUE(seen.insert(std::hash<std::string_view>{}(bytes)).second) << "two icons look the same";
    }
}

// ---------------------------------------------------------------- text

gfx::TextStyle style(float size, float minSize = 8, bool wrap = true) {
    gfx::TextStyle s;
    s.size = size, s.minSize = minSize, s.wrap = wrap, s.color = kWhite;
    return s;
}

float widthOf(const std::string& s, float size = 100) {
    return gfx::measureText(s, 1e6f, 1e6f, style(size, size, false)).width;
}

TEST(TextTest, DecodesUtf8AndReplacesEachBadByte) {
    const char32_t R = base::kReplacement;
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"Zoé", U"Zoé"},
        {"\xe2\x82\xac\xf0\x9f\x98\x80", U"€😀"},
        {"a\xff"
         "b",
         {U'a', R, U'b'}},
        {"\xe2\x82", {R, R}},               // cut short at the end
        {"\xc0\xaf", {R, R}},               // overlong '/'
        {"\xed\xa0\x80", {R, R, R}},        // UTF-16 surrogate
        {"\xf4\x90\x80\x80", {R, R, R, R}}, // past U+10FFFF
        {"\x80\xbf", {R, R}},               // lone continuation bytes
        {"\xf0\x9f\x98", {R, R, R}},
        {std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::decodeUtf8(c.in), c.out) << c.in;
}

TEST(TextTest, EmbeddedFontCoversFrench) {
    const std::u32string french =
        U"AZaz09ÀÂÄÆÇÉÈÊËÎÏÔÖŒÙÛÜŸàâäæçéèêëîïôöœùûüÿ«»“”‘’…–—€ !?;:,.'\"()-/%&@#+*=°";
    for (char32_t c : french)
        EXPECT_NE(gfx::FontFace::text().glyphFor(c), 0) << "U+" << std::hex << unsigned(c);
}

// Does the embedded text font still carry a GPOS table (a build without fontTools embeds the file as is)?
bool textFontHasGpos() {
    const unsigned char* f = brindel::assets::textFont;
    const int tables = f[4] << 8 | f[5];
    for (int i = 0; i < tables; ++i)
        if (std::string(reinterpret_cast<const char*>(f + 12 + 16 * i), 4) == "GPOS") return true;
    return false;
}

// A table of the embedded text font by tag (nullptr when absent).
const unsigned char* textFontTable(std::string_view tag) {
    const unsigned char* f = brindel::assets::textFont;
    const int tables = f[4] << 8 | f[5];
    for (int i = 0; i < tables; ++i) {
        const unsigned char* rec = f + 12 + 16 * i;
        if (std::string_view(reinterpret_cast<const char*>(rec), 4) == tag)
            return f + (rec[8] << 24 | rec[9] << 16 | rec[10] << 8 | rec[11]);
    }
    return nullptr;
}

TEST(TextTest, BrowsersLineBoxHoldsCapitalAccents) {
    // A DOM input clips its text to the line box the font declares; browsers read hhea when
    // USE_TYPO_METRICS is off. The game's own renderer keeps the design's (typo) box.
    if (textFontHasGpos()) GTEST_SKIP() << "built without fontTools: the font is embedded as is";
    const unsigned char* hhea = textFontTable("hhea");
    const unsigned char* os2 = textFontTable("OS/2");
    ASSERT_TRUE(hhea && os2);
    const int hheaAscent = int16_t(hhea[4] << 8 | hhea[5]);
    const int fsSelection = os2[62] << 8 | os2[63];
    EXPECT_EQ(fsSelection & (1 << 7), 0) << "USE_TYPO_METRICS makes browsers read the typo box";
    const gfx::FontFace& face = gfx::FontFace::text();
    EXPECT_LT(face.ascent(), hheaAscent) << "canvas text laid out on the raised box would shrink";
    const float scale = 0.25f;
    for (char32_t c : std::u32string(U"ÉÈÀÂÊÎÔÛÅÇŸ")) {
        const gfx::GlyphBitmap& g = face.bitmap(face.glyphFor(c), scale, 0);
        EXPECT_LE(-g.y0 / scale, hheaAscent) << "U+" << std::hex << unsigned(c);
    }
}

TEST(TextTest, AppliesKerning) {
    // "7O" kerns in the font's letter lookup while "7" also sits in a figures lookup; stb_truetype stops at
    // the first lookup, which is why the build flattens GPOS into a 'kern' table.
    std::vector<std::string> pairs{"AV", "Te"};
    if (!textFontHasGpos()) pairs.insert(pairs.end(), {"7O", ".O"});
    for (const std::string& p : pairs) {
        EXPECT_LT(widthOf(p), widthOf(p.substr(0, 1)) + widthOf(p.substr(1)) - 2.f) << p;
    }
}

TEST(TextTest, ShrinksToTheLargestSizeThatFits) {
    const std::string text = "Le joueur le plus grand doit boire deux gorgées, ou raconter un secret";
    const gfx::TextFit fit = gfx::measureText(text, 300, 120, style(64));
    EXPECT_TRUE(fit.fits);
    EXPECT_LT(fit.size, 64);
    EXPECT_GE(fit.size, 8);
    EXPECT_LE(fit.width, 300);
    EXPECT_LE(fit.height, 120);
    EXPECT_GT(fit.lines, 1);
    // One pixel larger no longer fits.
    const gfx::TextFit bigger = gfx::measureText(text, 300, 120, style(fit.size + 1, fit.size + 1));
    EXPECT_FALSE(bigger.fits);
    // Drawing lays out exactly as measuring does.
    Framebuffer fb = filled(320, 140, kBlack);
    const gfx::TextFit drawn = gfx::drawText(fb, fb.bounds(), 10, 10, 300, 120, text, style(64));
    EXPECT_EQ(drawn.size, fit.size);
    EXPECT_EQ(drawn.lines, fit.lines);
    EXPECT_EQ(drawn.width, fit.width);
}

TEST(TextTest, ReportsWhenEvenTheSmallestSizeDoesNotFit) {
    const std::string text(400, 'W');
    const gfx::TextFit fit = gfx::measureText(text, 100, 30, style(40, 12));
    EXPECT_FALSE(fit.fits);
    EXPECT_EQ(fit.size, 12);
    // Without wrapping, a line wider than the box never fits either.
    const gfx::TextFit one = gfx::measureText("Anticonstitutionnellement", 50, 200, style(40, 20, false));
    EXPECT_FALSE(one.fits);
    EXPECT_EQ(one.lines, 1);
    EXPECT_GT(one.width, 50);
}

TEST(TextTest, CountsWrappedAndExplicitLines) {
    const float w2 = std::max(widthOf("un deux", 40), widthOf("trois", 40)) + 1;
    const float wWord = widthOf("Anticonstitutionnellement", 40);
    struct Case {
        std::string text;
        float boxW;
        bool wrap;
        int lines;
    } cases[] = {
        {"un deux trois", w2, true, 2},
        {"un deux trois", 1e5f, true, 1},
        {"un deux     trois", w2, true, 2}, // the spaces at a break vanish
        {"un deux trois", w2, false, 1},
        {"un\ndeux\n\ntrois", 1e5f, true, 4},
        {"un\r\ndeux", 1e5f, false, 2},
        {"fin\n", 1e5f, true, 2},
        {"Anticonstitutionnellement", wWord / 2.5f, true, 3}, // broken inside the word
        {"arc-en-ciel", widthOf("arc-en-", 40) + 1, true, 2}, // after a hyphen
        {"<br>un\\ndeux&nbsp;</br>", 1e5f, true, 1},          // never markup
        {"", 100, true, 0},
    };
    for (const Case& c : cases) {
        const gfx::TextFit fit = gfx::measureText(c.text, c.boxW, 1e5f, style(40, 40, c.wrap));
        EXPECT_EQ(fit.lines, c.lines) << c.text;
        if (c.wrap && c.lines > 0) {
            EXPECT_LE(fit.width, c.boxW) << c.text;
        }
        if (c.lines > 0) {
            EXPECT_NEAR(fit.height, 40 + (c.lines - 1) * 40 * 1.15f, 0.01) << c.text;
        }
    }
}

// Broken or exotic input draws inside its box and never crashes.
TEST(TextTest, HostileInputStaysInsideTheBox) {
    const std::string marks = [] {
        std::string s = "e";
        for (int i = 0; i < 600; ++i)
            s += "\xcc\x81\xcc\x88"; // U+0301 U+0308
        return s;
    }();
    const struct {
        std::string text;
        bool ink; // something visible in it
    } cases[] = {
        {"\xff\xfe\xfd", true},
        {"Zo\xe9 la \xc3", true},
        {"\xed\xa0\x80\xed\xb0\x80", true},
        {marks, true},
        {"\xcc\x81\xcc\x81\xcc\x81", false},
        {"👨‍👩‍👧‍👦 🇫🇷🇫🇷 ❤️ 👍🏽", true},
        {"\x01\x02\x1b[31mrouge\x7f", true},
        {std::string(3000, 'm'), true},
        {std::string("nul\0nul", 7), true},
        {"\t\t\u2028\u200b\u202f!", true},
        {"\x01\x02\u200d\ufe0f", false},
    };
    const IRect box{20, 15, 100, 40};
    for (const auto& [text, ink] : cases) {
        for (auto valign : {gfx::VAlign::Top, gfx::VAlign::Middle, gfx::VAlign::Bottom}) {
            Framebuffer fb = patterned(140, 70);
            const Framebuffer before = fb;
            gfx::TextStyle st = style(36, 30);
            st.valign = valign;
            gfx::drawText(fb, fb.bounds(), float(box.x), float(box.y), float(box.w), float(box.h), text, st);
            const auto diff = changed(fb, before);
            EXPECT_EQ(!diff.empty(), ink) << text;
            for (auto [x, y] : diff)
                ASSERT_TRUE(inside(box, x, y)) << x << "," << y << " " << text;
        }
    }
}

TEST(TextTest, MissingGlyphsShowAsBoxesAndMarksTakeNoRoom) {
    EXPECT_GT(widthOf("😀"), 10);
    EXPECT_EQ(widthOf("\xcc\x81\xcc\x81"), 0);
    EXPECT_EQ(widthOf("a\u200db"), widthOf("ab"));
    EXPECT_EQ(widthOf("🇫🇷"), widthOf("😀")) << "a flag is one box";
    EXPECT_EQ(widthOf("👨‍👩‍👧"), widthOf("😀")) << "a joined emoji is one box";
    Framebuffer fb = filled(100, 100, kBlack);
    const Framebuffer before = fb;
    gfx::drawText(fb, fb.bounds(), 0, 0, 100, 100, "😀", style(60));
    EXPECT_FALSE(changed(fb, before).empty());
}

TEST(TextTest, DecomposedAccentsDrawLikePrecomposedOnes) {
    Framebuffer a = filled(200, 60, kBlack), b = filled(200, 60, kBlack);
    gfx::drawText(a, a.bounds(), 0, 0, 200, 60,
                  "Zoe\xcc\x81 Noe\xcc\x88l C\xcc\xa7"
                  "a",
                  style(40));
    gfx::drawText(b, b.bounds(), 0, 0, 200, 60, "Zoé Noël Ça", style(40));
    EXPECT_TRUE(changed(a, b).empty());
}

TEST(TextTest, AlignsInsideTheBox) {
    const IRect box{10, 10, 300, 120};
    auto inkOf = [&](gfx::HAlign h, gfx::VAlign v) {
        Framebuffer fb = filled(320, 140, kBlack);
        const Framebuffer before = fb;
        gfx::TextStyle st = style(40);
        st.halign = h, st.valign = v;
        gfx::drawText(fb, fb.bounds(), float(box.x), float(box.y), float(box.w), float(box.h), "Salut", st);
        // The same call again hits the glyph cache and must give the same pixels.
        Framebuffer again = filled(320, 140, kBlack);
        gfx::drawText(again, again.bounds(), float(box.x), float(box.y), float(box.w), float(box.h), "Salut",
                      st);
        EXPECT_TRUE(changed(fb, again).empty());
        return changedBounds(fb, before);
    };
    const IRect left = inkOf(gfx::HAlign::Left, gfx::VAlign::Top);
    const IRect centre = inkOf(gfx::HAlign::Center, gfx::VAlign::Middle);
    const IRect right = inkOf(gfx::HAlign::Right, gfx::VAlign::Bottom);
    ASSERT_FALSE(left.empty());
    EXPECT_NEAR(left.x, box.x, 4);
    EXPECT_NEAR(right.x + right.w, box.x + box.w, 4);
    EXPECT_NEAR(centre.x - box.x, box.x + box.w - (centre.x + centre.w), 3);
    EXPECT_LT(left.y, box.y + 8);
    EXPECT_GT(right.y + right.h, box.y + box.h - 14); // baseline sits a descent above the bottom
    EXPECT_NEAR(centre.y + centre.h / 2.0, box.y + box.h / 2.0, 6);
    EXPECT_EQ(left.w, right.w);
}

// What a redraw leaves to be painted is told by the reach of a text and, tighter, by its ink: every pixel
// drawText paints lies in both, whatever the alignment, wrapping, shrinking, accents or fractional place.
TEST(TextTest, ReachAndInkHoldEveryPixelDrawn) {
    const struct {
        const char* text;
        float x, y, w, h, size;
        gfx::HAlign halign;
        gfx::VAlign valign;
        bool wrap;
    } cases[] = {
        {"Classement final", 10.5f, 8.25f, 380, 90, 70, gfx::HAlign::Center, gfx::VAlign::Middle, true},
        {"Ulysse : 10\nJean-Christophe : 10\nZoé : 10\nÉLÉONORE : 8", 3.75f, 2, 390, 290, 60,
         gfx::HAlign::Center, gfx::VAlign::Middle, false},
        {"Passe le téléphone au joueur dont le nom est en haut.\n\nIl touche la carte.", 20, 30.6f, 260, 250,
         34, gfx::HAlign::Left, gfx::VAlign::Top, true},
        {"Å Ç Ê ÿ gjpq", 0.4f, 0.7f, 120, 60, 48, gfx::HAlign::Right, gfx::VAlign::Bottom, true},
        {"Un texte bien trop long pour sa boîte, qui rétrécit", 15, 200, 150, 40, 60, gfx::HAlign::Center,
         gfx::VAlign::Middle, true},
        {"Zoé 👍🏽 محمد", 30, 320, 300, 60, 40, gfx::HAlign::Left, gfx::VAlign::Middle, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gfx::TextStyle st = style(c.size, 10, c.wrap);
        st.halign = c.halign, st.valign = c.valign;
        Framebuffer fb = filled(420, 400, kBlack);
        const Framebuffer before = fb;
        gfx::drawText(fb, fb.bounds(), c.x, c.y, c.w, c.h, c.text, st);
        const auto diff = changed(fb, before);
        ASSERT_FALSE(diff.empty());
        const IRect reach = gfx::textReach(c.x, c.y, c.w, c.h, c.text, st);
        std::vector<IRect> ink;
        gfx::textInk(c.x, c.y, c.w, c.h, c.text, st, ink);
        for (auto [x, y] : diff) {
            ASSERT_TRUE(inside(reach, x, y)) << x << "," << y;
            ASSERT_TRUE(std::any_of(ink.begin(), ink.end(), [&](const IRect& r) { return inside(r, x, y); }))
                << x << "," << y;
        }
    }
}

// Layouts are kept from one draw to the next: each change of the text, the box or the sizing style
// draws what a thread that never drew before draws (a fresh thread has nothing kept).
TEST(TextTest, KeptLayoutsFollowEveryChange) {
    struct Case {
        const char* what;
        std::string text;
        float w, h;
        gfx::TextStyle st;
    };
    auto st = [](float size, float minSize, float spacing, bool wrap) {
        gfx::TextStyle s = style(size, minSize, wrap);
        s.lineSpacing = spacing;
        return s;
    };
    const std::string text = "Il touche la carte pour découvrir sa catégorie";
    const std::string other = "Il touche la carte pour découvrir sa catégorje";
    // Each case changes one thing from the one before it.
    const Case cases[] = {
        {"first", text, 300, 200, st(40, 12, 1.15f, true)},
        {"other text", other, 300, 200, st(40, 12, 1.15f, true)},
        {"size", other, 300, 200, st(36, 12, 1.15f, true)},
        {"narrower box", other, 200, 200, st(36, 12, 1.15f, true)},
        {"line spacing", other, 200, 200, st(36, 12, 1.5f, true)},
        {"shorter box", other, 200, 90, st(36, 12, 1.5f, true)},
        {"least size", other, 200, 90, st(36, 30, 1.5f, true)},
        {"no wrapping", other, 200, 90, st(36, 30, 1.5f, false)},
        {"first again", text, 300, 200, st(40, 12, 1.15f, true)},
    };
    auto draw = [](const Case& c, Framebuffer& fb) {
        fb = filled(320, 220, kBlack);
        return gfx::drawText(fb, fb.bounds(), 10, 10, c.w, c.h, c.text, c.st);
    };
    std::vector<Framebuffer> fresh(std::size(cases));
    std::vector<gfx::TextFit> freshFit(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        std::thread([&] { freshFit[i] = draw(cases[i], fresh[i]); }).join();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        Framebuffer fb;
        const gfx::TextFit fit = draw(cases[i], fb);
        EXPECT_TRUE(changed(fb, fresh[i]).empty());
        EXPECT_EQ(fit.size, freshFit[i].size);
        EXPECT_EQ(fit.lines, freshFit[i].lines);
        const gfx::TextFit measured = gfx::measureText(cases[i].text, cases[i].w, cases[i].h, cases[i].st);
        EXPECT_EQ(measured.lines, fit.lines);
        EXPECT_EQ(measured.size, fit.size);
        if (i > 0 && i + 1 < std::size(cases)) {
            EXPECT_FALSE(changed(fresh[i], fresh[i - 1]).empty()) << "the change shows";
        }
    }
}

// A line drawn again from the same place is drawn from coverage kept with its layout: the pixels a
// thread that never drew it draws, whatever the colour, the pixels under it and the clip (bands cutting
// through lines, a clip cutting through glyphs), glyphs inking the same pixel included.
TEST(TextTest, LinesDrawnAgainDrawTheSame) {
    const std::string texts[] = {"Brindel se joue de 2 à 8 joueurs, « Cite 3 animaux de la ferme »",
                                 "__(j) [jambe] ff fjord", "Éléonore 😀 WAVY"};
    Framebuffer under = patterned(400, 160);
    for (int y = 0; y < under.height; y += 3)
        under.pixels[(std::size_t(y) * under.width + 100 + y) * 4 + 3] = uint8_t(y); // some translucent
    const IRect clips[] = {
        {0, 0, 400, 160}, {0, 41, 400, 17}, {0, 58, 400, 160}, {53, 0, 117, 160}, {131, 61, 3, 40}};
    for (const std::string& text : texts)
        for (RGBA colour : {RGBA{30, 20, 60, 255}, RGBA{250, 240, 10, 140}}) {
            gfx::TextStyle st = style(37, 12);
            st.color = colour;
            auto draw = [&](Framebuffer& fb, const IRect& clip) {
                fb = under;
                gfx::drawText(fb, clip, 7.3f, 5.6f, 380, 150, text, st);
            };
            for (const IRect& clip : clips) {
                SCOPED_TRACE(testing::Message() << text << " alpha " << int(colour.a) << " clip " << clip.x
                                                << "," << clip.y << " " << clip.w << "x" << clip.h);
                Framebuffer first;
                std::thread([&] { draw(first, clip); }).join();
                for (int round = 0; round < 3; ++round) {
                    Framebuffer fb;
                    draw(fb, clip);
                    EXPECT_TRUE(changed(fb, first).empty()) << "drawing " << round;
                }
            }
        }
}

// ---------------------------------------------------------------- PNG

bool decodePng(const std::vector<uint8_t>& file, int& w, int& h, std::vector<uint8_t>& rgb) {
    auto d = testing_support::decodePng(file.data(), file.size());
    if (!d.ok()) return false;
    w = d.width;
    h = d.height;
    rgb = std::move(d.rgb);
    return d.channels == 3;
}

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<uint8_t> testImage(int w, int h) {
    std::vector<uint8_t> rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 37 + i / 7);
    return rgb;
}

TEST(PngTest, RoundTripsThroughAnIndependentDecoder) {
    for (auto [w, h] : {std::pair{1, 1}, {7, 5}, {300, 2}, {2, 300}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const std::vector<uint8_t> rgb = testImage(w, h);
        std::vector<uint8_t> file;
        ASSERT_TRUE(gfx::encodePng(rgb.data(), w, h, file));
        int dw = 0, dh = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(decodePng(file, dw, dh, back));
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
        EXPECT_EQ(back, rgb);
    }
}

// IHDR says 8-bit RGB, every row starts with filter byte 0, chunks are IHDR, IDAT, IEND.
TEST(PngTest, WritesPlainUnfilteredTruecolour) {
    const int w = 9, h = 4;
    const std::vector<uint8_t> rgb = testImage(w, h);
    std::vector<uint8_t> file;
    ASSERT_TRUE(gfx::encodePng(rgb.data(), w, h, file));
    ASSERT_GT(file.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 4), "PNG");
    std::vector<std::string> types;
    std::vector<uint8_t> idat;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const uint32_t len = be32(&file[at]);
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        ASSERT_LE(at + 12 + len, file.size());
        EXPECT_EQ(be32(&file[at + 8 + len]), libdeflate_crc32(0, &file[at + 4], len + 4)) << type;
        types.push_back(type);
        if (type == "IHDR") {
            EXPECT_EQ(be32(&file[at + 8]), uint32_t(w));
            EXPECT_EQ(be32(&file[at + 12]), uint32_t(h));
            EXPECT_EQ(file[at + 16], 8); // bit depth
            EXPECT_EQ(file[at + 17], 2); // truecolour
            EXPECT_EQ(file[at + 20], 0); // not interlaced
        }
        if (type == "IDAT") idat.insert(idat.end(), file.begin() + at + 8, file.begin() + at + 8 + len);
        at += 12 + len;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(be32(&file[file.size() - 4]), 0xAE426082u) << "the CRC every IEND has";
    std::vector<uint8_t> raw(std::size_t(w * 3 + 1) * h);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::size_t got = 0;
    ASSERT_EQ(libdeflate_zlib_decompress(d, idat.data(), idat.size(), raw.data(), raw.size(), &got),
              LIBDEFLATE_SUCCESS);
    libdeflate_free_decompressor(d);
    ASSERT_EQ(got, raw.size());
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(raw[std::size_t(y) * (w * 3 + 1)], 0) << "row " << y;
}

// Frames of many strips, flat, noisy (stored blocks) and mixed, read from RGBA in place: the file decodes
// to the frame's colours, and is the same byte for byte on any number of threads.
TEST(PngTest, FramesOfManyStripsDecodeWhole) {
    for (auto [w, h] : {std::pair{1500, 700}, {97, 4000}, {40000, 3}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Framebuffer fb = filled(w, h, {245, 240, 255, 255});
        uint32_t seed = 7;
        for (int y = 0; y < h; ++y) {
            if ((y / 50) % 3 == 0) continue; // flat bands between noisy ones
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                uint8_t* p = fb.pixels.data() + (std::size_t(y) * w + x) * 4;
                p[0] = uint8_t(seed >> 24), p[1] = uint8_t(seed >> 16), p[2] = uint8_t(seed >> 8);
                p[3] = uint8_t(seed); // dropped
            }
        }
        std::vector<uint8_t> one, many;
        ASSERT_TRUE(gfx::encodePng(fb, one, 1));
        ASSERT_TRUE(gfx::encodePng(fb, many, 4));
        EXPECT_EQ(one, many);
        int dw = 0, dh = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(decodePng(one, dw, dh, back));
        ASSERT_EQ(dw, w);
        ASSERT_EQ(dh, h);
        EXPECT_EQ(back, gfx::toRgb(fb));
    }
}

TEST(PngTest, RefusesImpossibleImages) {
    std::vector<uint8_t> file{1, 2, 3};
    const uint8_t px[3] = {1, 2, 3};
    EXPECT_FALSE(gfx::encodePng(nullptr, 1, 1, file));
    EXPECT_FALSE(gfx::encodePng(px, 0, 1, file));
    EXPECT_FALSE(gfx::encodePng(px, 1, -1, file));
    EXPECT_FALSE(gfx::encodePng(px, 1 << 20, 1 << 20, file));
    EXPECT_TRUE(file.empty());
    Framebuffer short_;
    short_.width = 4, short_.height = 4; // pixels missing
    EXPECT_FALSE(gfx::encodePng(short_, file));
    EXPECT_TRUE(file.empty());
}

// A full phone screen: decodes to the framebuffer's pixels and passes pngcheck when it is installed.
TEST(PngTest, FullScreenFrame) {
    Framebuffer fb = filled(1080, 2400, {245, 240, 255, 255});
    for (int i = 0; i < 12; ++i)
        gfx::fillRoundRect(fb, fb.bounds(), 60, 200.f + i * 180, 960, 150, 40,
                           {uint8_t(40 * i), 90, 200, 255});
    gfx::drawText(fb, fb.bounds(), 60, 40, 960, 140, "Brindel — à toi de jouer !", style(90));
    const std::vector<uint8_t> rgb = gfx::toRgb(fb);
    std::vector<uint8_t> file;
    ASSERT_TRUE(gfx::encodePng(rgb.data(), fb.width, fb.height, file));
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(decodePng(file, w, h, back));
    EXPECT_EQ(back, rgb);

    if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck not installed";
    const std::string path = testing::TempDir() + "brindel-render-fullscreen.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    std::fclose(f);
    EXPECT_EQ(std::system(("pngcheck -q " + path + " >/dev/null").c_str()), 0);
    std::remove(path.c_str());
}

} // namespace
