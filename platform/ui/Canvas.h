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

    // Design size from a pixel size: the design width across, height by aspect.
    void setPixelSize(int w, int h);
    int pixelWidth() const { return pw_; }
    int pixelHeight() const { return ph_; }
    float scale() const { return scale_; }
    Rect designRect() const { return {0, 0, dw_, dh_}; }

    // Topmost shown element under a design point that blocks taps.
    Element* hit(float x, float y);

    // Whether a press at the centre of `e` reaches it, the way a player's finger would.
    struct Reach {
        bool offScreen = false;       // the centre lies outside the screen
        Element* coveredBy = nullptr; // what takes the press instead (a control, or a panel that blocks)
        bool missed = false;          // a control that nothing answers for at its centre (clipped away)
        bool clear() const { return !offScreen && !coveredBy && !missed; }
    };
    Reach reach(Element& e);

    // The control the keyboard is on, drawn with a ring inside its edge (none: no ring).
    void setFocusRing(Element* e);
    Element* focusRing() const { return ring_.lock().get(); }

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
    void drawRing(gfx::Framebuffer& fb, const gfx::IRect& clip, const Element& e) const;
    ElementPtr root_;
    int pw_ = int(base::kDesignWidth), ph_ = int(base::kDesignHeight);
    float dw_ = base::kDesignWidth, dh_ = base::kDesignHeight, scale_ = 1;
    gfx::IRect dirtyPx_{};
    std::weak_ptr<Element> ring_;
    int walking_ = 0;
};

} // namespace ui
