// The name field: typing filtered to what a name may hold, backspace, focus and end of editing.
#include "platform/ui/TextField.h"

#include "platform/base/Utf8.h"
#include "platform/ui/Canvas.h"

namespace ui {

void TextField::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    markDirty();
}

// Tab (0x09) and newline (0x0A) fall in the first range, so pasted line breaks vanish and the text
// stays on one line.
bool droppedFromTypedText(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true; // control characters
    if (cp >= 0x202A && cp <= 0x202E) return true;            // bidi embeddings and overrides
    if (cp >= 0x2066 && cp <= 0x2069) return true;            // bidi isolates
    return false;
}

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t len = base::decodeUtf8At(s, i, cp);
        // An undecodable byte reports length 0; stepping by one keeps the loop moving and counts
        // that byte as a character.
        i += len ? len : 1;
        ++n;
    }
    return n;
}

void TextField::insert(std::string_view in) {
    // Edits a copy, so setText() can compare it with the old text and ask for at most one redraw
    // per insertion.
    std::string t = text_;
    size_t count = utf8Length(t);
    for (size_t i = 0; i < in.size();) {
        char32_t cp;
        size_t len = base::decodeUtf8At(in, i, cp);
        if (!len) { // invalid bytes never reach a name
            ++i;
            continue;
        }
        if (!droppedFromTypedText(cp)) {
            // Only kept characters count against the limit. With limit 5 and "abcd" present,
            // inserting "e", a newline and "f" adds "e", skips the newline and stops at "f".
            if (limit_ > 0 && count >= size_t(limit_)) break;
            t.append(in.substr(i, len));
            ++count;
        }
        i += len;
    }
    setText(std::move(t));
}

void TextField::backspace() {
    if (text_.empty()) return;
    size_t i = text_.size() - 1;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a two-byte
    // character such as C3 A9 goes whole.
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80)
        --i;
    std::string t = text_.substr(0, i);
    setText(std::move(t));
}

void TextField::setFocused(bool on) {
    if (focused_ == on) return;
    focused_ = on;
    markDirty();
}

void TextField::endEdit() {
    bool was = focused_;
    // Focus is cleared before the handlers run, so a handler that calls endEdit() again returns at
    // once instead of recursing.
    setFocused(false);
    if (!was) return;
    // Iterates over a copy because a handler may register another one, which could reallocate the
    // member vector mid-loop.
    auto handlers = endEdit_;
    for (auto& h : handlers)
        h(text_);
}

void TextField::draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Image::draw(fb, clip, s);
    Rect r = rect();
    float p = look_.padding;
    gfx::IRect box = gfx::intersect(clip, pixelRect(s));
    TextLook l = look_;
    std::string shown = text_;
    if (shown.empty() && !focused_) {
        shown = placeholder_;
        l.color.a *= 0.65f; // lighter than a name, still 4.5 : 1 on white
    }
    // The caret is a character added to the drawn copy only; text() and the limit never see it.
    if (focused_) shown += "|";
    gfx::drawText(fb, box, (r.x + p) * s, (r.y + p) * s, (r.w - 2 * p) * s, (r.h - 2 * p) * s, shown,
                  styleOf(l, s, canvas() ? canvas()->minTextSize() : 0.f));
}

// Focus and end-of-edit handlers are left out, so a clone starts unfocused and needs its own
// handlers.
ElementPtr TextField::cloneSelf() const {
    auto e = std::make_shared<TextField>(name());
    copyImageTo(*e);
    e->text_ = text_;
    e->placeholder_ = placeholder_;
    e->look_ = look_;
    e->limit_ = limit_;
    return e;
}

} // namespace ui
