// A tintable image: a coloured shape, optionally an icon glyph on it.
#pragma once
#include "platform/ui/Element.h"

namespace ui {

class Image : public Element {
  public:
    using Element::Element;
    const char* kind() const override { return "image"; }
    bool hasIcon() const { return hasIcon_; }
    gfx::Icon icon() const { return icon_; }
    void setIcon(gfx::Icon icon, const Color& iconColor, float inset = 0.15f);
    // The tint multiplies the authored colour (and the icon's), as a tinted image does.
    const Color& tint() const { return tint_; }
    void setTint(const Color& c);
    void draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float scale) const override;
    gfx::IRect opaqueSpan(const gfx::IRect& band, float scale) const override;
    bool plainFill(const gfx::IRect& part, float scale, gfx::RGBA& fill) const override;
    gfx::IRect paintBox(float scale) const override { return pixelRect(scale); }

  protected:
    ElementPtr cloneSelf() const override;
    void copyImageTo(Image& other) const;
    // plainFill() of an element of exactly the type `type` that draws as an image does.
    bool imageFill(const std::type_info& type, const gfx::IRect& part, float scale, gfx::RGBA& fill) const;

  private:
    bool hasIcon_ = false;
    gfx::Icon icon_ = gfx::Icon::Tick;
    Color iconColor_ = kWhite;
    float iconInset_ = 0.15f;
    Color tint_ = kWhite;
};

} // namespace ui
