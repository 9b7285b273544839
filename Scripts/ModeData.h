// One question pack as the pack-selection screen shows it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/Widgets.h"

// Four 8-bit channels: red, green, blue, alpha.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

// Each channel c becomes c / 255 for display.
inline ui::Color toColor(Color32 c) {
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

class ModeData {
  public:
    ModeData() = default;

    std::string name;
    bool selected = false;
    Color32 color{};
    ui::Handle<ui::Element> image;       // the pack's tile
    ui::Handle<ui::Image> selected_icon; // the tick shown while selected
};
