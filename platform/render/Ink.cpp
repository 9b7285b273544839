// Coverage as four-pixel groups, and their blending: the glyph drawing every frame goes through.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/render/Blend.h"
#include "platform/render/FontFace.h"

namespace gfx {

InkGroups inkGroups(const uint8_t* cover, int w, int h, std::size_t stride, int x0, int y0) {
    InkGroups ink;
    ink.x0 = x0, ink.y0 = y0, ink.h = std::max(0, h);
    ink.left = std::numeric_limits<int>::max();
    for (int y = 0; y < h; ++y) {
        const std::size_t count = ink.data.size();
        ink.data.push_back(0);
        const uint8_t* row = cover + std::size_t(y) * stride;
        // Each group starts at the first pixel with ink after the group before: the fewest groups. One
        // that would stick out of the box moves back inside it, with no ink on the pixels it then shares
        // with the group before, so that a box inside the clip has all its groups inside.
        for (int x = 0; x < w;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int gx = std::max(0, std::min(x, w - 4));
            uint8_t k[4] = {};
            std::memcpy(k + (x - gx), row + x, std::size_t(std::min(gx + 4, w) - x));
            uint32_t k4;
            std::memcpy(&k4, k, 4);
            ink.data.push_back(uint32_t(gx)), ink.data.push_back(k4);
            ++ink.data[count];
            ink.left = std::min(ink.left, gx), ink.right = std::max(ink.right, gx + 4);
            x = gx + 4;
        }
    }
    return ink;
}

void blitInk(Framebuffer& fb, const IRect& clip, const InkGroups& ink, int x, int y, RGBA color) {
    if (color.a == 0 || ink.right <= 0) return;
    const IRect lim = intersect(clip, fb.bounds());
    const int top = y + ink.y0, left = x + ink.x0, lx0 = lim.x, lx1 = lim.x + lim.w;
    const int y1 = std::min(lim.y + lim.h, top + ink.h);
    const bool whole = left + ink.left >= lx0 && left + ink.right <= lx1; // no group cut by the clip
    const detail::MaskBlend m(color);
    const uint32_t* g = ink.data.data();
    for (int py = top; py < y1; ++py) {
        const uint32_t* end = g + 1 + 2 * std::size_t(*g);
        ++g;
        if (py < lim.y) {
            g = end;
            continue;
        }
        uint8_t* row = detail::pixelAt(fb, 0, py);
        for (; g < end; g += 2) {
            const int gx = left + int(g[0]);
            if (whole || (gx >= lx0 && gx + 4 <= lx1)) {
                m.group4(row + 4 * std::ptrdiff_t(gx), g[1]);
                continue;
            }
            const int a = std::max(lx0, gx), z = std::min(lx1, gx + 4);
            if (a < z) m.scalar(row + 4 * std::ptrdiff_t(a), g[1] >> (8 * (a - gx)), z - a);
        }
    }
}

} // namespace gfx
