// One TrueType font read with stb_truetype, with a per-thread cache of rasterized glyphs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Render.h"

namespace gfx {

// Coverage of one glyph: (x0, y0) is the top-left corner relative to the pen on the baseline.
struct GlyphBitmap {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint8_t> alpha;
};

class FontFace {
  public:
    static constexpr int kSubpixels = 4; // horizontal pen positions per pixel

    FontFace(const unsigned char* data, std::size_t size);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The fonts built into the game.
    static const FontFace& text();
    static const FontFace& icons();

    bool valid() const { return valid_; }
    // 0 (the font's missing-glyph box) when the font has no glyph for `cp`.
    int glyphFor(char32_t cp) const;
    // Font units.
    int advance(int glyph) const;
    int kern(int left, int right) const;
    int ascent() const { return ascent_; }
    int descent() const { return descent_; } // negative
    int unitsPerEm() const { return unitsPerEm_; }
    // Scale that makes ascent - descent `px` pixels tall, and the one that makes the em square `px` wide.
    float scaleForHeight(float px) const;
    float scaleForEm(float px) const;

    // `glyph` at `scale`, shifted right by subpixel / kSubpixels of a pixel. The reference stays valid
    // until the next call on this thread.
    const GlyphBitmap& bitmap(int glyph, float scale, int subpixel) const;

  private:
    struct Info;
    std::unique_ptr<Info> info_;
    bool valid_ = false;
    int ascent_ = 0, descent_ = 0, unitsPerEm_ = 0, id_ = 0;
};

// Blends a glyph's coverage tinted with `color`, pen at (penX, baseline).
void blitGlyph(Framebuffer& fb, const IRect& clip, const GlyphBitmap& g, int penX, int baseline, RGBA color);

} // namespace gfx
