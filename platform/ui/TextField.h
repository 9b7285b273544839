// A single-line text field; editing ends on Return or when focus leaves it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/TextLook.h"

namespace ui {

class TextField : public Image {
  public:
    explicit TextField(std::string name = {}) : Image(std::move(name)) { setRaycastTarget(true); }
    const char* kind() const override { return "textfield"; }
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Inserts typed text, dropping control and bidi override characters, up to the limit.
    void insert(std::string_view utf8);
    void backspace();
    int characterLimit() const { return limit_; }
    void setCharacterLimit(int n) { limit_ = n; }
    void setPlaceholder(std::string p) {
        placeholder_ = std::move(p);
        markDirty();
    }
    const std::string& placeholder() const { return placeholder_; }
    void setLook(const TextLook& look) {
        look_ = look;
        markDirty();
    }
    const TextLook& look() const { return look_; }
    bool focused() const { return focused_; }
    void setFocused(bool on);
    void onEndEdit(std::function<void(const std::string&)> h) { endEdit_.push_back(std::move(h)); }
    void endEdit();
    void draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float scale) const override;

  protected:
    ElementPtr cloneSelf() const override;

  private:
    std::string text_;
    std::string placeholder_;
    TextLook look_;
    int limit_ = 0; // 0: no limit
    bool focused_ = false;
    std::vector<std::function<void(const std::string&)>> endEdit_;
};

// Characters in UTF-8 text, a bad byte counting as one.
size_t utf8Length(std::string_view s);
// What a field drops from typed text: control characters and bidi embeddings, overrides and isolates.
bool droppedFromTypedText(char32_t cp);

} // namespace ui
