// A colour as the save file keeps it: four 8-bit channels, read by position.
#pragma once
#include <cstdint>

namespace store {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Colour&) const = default;
};

} // namespace store
