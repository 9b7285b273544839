// A text look at a pixel scale.
#include "platform/ui/TextLook.h"

#include <algorithm>

namespace ui {

gfx::TextStyle styleOf(const TextLook& l, float s, float floor) {
    gfx::TextStyle st;
    st.size = std::max(l.size, floor) * s;
    st.minSize = std::max(l.minSize, floor) * s;
    st.color = gfx::toBytes(l.color);
    st.halign = l.halign;
    st.valign = l.valign;
    st.wrap = l.wrap;
    return st;
}

} // namespace ui
