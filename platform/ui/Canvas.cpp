// A screen's root: design size from the pixel size, hit testing, dirty area and its redraw.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/base/DesignSize.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Tree.h"

namespace ui {

Canvas::Canvas() : root_(std::make_shared<Element>("root")) {
    root_->canvas_ = this;
    root_->setPlacement(Placement::fill());
}

Canvas::~Canvas() {
    root_->canvas_ = nullptr;
}

void Canvas::setPixelSize(int w, int h, float pixelsPerCss) {
    pw_ = std::max(1, w);
    ph_ = std::max(1, h);
    ppc_ = pixelsPerCss > 0 ? pixelsPerCss : 1;
    scale_ = std::min(pw_, ph_) / base::kDesignWidth;
    dw_ = pw_ / scale_;
    dh_ = ph_ / scale_;
    markAllDirty();
}

Element* Canvas::hit(float x, float y) {
    WalkGuard g(*this);
    // The last shown target in drawing order is the one on top.
    Element* top = nullptr;
    walk(*root_, [&](Element& e) {
        if (!e.active()) return Visit::SkipChildren;
        const bool inside = e.rect().contains(x, y);
        if (e.raycastTarget() && inside) top = &e;
        // What a scrolling container hides outside itself cannot be pressed.
        if (e.scrolls() && !inside) return Visit::SkipChildren;
        return Visit::Continue;
    });
    return top;
}

void Canvas::scrollIntoView(Element& e) {
    for (Element* a = e.parent(); a; a = a->parent()) {
        if (!a->scrolls()) continue;
        const Rect r = e.rect(), box = a->rect();
        if (r.y < box.y)
            a->scrollBy(r.y - box.y);
        else if (r.y + r.h > box.y + box.h)
            a->scrollBy(std::min(r.y - box.y, r.y + r.h - (box.y + box.h)));
    }
}

Element* Canvas::scrollerAt(float x, float y) {
    WalkGuard g(*this);
    Element* found = nullptr;
    walk(*root_, [&](Element& e) {
        if (!e.active()) return Visit::SkipChildren;
        if (!e.scrolls()) return Visit::Continue;
        if (!e.rect().contains(x, y)) return Visit::SkipChildren;
        if (e.scrollRange() > 0) found = &e;
        return Visit::Continue;
    });
    return found;
}

Canvas::Reach Canvas::reach(Element& e) {
    Reach r;
    Rect box = e.rect();
    float x = box.cx(), y = box.cy();
    if (!designRect().contains(x, y)) {
        r.offScreen = true;
        return r;
    }
    // Scrolled out of its container counts as off screen: scrolling brings it back.
    for (Element* a = e.parent(); a; a = a->parent())
        if (a->scrolls() && !a->rect().contains(x, y)) {
            r.offScreen = r.scrolledAway = true;
            return r;
        }
    Element* top = hit(x, y);
    Element* taker = controlOf(top);
    if (!taker) {
        r.missed = e.raycastTarget();
        return r;
    }
    if (taker == &e) return r;
    // The press goes to an ancestor control (a label on its button): that is the element's own control.
    for (Element* a = e.parent(); a; a = a->parent())
        if (a == taker) return r;
    // A part of a panel that is not a control of its own still lands on the panel.
    if (taker == top)
        for (Element* a = top->parent(); a; a = a->parent())
            if (a == &e) return r;
    // A card on a blocking panel is named by its panel: that is what is open over the element.
    if (taker == top)
        while (taker->parent() && taker->parent()->raycastTarget() &&
               controlOf(taker->parent()) == taker->parent())
            taker = taker->parent();
    r.coveredBy = taker;
    return r;
}

void Canvas::setFocusRing(Element* e) {
    Element* old = focusRing();
    if (old == e) return;
    if (old) old->markDirty();
    ring_ = e ? std::weak_ptr<Element>(e->shared_from_this()) : std::weak_ptr<Element>();
    if (e) e->markDirty();
}

// Dark outside, white inside: one of the two stands out on every fill and behind every panel colour.
// Drawn within the element's rectangle, so redrawing the element redraws its ring.
void Canvas::drawRing(gfx::Framebuffer& fb, const gfx::IRect& clip, const Element& e) const {
    Rect r = e.rect();
    const float s = scale_, dark = std::max(2.f, 7 * s), light = std::max(2.f, 5 * s);
    const float radius = std::min(e.radius(), std::min(r.w, r.h) / 2) * s;
    gfx::strokeRoundRect(fb, clip, r.x * s, r.y * s, r.w * s, r.h * s, radius, dark, {34, 28, 51, 255});
    gfx::strokeRoundRect(fb, clip, r.x * s + dark, r.y * s + dark, r.w * s - 2 * dark, r.h * s - 2 * dark,
                         std::max(0.f, radius - dark), light, {255, 255, 255, 255});
}

void Canvas::markDirty(const Rect& r) {
    gfx::IRect px{int(std::floor(r.x * scale_)) - 2, int(std::floor(r.y * scale_)) - 2,
                  int(std::ceil(r.w * scale_)) + 5, int(std::ceil(r.h * scale_)) + 5};
    px = gfx::intersect(px, {0, 0, pw_, ph_});
    if (px.empty()) return;
    dirtyPx_ = dirtyPx_.empty() ? px : gfx::unite(dirtyPx_, px);
}

void Canvas::markAllDirty() {
    dirtyPx_ = {0, 0, pw_, ph_};
}

void Canvas::markDirtyPixels(const gfx::IRect& r) {
    const gfx::IRect px = gfx::intersect(r, {0, 0, pw_, ph_});
    if (px.empty()) return;
    dirtyPx_ = dirtyPx_.empty() ? px : gfx::unite(dirtyPx_, px);
}

gfx::IRect Canvas::draw(gfx::Framebuffer& fb) {
    if (fb.width != pw_ || fb.height != ph_) {
        fb.resize(pw_, ph_);
        markAllDirty();
    }
    gfx::IRect clip = gfx::intersect(dirtyPx_, fb.bounds());
    dirtyPx_ = {};
    if (clip.empty()) return {};
    WalkGuard g(*this);
    const Element::KeepRects still; // nothing moves while the tree draws
    const Element* ring = focusRing();
    // Shown elements back to front, each with the area it may paint in (a scrolling container's children
    // show only inside it), and a scrolling container's bar after its children.
    std::vector<Layer> order;
    collect(*root_, fb.bounds(), order);
    inkStore_.clear();
    for (Layer& l : order) {
        const gfx::IRect r = l.e == ring && !l.bar ? l.e->pixelRect(scale_) : l.box;
        l.reachBox = r.empty() ? gfx::IRect{} : gfx::intersect({r.x - 2, r.y - 2, r.w + 4, r.h + 4}, l.area);
    }
    skipped_ = 0;
    if (!occlusion_) {
        gfx::clear(fb, clip, background);
        for (const Layer& l : order)
            drawLayer(fb, l, clip, ring);
        return clip;
    }
    // A tall area is drawn in bands, so that a card hides what lies under it even where it does not
    // cover the whole area. In each band the last element whose own fill covers the band hides
    // everything before it, the background too; elements wholly outside the band are not asked to draw
    // (an element paints inside its rectangle only; two pixels of slack for rounding).
    // Under a shade over the whole area, bands are also cut where a wide shape's cover changes (its top,
    // bottom and the ends of its corners): a card then covers whole bands rather than the middle rows of
    // a band it starts in, and the shade is worked into the colour of its fill. With no shade to blend,
    // more bands would only cost more.
    constexpr int kBandRows = 160;
    std::vector<int>& cuts = cuts_;
    cuts.clear();
    const bool shaded = std::any_of(order.begin(), order.end(), [&](const Layer& l) {
        gfx::RGBA fill;
        return l.plainFill(clip, scale_, ring, fill) && fill.a > 0 && fill.a < 255;
    });
    for (const Layer& l : order)
        if (shaded && !l.bar && l.e->pixelRect(scale_).w * 3 >= clip.w) l.e->coverRows(scale_, cuts);
    const int bottom = clip.y + clip.h;
    cuts.push_back(bottom);
    std::sort(cuts.begin(), cuts.end());
    for (int y = clip.y; y < bottom;) {
        const int next = std::min(y + kBandRows, *std::upper_bound(cuts.begin(), cuts.end(), y));
        drawPart(fb, order, {clip.x, y, clip.w, next - y}, ring, 0);
        y = next;
    }
    return clip;
}

// One part of a band: drawn from the last element that covers it. A card narrower than the screen
// covers the middle of its bands: the sides are drawn as parts of their own, the middle from the card.
// A side is cut again where something covers most of it (the edge of a card under the card).
void Canvas::drawPart(gfx::Framebuffer& fb, const std::vector<Layer>& order, const gfx::IRect& part,
                      const Element* ring, int depth) {
    if (part.empty()) return;
    std::size_t first = 0;
    for (std::size_t i = order.size(); i-- > 0;) {
        const gfx::IRect& r = order[i].reachBox; // what covers the part's rows reaches them all
        if (r.y > part.y || r.y + r.h < part.y + part.h || !order[i].touches(part)) continue;
        const gfx::IRect span = order[i].opaqueSpan(part, scale_);
        if (span.w == part.w) {
            first = i + 1;
            break;
        }
        if (depth == 0 ? span.w * 3 >= part.w : depth < 3 && span.w * 4 >= part.w * 3) {
            drawPart(fb, order, {part.x, part.y, span.x - part.x, part.h}, ring, depth + 1);
            drawPart(fb, order, {span.x + span.w, part.y, part.x + part.w - span.x - span.w, part.h}, ring,
                     depth + 1);
            drawPart(fb, order, span, ring, depth + 1);
            return;
        }
    }
    // The part starts as one colour when it is the background or the plain fill of the element that
    // covers it; plain fills over the whole part that follow (a translucent shade) are blended into that
    // colour once rather than over every pixel, and the part is filled with the result.
    gfx::RGBA colour = background;
    bool plain = first == 0;
    if (first > 0) {
        --first;
        plain = order[first].plainFill(part, scale_, ring, colour);
        skipped_ += int(first);
        if (plain) ++first, ++skipped_;
    }
    if (!plain) {
        for (std::size_t i = first; i < order.size(); ++i)
            drawLayer(fb, order[i], part, ring);
        return;
    }
    // What follows paints only inside its own rectangle: the rest of the part keeps its one colour, so a
    // later plain fill over the whole part (a shade over a card and its text) is worked into that colour
    // and blended over the painted rectangles alone. The part is filled around them at the end. With no
    // such shade to come, the part is filled whole at once: filling around boxes costs more.
    auto shadeAfter = [&](std::size_t i) {
        for (gfx::RGBA fill; ++i < order.size();)
            if (order[i].touches(part) && order[i].plainFill(part, scale_, ring, fill) && fill.a > 0 &&
                fill.a < 255)
                return true;
        return false;
    };
    std::vector<gfx::IRect>& painted = painted_; // disjoint, each filled with the colour before drawing in it
    painted.clear();
    for (gfx::RGBA fill; first < order.size(); ++first) {
        const Layer& l = order[first];
        const gfx::IRect in = l.reach(part);
        if (in.empty()) continue;
        if (l.plainFill(part, scale_, ring, fill)) {
            for (const gfx::IRect& r : painted)
                drawLayer(fb, l, r, ring);
            if (fill.a > 0) colour = gfx::over(colour, fill);
            if (painted.empty()) ++skipped_;
            continue;
        }
        if (painted.empty() && !shadeAfter(first)) {
            gfx::clear(fb, part, colour);
            for (; first < order.size(); ++first)
                drawLayer(fb, order[first], part, ring);
            return;
        }
        // Each box the element paints in (the lines of a text, or its whole rectangle) joins the painted
        // boxes it overlaps; what was not painted yet in their union takes the part's colour first.
        std::vector<gfx::IRect>& inks = inks_;
        inksOf(l, part, ring, inks);
        for (const gfx::IRect& ink : inks) {
            gfx::IRect grown = ink;
            std::vector<gfx::IRect>& merged = merged_;
            merged.clear();
            joinOverlapping(grown, painted, &merged);
            fillAround(fb, grown, merged, colour);
            painted.push_back(grown);
            drawLayer(fb, l, ink, ring);
        }
    }
    fillAround(fb, part, painted, colour);
}

// `area` in one colour but for the disjoint rectangles `holes` inside it: in bands of rows cut at the
// holes' edges, the gaps between the holes that cross each band.
void Canvas::fillAround(gfx::Framebuffer& fb, const gfx::IRect& area, const std::vector<gfx::IRect>& holes,
                        gfx::RGBA colour) {
    if (holes.empty()) return gfx::clear(fb, area, colour);
    static thread_local std::vector<int> cuts;
    static thread_local std::vector<std::pair<int, int>> across;
    cuts.assign({area.y, area.y + area.h});
    for (const gfx::IRect& h : holes)
        cuts.push_back(h.y), cuts.push_back(h.y + h.h);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const int y0 = cuts[k], y1 = cuts[k + 1];
        if (y0 < area.y || y1 > area.y + area.h) continue;
        across.clear();
        for (const gfx::IRect& h : holes)
            if (h.y <= y0 && h.y + h.h >= y1) across.push_back({h.x, h.x + h.w});
        std::sort(across.begin(), across.end());
        int x = area.x;
        for (const auto& [a, b] : across) {
            if (a > x) gfx::clear(fb, {x, y0, a - x, y1 - y0}, colour);
            x = std::max(x, b);
        }
        if (x < area.x + area.w) gfx::clear(fb, {x, y0, area.x + area.w - x, y1 - y0}, colour);
    }
}

void Canvas::collect(const Element& e, const gfx::IRect& area, std::vector<Layer>& out) const {
    if (!e.active()) return;
    out.push_back({&e, area, false, e.paintBox(scale_)});
    const gfx::IRect inner = e.scrolls() ? gfx::intersect(area, e.pixelRect(scale_)) : area;
    if (inner.empty()) return;
    for (auto& c : e.children())
        collect(*c, inner, out);
    if (e.scrolls()) out.push_back({&e, inner, true, e.pixelRect(scale_)});
}

gfx::IRect Canvas::Layer::opaqueSpan(const gfx::IRect& part, float scale) const {
    // A bar hides nothing; a child cut by its container hides only what it may paint.
    if (bar || area.y > part.y || area.y + area.h < part.y + part.h) return {};
    const gfx::IRect span = gfx::intersect(e->opaqueSpan(part, scale), area);
    return span.empty() ? gfx::IRect{} : span;
}

// `box` grows into the union of it and the boxes of `boxes` it overlaps, until it overlaps none; those
// leave `boxes` (into `taken`, when given).
void Canvas::joinOverlapping(gfx::IRect& box, std::vector<gfx::IRect>& boxes,
                             std::vector<gfx::IRect>* taken) {
    for (bool more = true; more;) {
        more = false;
        for (std::size_t k = 0; k < boxes.size(); ++k)
            if (!gfx::intersect(boxes[k], box).empty()) {
                box = gfx::unite(box, boxes[k]);
                if (taken) taken->push_back(boxes[k]);
                boxes[k] = boxes.back(), boxes.pop_back();
                more = true;
                break;
            }
    }
}

void Canvas::inksOf(const Layer& l, const gfx::IRect& part, const Element* ring,
                    std::vector<gfx::IRect>& out) {
    out.clear();
    const gfx::IRect whole = l.reach(part);
    if (whole.empty()) return;
    if (l.bar || l.e == ring) return out.push_back(whole);
    if (l.inkFrom < 0) {
        // Two pixels of slack, as for the whole box; boxes that overlap are drawn as one, so that no pixel
        // is drawn twice.
        static thread_local std::vector<gfx::IRect> boxes, disjoint;
        boxes.clear(), disjoint.clear();
        l.e->inkBoxes(scale_, boxes);
        for (gfx::IRect b : boxes) {
            b = {b.x - 2, b.y - 2, b.w + 4, b.h + 4};
            joinOverlapping(b, disjoint, nullptr);
            disjoint.push_back(b);
        }
        l.inkFrom = int(inkStore_.size()), l.inkCount = int(disjoint.size());
        for (const gfx::IRect& b : disjoint)
            inkStore_.push_back(b);
    }
    for (int k = l.inkFrom; k < l.inkFrom + l.inkCount; ++k) {
        const gfx::IRect b = gfx::intersect(inkStore_[std::size_t(k)], whole);
        if (!b.empty()) out.push_back(b);
    }
}

bool Canvas::Layer::plainFill(const gfx::IRect& part, float scale, const Element* ring,
                              gfx::RGBA& fill) const {
    if (bar || e == ring) return false;
    const gfx::IRect in = gfx::intersect(area, part);
    if (in.x != part.x || in.y != part.y || in.w != part.w || in.h != part.h) return false;
    return e->plainFill(part, scale, fill);
}

void Canvas::drawLayer(gfx::Framebuffer& fb, const Layer& l, const gfx::IRect& part,
                       const Element* ring) const {
    if (!l.touches(part)) return;
    const gfx::IRect clip = gfx::intersect(l.area, part);
    if (l.bar) return drawScrollBar(fb, clip, *l.e);
    l.e->draw(fb, clip, scale_);
    if (l.e == ring) drawRing(fb, clip, *l.e);
}

// A thin bar at the right edge, as long as the share of the content in view, where the view is.
void Canvas::drawScrollBar(gfx::Framebuffer& fb, const gfx::IRect& clip, const Element& e) const {
    const float range = e.scrollRange();
    if (range <= 0) return;
    const Rect r = e.rect();
    const float w = 4 * unitsPerCss(), len = r.h * r.h / (r.h + range);
    const float y = r.y + (r.h - len) * e.scrollY() / range;
    const float s = scale_;
    gfx::fillRoundRect(fb, clip, (r.x + r.w - w) * s, y * s, w * s, len * s, w / 2 * s, {34, 28, 51, 110});
}

void Canvas::checkEditable(const char* what) const {
    if (walking_ > 0)
        throw std::logic_error(std::string(what) +
                               " while the widget tree is being walked; do it in a deferred step instead");
}

std::vector<Animator*> Canvas::animators() {
    std::vector<Animator*> out;
    walk(*root_, [&](Element& e) {
        if (auto* a = dynamic_cast<Animator*>(&e)) out.push_back(a);
        return Visit::Continue;
    });
    return out;
}

} // namespace ui
