// The design size: screens are authored in units of a 1080 x 2400 portrait phone; at any size the short
// side of the screen is kDesignWidth units and the long side follows the aspect.
#pragma once

namespace base {

inline constexpr float kDesignWidth = 1080;
inline constexpr float kDesignHeight = 2400;

} // namespace base
