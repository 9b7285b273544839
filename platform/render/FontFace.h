// One TrueType font read with stb_truetype, with a per-thread cache of rasterized glyphs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Render.h"

namespace gfx {

// Coverage as it is drawn: each row's ink covered by as few four-pixel groups as can be, each group its
// first column and its four coverage bytes. A group is blended whole, so no row ends in pixels one by
// one, and groups with no ink are not there at all.
struct InkGroups {
    int x0 = 0, y0 = 0, h = 0; // the box's top-left corner relative to the origin it is drawn at, its rows
    int left = 0, right = 0;   // the columns of the box that groups cover
    // Row after row: its number of groups, then two words a group: its column in the box and its coverage
    // bytes in memory order.
    std::vector<uint32_t> data;
    std::size_t bytes() const { return data.size() * sizeof(uint32_t) + sizeof(InkGroups); }
};

// Coverage of one glyph: (x0, y0) is the top-left corner relative to the pen on the baseline.
struct GlyphBitmap {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint8_t> alpha;
    InkGroups ink; // the same coverage, as it is drawn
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

// The groups of `w` x `h` coverage bytes, a row every `stride` bytes, the box at (x0, y0).
InkGroups inkGroups(const uint8_t* cover, int w, int h, std::size_t stride, int x0, int y0);
// Blends the groups tinted with `color`, their origin at (x, y): the pixels the coverage they came from
// gives, each pixel with no ink as it was.
void blitInk(Framebuffer& fb, const IRect& clip, const InkGroups& ink, int x, int y, RGBA color);

} // namespace gfx
