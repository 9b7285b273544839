// The retained widget tree of a screen: elements, images, labels, text fields, buttons, animators.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Render.h"

namespace ui {

using Color = gfx::ColorF;
inline constexpr Color kWhite{1, 1, 1, 1};

// A rectangle in design units (the 1080-wide portrait reference).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// Where an element sits in its parent: anchors are fractions of the parent's rectangle,
// offsets are design units added to the anchored edges (left, top, right, bottom).
struct Placement {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    float left = 0, top = 0, right = 0, bottom = 0;

    // Fixed box of size w x h at (x, y) from the parent's top-left corner.
    static Placement box(float x, float y, float w, float h) { return {0, 0, 0, 0, x, y, x + w, y + h}; }
    // Stretched over the parent, inset by the given margins.
    static Placement fill(float l = 0, float t = 0, float r = 0, float b = 0) {
        return {0, 0, 1, 1, l, t, -r, -b};
    }
    // Horizontally stretched band at distance `y` from the top (or bottom when fromBottom).
    static Placement band(float y, float h, float margin = 0, bool fromBottom = false) {
        if (fromBottom) return {0, 1, 1, 1, margin, -y - h, -margin, -y};
        return {0, 0, 1, 0, margin, y, -margin, y + h};
    }
    // Box of size w x h centred horizontally, `y` from the top (or the bottom).
    static Placement centered(float y, float w, float h, bool fromBottom = false) {
        float a = fromBottom ? 1.f : 0.f;
        float top = fromBottom ? -y - h : y;
        return {0.5f, a, 0.5f, a, -w / 2, top, w / 2, top + h};
    }
};

// Containers may place their shown children: stacked, or in a grid of `columns` (reading order).
enum class Layout { None, VerticalStack, Grid };

class Canvas;
class Element;
using ElementPtr = std::shared_ptr<Element>;

// Weak reference from game objects to widgets: reads as empty once the widget is gone.
template <class T> using Handle = std::weak_ptr<T>;

class Element : public std::enable_shared_from_this<Element> {
  public:
    explicit Element(std::string name = {}) : name_(std::move(name)) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& name() const { return name_; }
    virtual const char* kind() const { return "element"; }

    // Shown state of this element alone; isShown() also needs every ancestor shown.
    bool active() const { return active_; }
    void setActive(bool on);
    bool isShown() const;

    const Placement& placement() const { return placement_; }
    void setPlacement(const Placement& p);
    Rect rect() const; // world rectangle in design units
    // Extra offset applied to this element and its children (animators slide with it).
    void setShift(float dx, float dy);

    Layout layout() const { return layout_; }
    void setLayout(Layout l, float spacing = 0, int columns = 1);
    void setScale(float sx, float sy, float sz);
    float scaleX() const { return scale_[0]; }

    // Background: a filled rounded rectangle when colour alpha > 0.
    const Color& color() const { return color_; }
    void setColor(const Color& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    // Outline drawn inside the rectangle when its colour's alpha > 0.
    void setOutline(const Color& c, float width);

    // Blocks taps from reaching what lies below.
    bool raycastTarget() const { return raycast_; }
    void setRaycastTarget(bool on) { raycast_ = on; }

    Element* parent() const { return parent_; }
    const std::vector<ElementPtr>& children() const { return children_; }
    void addChild(const ElementPtr& child);
    // Detaches from the parent and drops the tree's hold on it (handles then read empty).
    void destroy();
    // Depth-first search of the subtree (self included).
    Element* find(const std::string& name);
    template <class T> std::shared_ptr<T> findAs(const std::string& name) {
        Element* e = find(name);
        return e ? std::dynamic_pointer_cast<T>(e->shared_from_this()) : nullptr;
    }

    // Deep copy of this element and its subtree (not attached anywhere). Click handlers added at
    // run time are not copied; authored bindings are.
    ElementPtr clone() const;

    Canvas* canvas() const;
    void markDirty();
    virtual void draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float scale) const;
    virtual float drawOpacity() const { return 1.f; }

  protected:
    virtual ElementPtr cloneSelf() const;
    void copyBaseTo(Element& other) const;
    void drawOutline(gfx::Framebuffer& fb, const gfx::IRect& clip, float scale) const;
    gfx::IRect pixelRect(float scale) const;

  private:
    friend class Canvas;
    std::string name_;
    bool active_ = true;
    bool raycast_ = false;
    Placement placement_;
    Layout layout_ = Layout::None;
    float spacing_ = 0;
    int columns_ = 1;
    float scale_[3] = {1, 1, 1};
    float shift_[2] = {0, 0};
    Color color_{0, 0, 0, 0};
    Color outline_{0, 0, 0, 0};
    float outlineWidth_ = 0;
    float radius_ = 0;
    Element* parent_ = nullptr;
    Canvas* canvas_ = nullptr; // set on the root only
    std::vector<ElementPtr> children_;
};

// A tintable image: a coloured shape, optionally an icon glyph on it.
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

  protected:
    ElementPtr cloneSelf() const override;
    void copyImageTo(Image& other) const;

  private:
    bool hasIcon_ = false;
    gfx::Icon icon_ = gfx::Icon::Tick;
    Color iconColor_ = kWhite;
    float iconInset_ = 0.15f;
    Color tint_ = kWhite;
};

struct TextLook {
    float size = 60;
    Color color{0.1f, 0.1f, 0.15f, 1};
    gfx::HAlign halign = gfx::HAlign::Center;
    gfx::VAlign valign = gfx::VAlign::Middle;
    bool wrap = true;
    float minSize = 20;
    float padding = 0;
};

// A text label. Text is shown literally: names are never read as markup.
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

  protected:
    ElementPtr cloneSelf() const override;
    void copyLabelTo(Label& other) const;

  private:
    std::string text_;
    TextLook look_;
};

// The rich text label of the play screen; styling comes from its look, never from the text.
class RichLabel : public Label {
  public:
    using Label::Label;
    const char* kind() const override { return "richlabel"; }

  protected:
    ElementPtr cloneSelf() const override;
};

class Engine;

// A button: taps call its handlers in order.
class Button : public Image {
  public:
    using Handler = std::function<void()>;
    explicit Button(std::string name = {}) : Image(std::move(name)) { setRaycastTarget(true); }
    const char* kind() const override { return "button"; }
    // Authored binding (copied with templates).
    void addAuthoredHandler(Handler h) { authored_.push_back(std::move(h)); }
    // Run-time handler bound to an object and an argument; dropped once the object is gone.
    template <class Obj, class Arg>
    void addListener(const std::shared_ptr<Obj>& obj, void (Obj::*method)(Arg), Arg arg) {
        std::weak_ptr<Obj> w = obj;
        runtime_.push_back([w, method, arg] {
            if (auto o = w.lock()) ((*o).*method)(arg);
        });
    }
    void click() const;
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    // Operation name this button calls; scripts tap controls by it.
    const std::string& operation() const { return operation_; }
    void setOperation(std::string op) { operation_ = std::move(op); }

  protected:
    ElementPtr cloneSelf() const override;

  private:
    std::vector<Handler> authored_;
    std::vector<Handler> runtime_;
    bool interactable_ = true;
    std::string operation_;
};

// A single-line text field; editing ends on Return or when focus leaves it.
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

// Drives an element in and out with boolean parameters ("on": slides in when true).
class Animator : public Element {
  public:
    using Element::Element;
    const char* kind() const override { return "animator"; }
    bool getBool(const std::string& name) const;
    void setBool(const std::string& name, bool value);
    // Offset (design units) of the hidden position, and seconds to slide.
    void setSlide(float dx, float dy, float seconds);
    void tick(float dt);
    float progress() const { return t_; }
    bool settled() const;

  protected:
    ElementPtr cloneSelf() const override;

  private:
    std::map<std::string, bool> params_;
    float dx_ = 0, dy_ = 1200, seconds_ = 0.35f;
    float t_ = 0;
    void apply();
};

// Root of a screen's tree: design size, hit testing, dirty area, guard against edits mid-walk.
class Canvas {
  public:
    Canvas();
    ~Canvas();
    Element& root() { return *root_; }
    const ElementPtr& rootPtr() const { return root_; }

    // Design size from a pixel size: 1080 design units across, height by aspect.
    void setPixelSize(int w, int h);
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    float scale() const { return scale_; }
    Rect designRect() const { return {0, 0, dw_, dh_}; }

    // Topmost shown element under a design point that blocks taps.
    Element* hit(float x, float y);

    void markDirty(const Rect& r);
    void markAllDirty();
    bool dirty() const { return !dirtyPx_.empty(); }
    // Redraws only the dirty area; returns the redrawn pixel rectangle (empty: nothing drawn).
    gfx::IRect draw(gfx::Framebuffer& fb);

    // Tree walks in progress; structural edits during a walk fail.
    struct WalkGuard {
        explicit WalkGuard(Canvas& c) : c(c) { ++c.walking_; }
        ~WalkGuard() { --c.walking_; }
        Canvas& c;
    };
    void checkEditable(const char* what) const;

    std::vector<Animator*> animators();
    gfx::RGBA background{245, 240, 255, 255};

  private:
    ElementPtr root_;
    int pw_ = 1080, ph_ = 2400;
    float dw_ = 1080, dh_ = 2400, scale_ = 1;
    gfx::IRect dirtyPx_{};
    int walking_ = 0;
};

// UTF-8 helpers shared by the text field and others.
size_t utf8Length(std::string_view s);
// Valid UTF-8 with bad bytes replaced by U+FFFD.
std::string utf8Sanitize(std::string_view s);

} // namespace ui
