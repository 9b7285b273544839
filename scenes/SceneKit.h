// Small authoring helpers shared by the three screens: palette, text looks, buttons bound to operations.
#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"

namespace kit {

inline constexpr ui::Color kInk{0.13f, 0.11f, 0.20f, 1};
inline constexpr ui::Color kPaper{1, 1, 1, 1};
inline constexpr ui::Color kSoft{0.93f, 0.91f, 0.98f, 1};
inline constexpr ui::Color kAccent{0.42f, 0.27f, 0.85f, 1};
// Greens and reds dark enough for white text at 4.5 : 1.
inline constexpr ui::Color kGood{0.10f, 0.50f, 0.29f, 1};
inline constexpr ui::Color kBad{0.78f, 0.18f, 0.22f, 1};
inline constexpr ui::Color kShade{0.08f, 0.06f, 0.14f, 0.72f};
inline constexpr ui::Color kGold{0.98f, 0.69f, 0.13f, 1};
// Surfaces tinted with a pack's colour carry white text: this shade darkens every stored pack colour
// enough for 4.5 : 1 while the save keeps the colour itself.
inline constexpr float kPackShade = 0.74f;
inline constexpr ui::Color kPackSurface{kPackShade, kPackShade, kPackShade, 1};
inline ui::Color darker(ui::Color c, float k = kPackShade) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The size a screen lays itself out for, in design units (the short side is 1080).
struct Frame {
    float w = 1080, h = 2400;
    float u = 1;       // design units per CSS pixel
    float tap = 0;     // the least side of anything a finger aims at: 48 CSS px
    float text = 0;    // the least text size (font height): 14 CSS px type
    bool wide = false; // landscape, desktop windows and squat portraits: use the width
    bool tall = true;  // a tall phone: today's roomy portrait look
    // `preferred`, or the least a finger needs when that is more.
    float atLeast(float preferred) const { return std::max(preferred, tap); }
};
Frame frameOf(eng::Scene& s);

// Moves a button made by `button` and re-places its icon and caption for its new size.
void placeButton(ui::Element& b, const ui::Placement& p);
// Absolute box in the parent (x, y from its top-left corner).
inline ui::Placement at(float x, float y, float w, float h) {
    return ui::Placement::box(x, y, w, h);
}

ui::TextLook look(float size, ui::Color color = kInk, gfx::HAlign h = gfx::HAlign::Center,
                  gfx::VAlign v = gfx::VAlign::Middle, float minSize = 24);

std::shared_ptr<ui::Label> label(eng::Scene& s, ui::Element& parent, const std::string& name,
                                 const ui::Placement& p, const std::string& text, const ui::TextLook& look);
std::shared_ptr<ui::RichLabel> richLabel(eng::Scene& s, ui::Element& parent, const std::string& name,
                                         const ui::Placement& p, const std::string& text,
                                         const ui::TextLook& look);
std::shared_ptr<ui::Image> panel(eng::Scene& s, ui::Element& parent, const std::string& name,
                                 const ui::Placement& p, ui::Color color, float radius = 0,
                                 bool blocksTaps = false);

template <class T> void connect(ui::Button& b, const std::shared_ptr<T>& obj, void (T::*op)()) {
    std::weak_ptr<T> w = obj;
    b.addAuthoredHandler([w, op] {
        if (auto o = w.lock(); o && !o->destroyed()) ((*o).*op)();
    });
}

// Escape while `panel` is the front one calls `op` on `obj` (which closes it).
template <class T> void closesOnEscape(ui::Element& panel, const std::shared_ptr<T>& obj, void (T::*op)()) {
    std::weak_ptr<T> w = obj;
    panel.onEscape([w, op] {
        if (auto o = w.lock(); o && !o->destroyed()) ((*o).*op)();
    });
}

// Icon on the left (or alone, centred) and a text label.
void decorate(eng::Scene& s, ui::Button& b, const std::string& text, bool hasIcon, gfx::Icon icon,
              ui::Color ink);

// A button calling `op` on `obj`; named after the operation so scripts can tap it by that name.
template <class T>
std::shared_ptr<ui::Button> button(eng::Scene& s, ui::Element& parent, const std::shared_ptr<T>& obj,
                                   void (T::*op)(), const std::string& opName, const ui::Placement& p,
                                   ui::Color color, const std::string& text = {}, bool hasIcon = false,
                                   gfx::Icon icon = gfx::Icon::Tick, ui::Color ink = kPaper) {
    auto b = s.widget<ui::Button>(parent, opName, p);
    b->setColor(color);
    b->setRadius(std::min(p.bottom - p.top, 200.f) / 2.6f);
    b->setOperation(opName);
    kit::connect(*b, obj, op);
    decorate(s, *b, text, hasIcon, icon, ink);
    return b;
}

} // namespace kit
