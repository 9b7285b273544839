// The font files built into the binary by cmake/Assets.cmake (subset Comfortaa Bold, Material Icons).
#pragma once
#include <cstddef>

namespace brindel::assets {
extern const unsigned char textFont[];
extern const std::size_t textFontSize;
extern const unsigned char iconFont[];
extern const std::size_t iconFontSize;
} // namespace brindel::assets
