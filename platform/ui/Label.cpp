// A label's text, its fit and its drawing.
#include "platform/ui/Label.h"

#include <typeinfo>

#include "platform/ui/Canvas.h"

namespace ui {

// Setting the same text again returns early, so callers may repeat it without causing a redraw.
void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    markDirty();
}

void Label::setLook(const TextLook& look) {
    look_ = look;
    markDirty();
}

// Measures in pixels with the same padding and style as draw(), so the answer matches what is
// painted. Without a canvas it assumes scale 1 and no minimum text size. At scale 2, a 300-unit
// width with padding 10 gives 560 pixels.
gfx::TextFit Label::fit() const {
    Rect r = rect();
    Canvas* c = canvas();
    float s = c ? c->scale() : 1.f;
    float p = look_.padding;
    return gfx::measureText(text_, (r.w - 2 * p) * s, (r.h - 2 * p) * s,
                            styleOf(look_, s, c ? c->minTextSize() : 0.f));
}

void Label::draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Element::draw(fb, clip, s);
    if (text_.empty()) return;
    Rect r = rect();
    float p = look_.padding;
    // Text is clipped to the label's own pixel rectangle as well as the redraw area, so long text
    // cannot paint over neighbours.
    gfx::IRect box = gfx::intersect(clip, pixelRect(s));
    gfx::drawText(fb, box, (r.x + p) * s, (r.y + p) * s, (r.w - 2 * p) * s, (r.h - 2 * p) * s, text_,
                  styleOf(look_, s, canvas() ? canvas()->minTextSize() : 0.f));
}

// Only a bare label gets the tighter text box; a fill, an outline or a derived kind that draws
// more needs the whole rectangle. The box and style arguments must stay equal to those in draw(),
// or the result could miss painted pixels.
gfx::IRect Label::paintBox(float s) const {
    if (!drawsAsLabel() || paintsShape()) return pixelRect(s);
    if (text_.empty()) return {};
    Rect r = rect();
    float p = look_.padding;
    return gfx::intersect(pixelRect(s),
                          gfx::textReach((r.x + p) * s, (r.y + p) * s, (r.w - 2 * p) * s, (r.h - 2 * p) * s,
                                         text_, styleOf(look_, s, canvas() ? canvas()->minTextSize() : 0.f)));
}

void Label::inkBoxes(float s, std::vector<gfx::IRect>& out) const {
    if (!drawsAsLabel() || paintsShape()) return Element::inkBoxes(s, out);
    if (text_.empty()) return;
    Rect r = rect();
    float p = look_.padding;
    // When the text gives no ink boxes of its own, the base class's answer is used instead.
    if (!gfx::textInk((r.x + p) * s, (r.y + p) * s, (r.w - 2 * p) * s, (r.h - 2 * p) * s, text_,
                      styleOf(look_, s, canvas() ? canvas()->minTextSize() : 0.f), out))
        Element::inkBoxes(s, out);
}

void Label::copyLabelTo(Label& o) const {
    copyBaseTo(o);
    o.text_ = text_;
    o.look_ = look_;
}

ElementPtr Label::cloneSelf() const {
    auto e = std::make_shared<Label>(name());
    copyLabelTo(*e);
    return e;
}

} // namespace ui
