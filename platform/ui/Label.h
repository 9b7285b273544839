// A text label. Text is shown literally: names are never read as markup.
#pragma once
#include <string>
#include <typeinfo>

#include "platform/ui/Element.h"
#include "platform/ui/TextLook.h"

namespace ui {

class Label : public Element {
  public:
    using Element::Element;
    const char* kind() const override { return "label"; }
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const TextLook& look() const { return look_; }
    void setLook(const TextLook& look);
    // Whether the text fits its box at the current size (after shrinking).
    gfx::TextFit fit() const;
    void draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float scale) const override;
    gfx::IRect paintBox(float scale) const override;
    void inkBoxes(float scale, std::vector<gfx::IRect>& out) const override;

  protected:
    ElementPtr cloneSelf() const override;
    void copyLabelTo(Label& other) const;
    // Whether draw() is Label's own: a kind of label that draws more keeps its whole rectangle as its
    // paint box.
    virtual bool drawsAsLabel() const { return typeid(*this) == typeid(Label); }

  private:
    std::string text_;
    TextLook look_;
};

} // namespace ui
