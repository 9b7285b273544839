// A text look at a pixel scale.
#include "platform/ui/TextLook.h"

namespace ui {

gfx::TextStyle styleOf(const TextLook& l, float s) {
    gfx::TextStyle st;
    st.size = l.size * s;
    st.minSize = l.minSize * s;
    st.color = gfx::toBytes(l.color);
    st.halign = l.halign;
    st.valign = l.valign;
    st.wrap = l.wrap;
    return st;
}

} // namespace ui
