// Software drawing into one RGBA framebuffer: shapes, text, icons, PNG encoding.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Pixel rectangle; also used as the clip of every drawing call.
struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};
IRect intersect(const IRect& a, const IRect& b);
IRect unite(const IRect& a, const IRect& b);

// Pixels in memory order r, g, b, a; row-major, top row first.
struct Framebuffer {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    void resize(int w, int h);
    IRect bounds() const { return {0, 0, width, height}; }
};

void clear(Framebuffer& fb, const IRect& clip, RGBA color);
// The pixel that a fill of `above` (straight alpha, full coverage) leaves on a pixel `below`, exactly as
// the shapes draw it.
RGBA over(RGBA below, RGBA above);
// Anti-aliased, alpha-blended rounded rectangle in pixel units (fractional edges allowed).
void fillRoundRect(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h, float radius,
                   RGBA color);
// Outline of width `stroke` inside the rectangle.
void strokeRoundRect(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h, float radius,
                     float stroke, RGBA color);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 32; // pixel height of the font (ascent - descent)
    RGBA color{};
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;  // break at spaces (and inside words too long for a line)
    float minSize = 8; // shrinking stops here; text still clipped to the box
    float lineSpacing = 1.15f;
};

// How a text lays out in a box: the size used after shrinking and whether it fits.
struct TextFit {
    float size = 0;
    int lines = 0;
    float width = 0, height = 0;
    bool fits = false;
    int nodraw = 0; // characters drawn as the font's box: neither the font nor the fallback has them
};

// Text is UTF-8; invalid bytes show as U+FFFD. Kerning applied. Runs the embedded font lacks go to the
// installed text fallback (TextFallback.h); without one, or where it fails, they show as a box.
// Shrinks the size until the text fits the box (down to minSize).
// Sizes tried: style.size, then whole pixel sizes, then minSize. A block of n lines is
// size + (n - 1) * size * lineSpacing tall; widths leave out trailing spaces.
// drawText never draws outside clip and the box's pixels; it returns the same fit as measureText.
TextFit measureText(std::string_view utf8, float boxW, float boxH, const TextStyle& style);
TextFit drawText(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h,
                 std::string_view utf8, const TextStyle& style);
// A box holding every pixel drawText may paint with the same arguments (empty: none).
IRect textReach(float x, float y, float w, float h, std::string_view utf8, const TextStyle& style);
// Tighter: boxes of the glyphs' ink, about one a line, that hold every pixel drawText may paint with the
// same arguments, appended to `out`. False when a run another font draws leaves its ink unknown (then
// only textReach holds it).
bool textInk(float x, float y, float w, float h, std::string_view utf8, const TextStyle& style,
             std::vector<IRect>& out);

enum class Icon {
    Tick,
    Pair,
    Share,
    Star,
    Close,
    Add,
    Delete,
    Play,
    Rules,
    Link,
    Chat,
    Games,
    Quit,
    Replay,
    Home,
    Back,
    Timer,
    Person,
    Phone,
    Undo,
    Settings,
    Edit,
    Forward
};
// The icon glyph centred in the box, as large as fits (its square design grid, padding included).
void drawIcon(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h, Icon icon, RGBA color);

// Converts 8-bit channels (c / 255) for display.
struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;
};
ColorF toFloat(RGBA c);
RGBA toBytes(ColorF c);

// RGB frame (3 bytes a pixel) to a complete PNG file. False when this build has no encoder.
bool encodePng(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out);
// The framebuffer as an RGB PNG (alpha dropped), read in place. `threads` 0: a few, as the machine has.
bool encodePng(const Framebuffer& fb, std::vector<uint8_t>& out, unsigned threads = 0);
// Framebuffer RGBA to RGB, dropping alpha.
std::vector<uint8_t> toRgb(const Framebuffer& fb);

} // namespace gfx
