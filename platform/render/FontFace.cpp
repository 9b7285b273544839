// stb_truetype lives in this file only (static functions), behind FontFace.
#include "platform/render/FontFace.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/render/EmbeddedFonts.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace gfx {

// Parses a font held in memory and turns its glyphs into coverage bitmaps, cached per thread. The
// constructor reads the metrics and sets valid_ last; lookups, advances and scales return 0 for a
// face that is not valid, and bitmap() returns an empty one. Callers map a code point to a glyph,
// pick a scale by line height or by em, and pass both to bitmap(), whose result blitGlyph() draws.
struct FontFace::Info {
    stbtt_fontinfo font{};
};

namespace {

// Atomic because the cache is per thread but ids are shared: two threads may construct faces at
// once.
int nextFaceId() {
    static std::atomic<int> next{0};
    return ++next;
}

// Rasterized glyphs of every face, per thread so drawing needs no lock.
struct GlyphCache {
    static constexpr std::size_t kBudget = 8u << 20; // bytes of coverage before starting over
    std::unordered_map<uint64_t, GlyphBitmap> map;
    std::size_t bytes = 0;
};
thread_local GlyphCache cache;

// Larger than any glyph the screen needs; keeps a silly size from allocating gigabytes.
constexpr long long kMaxGlyphPixels = 4096LL * 4096LL;

} // namespace

FontFace::FontFace(const unsigned char* data, std::size_t size) : info_(std::make_unique<Info>()) {
    id_ = nextFaceId();
    // The size test comes first so that the header is not read from a shorter buffer. A nonzero
    // offset means either no recognised font or a collection whose first font starts further in.
    if (!data || size < 12 || stbtt_GetFontOffsetForIndex(data, 0) != 0) return;
    if (!stbtt_InitFont(&info_->font, data, 0)) return;
    // Lines are laid out on the design's typo metrics where the font has them: the build raises the
    // hhea ascent of the text font for browsers' inputs, and canvas text must not move with it.
    if (!stbtt_GetFontVMetricsOS2(&info_->font, &ascent_, &descent_, nullptr) || ascent_ <= descent_)
        stbtt_GetFontVMetrics(&info_->font, &ascent_, &descent_, nullptr);
    // unitsPerEm is the big-endian 16-bit value at byte 18 of the head table.
    unitsPerEm_ = ttUSHORT(info_->font.data + info_->font.head + 18);
    // Both scale functions divide by these values, so each must be positive.
    valid_ = ascent_ > descent_ && unitsPerEm_ > 0;
}

FontFace::~FontFace() = default;

const FontFace& FontFace::text() {
    static const FontFace face(brindel::assets::textFont, brindel::assets::textFontSize);
    return face;
}

const FontFace& FontFace::icons() {
    static const FontFace face(brindel::assets::iconFont, brindel::assets::iconFontSize);
    return face;
}

int FontFace::glyphFor(char32_t cp) const {
    return valid_ ? stbtt_FindGlyphIndex(&info_->font, int(cp)) : 0;
}

int FontFace::advance(int glyph) const {
    if (!valid_) return 0;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info_->font, glyph, &adv, &lsb);
    return adv;
}

int FontFace::kern(int left, int right) const {
    return valid_ ? stbtt_GetGlyphKernAdvance(&info_->font, left, right) : 0;
}

// Descent is normally negative, so the difference is the full line height: ascent 900 and descent
// -300 at 24 px give 0.02, where scaleForEm with 1000 units gives 0.024.
float FontFace::scaleForHeight(float px) const {
    return valid_ ? px / float(ascent_ - descent_) : 0.f;
}

float FontFace::scaleForEm(float px) const {
    return valid_ ? px / float(unitsPerEm_) : 0.f;
}

// The reference points into this thread's cache and lasts until a later miss empties it, so copy
// the bitmap to keep it across further calls.
const GlyphBitmap& FontFace::bitmap(int glyph, float scale, int subpixel) const {
    static const GlyphBitmap none;
    if (!valid_ || !(scale > 0.f) || !std::isfinite(scale) || glyph < 0 || glyph > 0xffff) return none;
    subpixel = subpixel & (kSubpixels - 1);
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    // The exact bits of the scale fill the low half, so sizes that differ even slightly get
    // separate entries. The glyph has 16 bits, hence the 0xffff limit above.
    const uint64_t key =
        (uint64_t(id_ & 0xff) << 56) | (uint64_t(subpixel) << 48) | (uint64_t(glyph) << 32) | scaleBits;
    if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;

    GlyphBitmap g;
    const float shift = float(subpixel) / float(kSubpixels);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info_->font, glyph, scale, scale, shift, 0.f, &x0, &y0, &x1, &y1);
    const long long area = (long long)(x1 - x0) * (long long)(y1 - y0);
    // A blank glyph such as a space, or one over the pixel limit, skips rasterizing but is still
    // cached empty, so the next request is a plain hit.
    if (x1 > x0 && y1 > y0 && area <= kMaxGlyphPixels) {
        g.x0 = x0, g.y0 = y0, g.w = x1 - x0, g.h = y1 - y0;
        g.alpha.assign(std::size_t(area), 0);
        stbtt_MakeGlyphBitmapSubpixel(&info_->font, g.alpha.data(), g.w, g.h, g.w, scale, scale, shift, 0.f,
                                      glyph);
        g.ink = inkGroups(g.alpha.data(), g.w, g.h, std::size_t(g.w), g.x0, g.y0);
    }
    const std::size_t bytes = g.alpha.size() + g.ink.bytes() + sizeof(GlyphBitmap);
    // Emptying happens before the insert, so the new entry survives even when it alone exceeds the
    // budget.
    if (cache.bytes + bytes > GlyphCache::kBudget) {
        cache.map.clear();
        cache.bytes = 0;
    }
    cache.bytes += bytes;
    return cache.map.emplace(key, std::move(g)).first->second;
}

void blitGlyph(Framebuffer& fb, const IRect& clip, const GlyphBitmap& g, int penX, int baseline, RGBA color) {
    blitInk(fb, clip, g.ink, penX, baseline, color);
}

} // namespace gfx
