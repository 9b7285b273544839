// Where widgets sit: colours, rectangles in design units, placements anchored to the parent, layouts.
#pragma once
#include "platform/render/Render.h"

namespace ui {

using Color = gfx::ColorF;
inline constexpr Color kWhite{1, 1, 1, 1};

// A rectangle in design units (the 1080-wide portrait reference).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// Where an element sits in its parent: anchors are fractions of the parent's rectangle,
// offsets are design units added to the anchored edges (left, top, right, bottom).
struct Placement {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    float left = 0, top = 0, right = 0, bottom = 0;

    // Fixed box of size w x h at (x, y) from the parent's top-left corner.
    static Placement box(float x, float y, float w, float h) { return {0, 0, 0, 0, x, y, x + w, y + h}; }
    // Stretched over the parent, inset by the given margins.
    static Placement fill(float l = 0, float t = 0, float r = 0, float b = 0) {
        return {0, 0, 1, 1, l, t, -r, -b};
    }
    // Horizontally stretched band at distance `y` from the top (or bottom when fromBottom).
    static Placement band(float y, float h, float margin = 0, bool fromBottom = false) {
        if (fromBottom) return {0, 1, 1, 1, margin, -y - h, -margin, -y};
        return {0, 0, 1, 0, margin, y, -margin, y + h};
    }
    // Box of size w x h centred horizontally, `y` from the top (or the bottom).
    static Placement centered(float y, float w, float h, bool fromBottom = false) {
        float a = fromBottom ? 1.f : 0.f;
        float top = fromBottom ? -y - h : y;
        return {0.5f, a, 0.5f, a, -w / 2, top, w / 2, top + h};
    }
};

// Containers may place their shown children: stacked, or in a grid of `columns` (reading order).
enum class Layout { None, VerticalStack, Grid };

} // namespace ui
