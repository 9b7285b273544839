// Authoring helpers: every screen builds its widgets through these.
#include "scenes/SceneKit.h"

#include <cmath>

namespace kit {

// Creates labels, images and button contents under a parent element, giving each its look and text
// in one call. frameOf() turns the canvas size into the measures that layouts test against.
// decorate() adds a button's icon and caption as children named after the button, and placeDecor()
// finds them again by those names, so placeButton() can resize the button later.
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

Frame frameOf(eng::Scene& s) {
    ui::Canvas& c = s.canvas();
    Frame f;
    ui::Rect r = c.designRect();
    f.w = r.w;
    f.h = r.h;
    f.u = c.unitsPerCss();
    // At 3 units per CSS pixel this gives 144 + 2 = 146.
    f.tap = std::ceil(48 * f.u) + 2;
    f.text = c.minTextSize();
    f.wide = f.h < 1400;
    // Heights from 1400 up to 2000 are neither wide nor tall, so layouts need a third, compact
    // case.
    f.tall = !f.wide && f.h >= 2000;
    return f;
}

namespace {
// Icon and caption inside a button of height h: icon on the left, caption in the rest.
void placeDecor(ui::Element& b, float h) {
    float textLeft = 30;
    for (auto& c : b.children()) {
        if (c->name() == b.name() + "_icon") {
            c->setPlacement(ui::Placement{0, 0.5f, 0, 0.5f, 30, -h * 0.3f, 30 + h * 0.6f, h * 0.3f});
            textLeft = 40 + h * 0.6f;
        }
    }
    // A second pass, so the caption's left edge is right whichever child comes first. At h = 150
    // the icon spans 30 to 120 and the caption starts at 130 in size 63.
    for (auto& c : b.children())
        if (auto* l = dynamic_cast<ui::Label*>(c.get()); l && c->name() == b.name() + "_text") {
            l->setPlacement(ui::Placement::fill(textLeft, 10, 30, 10));
            ui::TextLook lk = l->look();
            lk.size = std::min(72.f, h * 0.42f);
            l->setLook(lk);
        }
}
} // namespace

void placeButton(ui::Element& b, const ui::Placement& p) {
    b.setPlacement(p);
    // Stretched anchors add their share of the parent's height, so such a parent must be placed
    // first; with equal anchors the offsets alone give the height.
    float h = p.bottom - p.top + (p.maxY - p.minY) * (b.parent() ? b.parent()->rect().h : 0);
    b.setRadius(std::min(h, 200.f) / 2.6f);
    placeDecor(b, h);
}

void decorate(eng::Scene& s, ui::Button& b, const std::string& text, bool hasIcon, gfx::Icon icon,
              ui::Color ink) {
    // An icon alone is drawn by the button itself, with no children for placeDecor() to move.
    if (hasIcon && text.empty()) {
        b.setIcon(icon, ink, 0.2f);
        return;
    }
    if (hasIcon) {
        auto i = s.widget<ui::Image>(b, b.name() + "_icon", ui::Placement{});
        i->setIcon(icon, ink, 0);
    }
    auto l = s.widget<ui::Label>(b, b.name() + "_text", ui::Placement{});
    l->setLook(look(72, ink, gfx::HAlign::Center, gfx::VAlign::Middle, 22));
    l->setText(text);
    const ui::Placement& p = b.placement();
    placeDecor(b, p.bottom - p.top);
}

} // namespace kit
