// Root of a screen's tree: design size, hit testing, dirty area, guard against edits mid-walk.
#pragma once
#include <vector>

#include "platform/base/DesignSize.h"
#include "platform/render/Render.h"
#include "platform/ui/Element.h"

namespace ui {

class Animator;

class Canvas {
  public:
    Canvas();
    ~Canvas();
    Element& root() { return *root_; }
    const ElementPtr& rootPtr() const { return root_; }

    // Design size from a pixel size: the short side is 1080 design units, the long one follows the
    // aspect. `pixelsPerCss` is the device pixel ratio (1 headless), so layouts can keep sizes a finger
    // and an eye need.
    void setPixelSize(int w, int h, float pixelsPerCss = 1);
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    float scale() const { return scale_; }
    Rect designRect() const { return {0, 0, dw_, dh_}; }
    // Design units per CSS pixel at the current size.
    float unitsPerCss() const { return ppc_ / scale_; }
    // No label is drawn smaller than this (design units of font height): 14 CSS px type.
    float minTextSize() const { return unitsPerCss() * kMinTextCss; }
    // A font's full height is about 1.22 em: 14 CSS px type is 17 CSS px of full height.
    static constexpr float kMinTextCss = 17.2f;

    // Topmost shown element under a design point that blocks taps.
    Element* hit(float x, float y);

    // Whether a press at the centre of `e` reaches it, the way a player's finger would.
    struct Reach {
        bool offScreen = false;       // the centre lies outside the screen
        Element* coveredBy = nullptr; // what takes the press instead (a control, or a panel that blocks)
        bool missed = false;          // a control that nothing answers for at its centre (clipped away)
        bool scrolledAway = false; // off screen only outside a scrolling container, which can bring it back
        bool clear() const { return !offScreen && !coveredBy && !missed; }
    };
    Reach reach(Element& e);
    // Scrolls every scrolling container around `e` just enough to show it whole.
    void scrollIntoView(Element& e);
    // The innermost shown scrolling container under a design point that has something to scroll.
    Element* scrollerAt(float x, float y);

    // The control the keyboard is on, drawn with a ring inside its edge (none: no ring).
    void setFocusRing(Element* e);
    Element* focusRing() const { return ring_.lock().get(); }

    void markDirty(const Rect& r);
    void markAllDirty();
    // A rectangle of framebuffer pixels, as a frame once redrew it (benchmarks replay frames).
    void markDirtyPixels(const gfx::IRect& r);
    bool dirty() const { return !dirtyPx_.empty(); }
    // Redraws only the dirty area; returns the redrawn pixel rectangle (empty: nothing drawn).
    // Nothing under an opaque element that covers the area is drawn, nor the background: the picture is
    // the same either way (off: everything drawn over the whole area, for tests and benchmarks).
    gfx::IRect draw(gfx::Framebuffer& fb);
    void setOcclusion(bool on) { occlusion_ = on; }
    // Elements the last draw left out because an opaque one covered them, or whose plain fill over a
    // part of one colour was worked into that colour.
    int skippedLastDraw() const { return skipped_; }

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
    void drawRing(gfx::Framebuffer& fb, const gfx::IRect& clip, const Element& e) const;
    // One element to draw, limited to `area`, or a scrolling container's bar.
    struct Layer {
        const Element* e;
        gfx::IRect area;
        bool bar;
        gfx::IRect box; // what the element may paint (paintBox), or the container of a bar
        // Its inkBoxes(), with slack, disjoint, kept in the canvas's store from the first part that asks.
        mutable int inkFrom = -1, inkCount = 0;
        gfx::IRect opaqueSpan(const gfx::IRect& part, float scale) const;
        bool plainFill(const gfx::IRect& part, float scale, const Element* ring, gfx::RGBA& fill) const;
        // The pixels the element may paint (its focus ring included), with two pixels of slack, within
        // `area`: set once a draw.
        gfx::IRect reachBox{};
        bool touches(const gfx::IRect& part) const {
            return reachBox.x < part.x + part.w && part.x < reachBox.x + reachBox.w &&
                   reachBox.y < part.y + part.h && part.y < reachBox.y + reachBox.h && !reachBox.empty() &&
                   !part.empty();
        }
        // The pixels of `part` the element may paint.
        gfx::IRect reach(const gfx::IRect& part) const {
            return touches(part) ? gfx::intersect(reachBox, part) : gfx::IRect{};
        }
    };
    // The pixels of `part` a layer may paint in disjoint boxes, tighter than its reach where the element
    // says where its ink is.
    void inksOf(const Layer& l, const gfx::IRect& part, const Element* ring, std::vector<gfx::IRect>& out);
    static void joinOverlapping(gfx::IRect& box, std::vector<gfx::IRect>& boxes,
                                std::vector<gfx::IRect>* taken);
    void collect(const Element& e, const gfx::IRect& area, std::vector<Layer>& out) const;
    void drawLayer(gfx::Framebuffer& fb, const Layer& l, const gfx::IRect& part, const Element* ring) const;
    void drawScrollBar(gfx::Framebuffer& fb, const gfx::IRect& clip, const Element& e) const;
    static void fillAround(gfx::Framebuffer& fb, const gfx::IRect& area, const std::vector<gfx::IRect>& holes,
                           gfx::RGBA colour);
    void drawPart(gfx::Framebuffer& fb, const std::vector<Layer>& order, const gfx::IRect& part,
                  const Element* ring, int depth);
    ElementPtr root_;
    int pw_ = int(base::kDesignWidth), ph_ = int(base::kDesignHeight);
    float dw_ = base::kDesignWidth, dh_ = base::kDesignHeight, scale_ = 1, ppc_ = 1;
    gfx::IRect dirtyPx_{};
    std::vector<gfx::IRect> painted_, merged_, inks_, inkStore_; // reused by drawPart
    std::vector<int> cuts_;                                      // reused by draw
    std::weak_ptr<Element> ring_;
    int walking_ = 0;
    bool occlusion_ = true;
    int skipped_ = 0;
};

} // namespace ui
