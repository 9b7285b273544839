// Icons are glyphs of the embedded Material Icons font, looked up by their private-use codepoints.
#include <cmath>
#include <iterator>

#include "platform/render/Blend.h"
#include "platform/render/FontFace.h"
#include "platform/render/Icons.h"

namespace gfx {
namespace {

// Same order as gfx::Icon; cmake/Assets.cmake subsets the font to exactly these.
constexpr char32_t kIconCodepoints[] = {
    0xE86C, // Tick: check_circle
    0xEBCB, // Pair: handshake
    0xE80D, // Share: share
    0xE838, // Star: star
    0xE5CD, // Close: close
    0xE145, // Add: add
    0xE872, // Delete: delete
    0xE037, // Play: play_arrow
    0xEA19, // Rules: menu_book
    0xE80B, // Link: public
    0xE0BF, // Chat: forum
    0xEA28, // Games: sports_esports
    0xE9BA, // Quit: logout
    0xE042, // Replay: replay
    0xE88A, // Home: home
    0xE5C4, // Back: arrow_back
    0xE425, // Timer: timer
    0xE7FD, // Person: person
    0xE32C, // Phone: smartphone
    0xE166, // Undo: undo
    0xE8B8, // Settings: settings
    0xE3C9, // Edit: edit
    0xE5C8, // Forward: arrow_forward
};
static_assert(std::size(kIconCodepoints) == std::size_t(Icon::Forward) + 1, "one codepoint per Icon");

} // namespace

char32_t iconCodepoint(Icon icon) {
    const auto i = std::size_t(icon);
    return i < std::size(kIconCodepoints) ? kIconCodepoints[i] : 0;
}

void drawIcon(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h, Icon icon, RGBA color) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) || color.a == 0)
        return;
    const FontFace& face = FontFace::icons();
    const float side = std::min(w, h);
    const int glyph = face.glyphFor(iconCodepoint(icon));
    if (!(side >= 1.f) || glyph == 0) return;
    const IRect area = detail::pixelBox(x, y, w, h, intersect(clip, fb.bounds()));
    if (area.empty()) return;
    // The icon's em square (its design grid, padding included) is centred and as large as the box allows,
    // so every icon has the same visual weight at the same box size.
    const float scale = face.scaleForEm(side);
    const float left = x + (w - side) * 0.5f, top = y + (h - side) * 0.5f;
    if (std::fabs(left) > 1e7f || std::fabs(top) > 1e7f) return; // far off any screen
    const int penX = int(std::lround(left));
    const int baseline = int(std::lround(top + float(face.ascent()) * scale));
    blitGlyph(fb, area, face.bitmap(glyph, scale, 0), penX, baseline, color);
}

} // namespace gfx
