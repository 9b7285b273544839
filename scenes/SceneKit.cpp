// Authoring helpers: every screen builds its widgets through these.
#include "scenes/SceneKit.h"

namespace kit {

ui::TextLook look(float size, ui::Color color, gfx::HAlign h, gfx::VAlign v, float minSize) {
    ui::TextLook l;
    l.size = size;
    l.color = color;
    l.halign = h;
    l.valign = v;
    l.minSize = minSize;
    return l;
}

std::shared_ptr<ui::Label> label(eng::Scene& s, ui::Element& parent, const std::string& name,
                                 const ui::Placement& p, const std::string& text, const ui::TextLook& lk) {
    auto l = s.widget<ui::Label>(parent, name, p);
    l->setLook(lk);
    l->setText(text);
    return l;
}

std::shared_ptr<ui::RichLabel> richLabel(eng::Scene& s, ui::Element& parent, const std::string& name,
                                         const ui::Placement& p, const std::string& text,
                                         const ui::TextLook& lk) {
    auto l = s.widget<ui::RichLabel>(parent, name, p);
    l->setLook(lk);
    l->setText(text);
    return l;
}

std::shared_ptr<ui::Image> panel(eng::Scene& s, ui::Element& parent, const std::string& name,
                                 const ui::Placement& p, ui::Color color, float radius, bool blocksTaps) {
    auto i = s.widget<ui::Image>(parent, name, p);
    i->setColor(color);
    i->setRadius(radius);
    i->setRaycastTarget(blocksTaps);
    return i;
}

void decorate(eng::Scene& s, ui::Button& b, const std::string& text, bool hasIcon, gfx::Icon icon,
              ui::Color ink) {
    const ui::Placement& p = b.placement();
    float h = p.bottom - p.top;
    if (hasIcon && text.empty()) {
        b.setIcon(icon, ink, 0.2f);
        return;
    }
    float textLeft = 30;
    if (hasIcon) {
        auto i = s.widget<ui::Image>(b, b.name() + "_icon",
                                     ui::Placement{0, 0.5f, 0, 0.5f, 30, -h * 0.3f, 30 + h * 0.6f, h * 0.3f});
        i->setIcon(icon, ink, 0);
        textLeft = 40 + h * 0.6f;
    }
    auto l = s.widget<ui::Label>(b, b.name() + "_text", ui::Placement::fill(textLeft, 10, 30, 10));
    l->setLook(look(std::min(72.f, h * 0.42f), ink, gfx::HAlign::Center, gfx::VAlign::Middle, 22));
    l->setText(text);
}

} // namespace kit
