// The three pack names, compared exactly wherever packs are matched.
#pragma once

namespace packs {
inline constexpr const char* ToutDoux = "Tout doux";
inline constexpr const char* CultureG = "Culture G";
inline constexpr const char* NoLimit = "No Limit";
} // namespace packs
