// libFuzzer target: arbitrary bytes typed into a name field, then laid out and drawn in boxes of any
// size, with and without the text fallback. Besides "no crash", what the field keeps is valid UTF-8 within
// its limit, drawing never writes outside its clip, and measuring agrees with drawing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/fonts/ShapedTextFallback.h"
#include "platform/render/Render.h"
#include "platform/render/TextFallback.h"
#include "platform/ui/TextField.h"

namespace {

// A decoder independent of the one under test: true when `s` is well-formed UTF-8.
bool wellFormed(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (!n || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first bytes choose the box and the size; the rest is the text.
    const float boxW = float(data[0]) * 4, boxH = float(data[1]) * 2, textSize = 4 + float(data[2] % 120);
    const bool wrap = data[3] & 1;
    std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

    ui::TextField field("playerInput");
    field.setCharacterLimit(20);
    field.insert(text);
    const std::string& kept = field.text();
    if (!wellFormed(kept) || ui::utf8Length(kept) > 20) std::abort();
    for (unsigned char c : kept)
        if (c < 0x20 || c == 0x7F) std::abort();

    // Every other input goes through the text fallback, as names do on every back end.
    static fonts::ShapedTextFallback shaped(std::make_unique<fonts::PinnedFonts>());
    gfx::ScopedTextFallback installed(data[3] & 2 ? &shaped : nullptr);
    static gfx::Framebuffer fb;
    if (fb.width == 0) fb.resize(300, 200);
    const gfx::RGBA paper{10, 20, 30, 255};
    gfx::clear(fb, fb.bounds(), paper);
    gfx::TextStyle style;
    style.size = textSize;
    style.minSize = 6;
    style.wrap = wrap;
    style.color = {250, 250, 250, 255};
    const gfx::IRect clip{40, 30, 200, 120};
    for (std::string_view t : {text, std::string_view(kept)}) {
        gfx::TextFit measured = gfx::measureText(t, boxW, boxH, style);
        gfx::TextFit drawn = gfx::drawText(fb, clip, 20, 20, boxW, boxH, t, style);
        if (measured.size != drawn.size || measured.lines != drawn.lines || measured.fits != drawn.fits ||
            measured.nodraw != drawn.nodraw)
            std::abort();
    }
    // Nothing outside the clip changed.
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x) {
            if (x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h) continue;
            const uint8_t* p = &fb.pixels[(size_t(y) * fb.width + x) * 4];
            if (p[0] != paper.r || p[1] != paper.g || p[2] != paper.b) std::abort();
        }
    return 0;
}
