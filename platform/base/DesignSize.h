// The design size: screens are authored in units of a 1080 x 2400 portrait phone.
#pragma once

namespace base {

inline constexpr float kDesignWidth = 1080;
inline constexpr float kDesignHeight = 2400;
// A landscape window keeps at least this many design units of height and widens instead.
inline constexpr float kShortestDesignHeight = 1600;

} // namespace base
