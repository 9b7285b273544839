// The three fixed tables of categories, in the order the catalogue appends them.
#pragma once
#include <span>

namespace phrases {
std::span<const char* const> toutDoux();
std::span<const char* const> noLimit();
std::span<const char* const> culture();
} // namespace phrases
