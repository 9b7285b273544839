// The base widget: shown state, placement, background and outline, children, cloning, partial redraw.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/render/Render.h"
#include "platform/ui/Geometry.h"

namespace ui {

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
    // While one lives on this thread nothing may move: each rectangle is worked out once and kept (a
    // redraw asks for them band after band). The canvas holds one for the length of a draw.
    class KeepRects {
      public:
        KeepRects();
        ~KeepRects();
        KeepRects(const KeepRects&) = delete;
        KeepRects& operator=(const KeepRects&) = delete;

      private:
        bool outermost_;
    };
    // Everything this element and its shown descendants draw, children placed outside their parent
    // included (each element paints inside its own rectangle): what markDirty() asks to redraw.
    Rect drawnBounds() const;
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

    // What Escape does while this element is shown and no element drawn after it has its own: an open
    // panel closes. Authored, so copied with templates.
    void onEscape(std::function<void()> action) { escape_ = std::move(action); }
    const std::function<void()>& escapeAction() const { return escape_; }

    // A scrolling container: its children move up by the scroll offset and show only inside it. A child
    // added later scrolls into view.
    void setScrolls(bool on);
    bool scrolls() const { return scrolls_; }
    // How far the children reach below the container (0: they fit), and the offset within that.
    float scrollRange() const;
    float scrollY() const;
    // Moves the content up by dy design units (down when negative), within the range; false when it
    // could not move.
    bool scrollBy(float dy);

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
    // The columns of `band` in which draw() paints every pixel of the band's rows opaque with its own
    // fill, whatever lay below (the widest such run; empty when none).
    virtual gfx::IRect opaqueSpan(const gfx::IRect& band, float scale) const;
    // Whether draw() paints every pixel of `part` with one colour at full coverage and nothing else there
    // (a plain fill, no outline, text or icon); that colour in `fill` (alpha 0: nothing is drawn).
    virtual bool plainFill(const gfx::IRect& part, float scale, gfx::RGBA& fill) const;
    // A box holding every pixel draw() may paint, within the element's pixels.
    virtual gfx::IRect paintBox(float scale) const;
    // Boxes that together hold every pixel draw() may paint, tighter than paintBox() where that pays (the
    // lines of a text), appended to `out`; they may overlap.
    virtual void inkBoxes(float scale, std::vector<gfx::IRect>& out) const;
    // The pixel rows where coverSpan() of the element's shape starts or stops changing: its top and
    // bottom, and where its corners end (appended to `rows`; none when it paints no shape).
    void coverRows(float scale, std::vector<int>& rows) const;

  protected:
    virtual ElementPtr cloneSelf() const;
    void copyBaseTo(Element& other) const;
    void drawOutline(gfx::Framebuffer& fb, const gfx::IRect& clip, float scale) const;
    // opaqueSpan() of a fill of colour `fill` over this element's rounded rectangle.
    gfx::IRect fillSpan(const Color& fill, const gfx::IRect& band, float scale) const;
    // The columns of `band` where this element's rounded rectangle covers every pixel of the band's rows
    // whole (the widest such run).
    gfx::IRect coverSpan(const gfx::IRect& band, float scale) const;
    // plainFill() of a fill of colour `fill` with this element's outline, for an element of exactly the
    // type `type` (a kind of element that draws more has its own answer).
    bool plainFillOf(const std::type_info& type, const Color& fill, const gfx::IRect& part, float scale,
                     gfx::RGBA& out) const;
    gfx::IRect pixelRect(float scale) const;
    // Whether draw() paints a fill or an outline of the element's own.
    bool paintsShape() const { return color_.a > 0 || (outline_.a > 0 && outlineWidth_ > 0); }

  private:
    friend class Canvas;
    // The rectangle before the parent's scroll offset.
    Rect unscrolledRect() const;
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
    bool scrolls_ = false;
    float scroll_ = 0; // may exceed the range (following the newest child): read through scrollY()
    std::function<void()> escape_;
    Element* parent_ = nullptr;
    Canvas* canvas_ = nullptr; // set on the root only
    std::vector<ElementPtr> children_;
    // Rectangles kept while a KeepRects lives, tagged with its number.
    mutable Rect keptRect_, keptUnscrolled_;
    mutable unsigned keptRectTag_ = 0, keptUnscrolledTag_ = 0;
};

} // namespace ui
