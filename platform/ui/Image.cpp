// A tinted shape with an optional icon glyph.
#include "platform/ui/Image.h"

#include <algorithm>
#include <typeinfo>

namespace ui {
namespace {
// Multiplies channel by channel, alpha included: white leaves a colour unchanged, and alphas of
// 0.5 and 0.5 give 0.25.
Color mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
} // namespace

void Image::setIcon(gfx::Icon icon, const Color& iconColor, float inset) {
    hasIcon_ = true;
    icon_ = icon;
    iconColor_ = iconColor;
    iconInset_ = inset;
    markDirty();
}

void Image::setTint(const Color& c) {
    tint_ = c;
    markDirty();
}

// Paints back to front: tinted fill, outline, then icon. The tint reaches the fill and the icon,
// while the outline is drawn by the base class without it.
void Image::draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Rect r = rect();
    Color fill = mul(color(), tint_);
    if (fill.a > 0)
        gfx::fillRoundRect(fb, clip, r.x * s, r.y * s, r.w * s, r.h * s, radius() * s, gfx::toBytes(fill));
    drawOutline(fb, clip, s);
    if (hasIcon_) {
        // The inset is a fraction of the shorter side, taken off all four sides: a 200 x 100 image
        // at 0.15 loses 15 units per side, leaving 170 x 70 for the icon.
        float in = std::min(r.w, r.h) * iconInset_;
        gfx::drawIcon(fb, clip, (r.x + in) * s, (r.y + in) * s, (r.w - 2 * in) * s, (r.h - 2 * in) * s, icon_,
                      gfx::toBytes(mul(iconColor_, tint_)));
    }
}

gfx::IRect Image::opaqueSpan(const gfx::IRect& band, float s) const {
    return fillSpan(mul(color(), tint_), band, s);
}

bool Image::plainFill(const gfx::IRect& part, float s, gfx::RGBA& fill) const {
    return imageFill(typeid(Image), part, s, fill);
}

// An icon rules out a single-colour answer at once; otherwise the base decides, using the same
// tinted colour that draw() fills with.
bool Image::imageFill(const std::type_info& type, const gfx::IRect& part, float s, gfx::RGBA& fill) const {
    return !hasIcon_ && plainFillOf(type, mul(color(), tint_), part, s, fill);
}

void Image::copyImageTo(Image& o) const {
    copyBaseTo(o);
    o.hasIcon_ = hasIcon_;
    o.icon_ = icon_;
    o.iconColor_ = iconColor_;
    o.iconInset_ = iconInset_;
    o.tint_ = tint_;
}

ElementPtr Image::cloneSelf() const {
    auto e = std::make_shared<Image>(name());
    copyImageTo(*e);
    return e;
}

} // namespace ui
