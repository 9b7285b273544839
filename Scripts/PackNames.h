// The pack names, compared exactly wherever packs are matched.
#pragma once

namespace packs {
inline constexpr const char* ToutDoux = "Tout doux";
inline constexpr const char* CultureG = "Culture G";
inline constexpr const char* NoLimit = "No Limit";
inline constexpr const char* Custom = "Mes catégories"; // the group's own entries, not in the catalogue
} // namespace packs
