// How a label or a text field sets its text: size, colour, alignment, wrapping, shrinking.
#pragma once
#include "platform/render/Render.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct TextLook {
    float size = 60;
    Color color{0.1f, 0.1f, 0.15f, 1};
    gfx::HAlign halign = gfx::HAlign::Center;
    gfx::VAlign valign = gfx::VAlign::Middle;
    bool wrap = true;
    float minSize = 20;
    float padding = 0;
};

// The drawing style of a look at a pixel scale.
// `floor`: the least size in design units, whatever the look asks for.
gfx::TextStyle styleOf(const TextLook& look, float scale, float floor = 0);

} // namespace ui
