// Which glyph of the embedded icon font draws each gfx::Icon.
#pragma once
#include "platform/render/Render.h"

namespace gfx {

// Private-use codepoint of the icon in Material Icons; 0 for a value outside the enum.
char32_t iconCodepoint(Icon icon);

} // namespace gfx
