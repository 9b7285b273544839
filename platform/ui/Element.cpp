// The base widget: placement, shown state, cloning and partial redraw.
#include "platform/ui/Element.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include "platform/base/DesignSize.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Tree.h"

namespace ui {

void Element::setActive(bool on) {
    if (active_ == on) return;
    // In a stacked or grid container the shown siblings after this one move too.
    Element* moved = parent_ && parent_->layout_ != Layout::None ? parent_ : this;
    // markDirty() does nothing for an element that is not shown, so hiding marks the area while it
    // is still drawn, and showing marks it once the flag is on.
    if (!on) moved->markDirty();
    active_ = on;
    if (on) moved->markDirty();
}

bool Element::isShown() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->active_) return false;
    return true;
}

void Element::setPlacement(const Placement& p) {
    Element* moved = parent_ && parent_->layout_ != Layout::None ? parent_ : this;
    // Bounds are read at each call: the first mark covers the place being left, the second the
    // place taken.
    moved->markDirty();
    placement_ = p;
    moved->markDirty();
}

void Element::setShift(float dx, float dy) {
    if (shift_[0] == dx && shift_[1] == dy) return;
    markDirty();
    shift_[0] = dx;
    shift_[1] = dy;
    markDirty();
}

void Element::setLayout(Layout l, float spacing, int columns) {
    markDirty(); // the children move
    layout_ = l;
    spacing_ = spacing;
    columns_ = columns < 1 ? 1 : columns;
    markDirty();
}

void Element::setScale(float sx, float sy, float sz) {
    // The height counts in a container's layout: the siblings after this one move with it.
    Element* moved = parent_ && parent_->layout_ != Layout::None ? parent_ : this;
    moved->markDirty();
    scale_[0] = sx;
    scale_[1] = sy;
    scale_[2] = sz;
    moved->markDirty();
}

void Element::setColor(const Color& c) {
    color_ = c;
    markDirty();
}
void Element::setRadius(float r) {
    radius_ = r;
    markDirty();
}
void Element::setOutline(const Color& c, float width) {
    outline_ = c;
    outlineWidth_ = width;
    markDirty();
}

namespace {
// The number of the KeepRects in force on this thread (0: none), and the last one given.
thread_local unsigned keepTag = 0, lastKeepTag = 0;
} // namespace

// While one is alive, rect() and unscrolledRect() keep their results under the current tag, so
// nothing may move meanwhile. A nested instance leaves the tag to the outermost, whose end makes
// the kept results stale at once without visiting the elements.
Element::KeepRects::KeepRects() : outermost_(keepTag == 0) {
    if (!outermost_) return;
    // Zero means no keeping, so the counter skips it when it wraps.
    if (++lastKeepTag == 0) ++lastKeepTag;
    keepTag = lastKeepTag;
}

Element::KeepRects::~KeepRects() {
    if (outermost_) keepTag = 0;
}

Rect Element::rect() const {
    if (keepTag != 0 && keptRectTag_ == keepTag) return keptRect_;
    Rect r = unscrolledRect();
    if (parent_ && parent_->scrolls_) r.y -= parent_->scrollY();
    if (keepTag != 0) keptRect_ = r, keptRectTag_ = keepTag;
    return r;
}

void Element::setScrolls(bool on) {
    scrolls_ = on;
    markDirty();
}

float Element::scrollRange() const {
    if (!scrolls_) return 0;
    const Rect box = rect();
    float bottom = box.y;
    for (const auto& c : children_)
        if (c->active_) {
            // Measured unscrolled: a child's rect() asks scrollY(), which asks this method, and
            // would never return.
            Rect r = c->unscrolledRect();
            bottom = std::max(bottom, r.y + r.h);
        }
    if (layout_ != Layout::None) bottom += spacing_;
    // With a box from 0 to 1000, a lowest child edge at 1300 and spacing 20, the range is 320;
    // content that fits gives 0.
    return std::max(0.f, bottom - (box.y + box.h));
}

float Element::scrollY() const {
    // Clamped on each read, so scroll_ may lie beyond the range, as addChild() leaves it, and
    // content that later shrinks cannot leave the view past its end.
    return scrolls_ ? std::clamp(scroll_, 0.f, scrollRange()) : 0.f;
}

bool Element::scrollBy(float dy) {
    const float before = scrollY();
    const float after = std::clamp(before + dy, 0.f, scrollRange());
    scroll_ = after;
    if (after == before) return false;
    markDirty();
    return true;
}

Rect Element::unscrolledRect() const {
    if (keepTag != 0 && keptUnscrolledTag_ == keepTag) return keptUnscrolled_;
    Rect p;
    if (!parent_) {
        p = canvas_ ? canvas_->designRect() : Rect{0, 0, base::kDesignWidth, base::kDesignHeight};
    } else {
        p = parent_->rect();
    }
    const Placement& pl = placement_;
    Rect r;
    // Each edge is a fraction of the parent's size plus an offset: in a 1080 wide parent at 0,
    // minX and maxX of 0.5 with left -100 and right 100 give 440 to 640.
    float x0 = p.x + pl.minX * p.w + pl.left;
    float x1 = p.x + pl.maxX * p.w + pl.right;
    float y0 = p.y + pl.minY * p.h + pl.top;
    float y1 = p.y + pl.maxY * p.h + pl.bottom;
    if (parent_ && parent_->layout_ != Layout::None) {
        // Placed children keep their height and follow the shown siblings before them.
        const float gap = parent_->spacing_;
        const int cols = parent_->layout_ == Layout::Grid ? parent_->columns_ : 1;
        int k = 0;
        float y = p.y + gap, rowH = 0;
        for (const auto& c : parent_->children_) {
            if (c.get() == this) break;
            if (!c->active_) continue;
            float ch = (c->placement_.bottom - c->placement_.top) * c->scale_[1];
            rowH = std::max(rowH, ch);
            // y moves on only when a row is full, by its tallest shown child, so at the break it
            // is the top of this element's own row. With 3 columns and k at 4, one row has been
            // passed and the column is 1.
            if (++k % cols == 0) {
                y += rowH + gap;
                rowH = 0;
            }
        }
        float h = (pl.bottom - pl.top) * scale_[1];
        if (cols > 1) {
            // Gaps stand at both sides and between cells: width 1080, gap 30 and 2 columns give
            // cells of 495, the second from 555 to 1050.
            float cellW = (p.w - gap * (cols + 1)) / cols;
            x0 = p.x + gap + (k % cols) * (cellW + gap);
            x1 = x0 + cellW;
        }
        y0 = y;
        y1 = y + h;
    }
    r.x = x0 + shift_[0];
    r.y = y0 + shift_[1];
    r.w = x1 - x0;
    r.h = y1 - y0;
    if (keepTag != 0) keptUnscrolled_ = r, keptUnscrolledTag_ = keepTag;
    return r;
}

void Element::addChild(const ElementPtr& child) {
    if (Canvas* c = canvas()) c->checkEditable("adding an element");
    if (child->parent_) throw std::logic_error("element '" + child->name_ + "' already has a parent");
    child->parent_ = this;
    children_.push_back(child);
    if (scrolls_) {
        scroll_ = std::numeric_limits<float>::max(); // the newest child in view
        markDirty();
    }
    if (layout_ != Layout::None) markDirty(); // siblings after it may move
    child->markDirty();
}

void Element::destroy() {
    Canvas* c = canvas();
    if (c) c->checkEditable("destroying an element");
    if (!parent_) return;
    Element* p = parent_;
    // Stacked siblings move up: repaint the whole container.
    if (p->layout_ != Layout::None)
        p->markDirty();
    else
        markDirty();
    // The parent's list may hold the last reference; without this one, erase() would free the
    // element before parent_ is cleared. The marking above has to come first, since markDirty()
    // finds the canvas through the parent chain.
    auto self = shared_from_this(); // keep alive until detached
    auto& kids = p->children_;
    kids.erase(std::remove(kids.begin(), kids.end(), self), kids.end());
    parent_ = nullptr;
}

Element* Element::find(const std::string& name) {
    Element* found = nullptr;
    walk(*this, [&](Element& e) {
        if (e.name() != name) return Visit::Continue;
        found = &e;
        return Visit::Stop;
    });
    return found;
}

ElementPtr Element::clone() const {
    // cloneSelf() is virtual, so each copy keeps its own class. Children are linked directly, not
    // through addChild(), so no walk check or repaint happens here; the copy has no parent until a
    // caller adds it.
    ElementPtr copy = cloneSelf();
    for (auto& c : children_) {
        ElementPtr cc = c->clone();
        cc->parent_ = copy.get();
        copy->children_.push_back(cc);
    }
    return copy;
}

// Used by cloneSelf() here and in derived classes: a new base field that clones should share must
// be copied here, or they keep its default. clone() makes the parent and child links.
void Element::copyBaseTo(Element& o) const {
    o.active_ = active_;
    o.raycast_ = raycast_;
    o.placement_ = placement_;
    o.layout_ = layout_;
    o.spacing_ = spacing_;
    o.columns_ = columns_;
    std::copy(std::begin(scale_), std::end(scale_), o.scale_);
    std::copy(std::begin(shift_), std::end(shift_), o.shift_);
    o.color_ = color_;
    o.outline_ = outline_;
    o.outlineWidth_ = outlineWidth_;
    o.radius_ = radius_;
    o.escape_ = escape_;
}

ElementPtr Element::cloneSelf() const {
    auto e = std::make_shared<Element>(name_);
    copyBaseTo(*e);
    return e;
}

Canvas* Element::canvas() const {
    const Element* e = this;
    while (e->parent_)
        e = e->parent_;
    return e->canvas_;
}

void Element::markDirty() {
    Canvas* c = canvas();
    if (c && isShown()) c->markDirty(drawnBounds());
}

namespace {
void unite(Rect& into, bool& any, const Rect& r) {
    // Written as negations so that a NaN size is turned away too.
    if (!(r.w > 0) || !(r.h > 0)) return; // draws nothing
    if (!any) {
        into = r;
        any = true;
        return;
    }
    float x1 = std::max(into.x + into.w, r.x + r.w), y1 = std::max(into.y + into.h, r.y + r.h);
    into.x = std::min(into.x, r.x);
    into.y = std::min(into.y, r.y);
    into.w = x1 - into.x;
    into.h = y1 - into.y;
}

// Children may reach outside their parent, so the whole shown subtree counts; a hidden child ends
// its branch.
void uniteShown(const Element& e, Rect& into, bool& any) {
    unite(into, any, e.rect());
    for (const auto& c : e.children())
        if (c->active()) uniteShown(*c, into, any);
}
} // namespace

Rect Element::drawnBounds() const {
    Rect r = rect();
    bool any = false;
    Rect all{r.x, r.y, 0, 0};
    uniteShown(*this, all, any);
    return all;
}

gfx::IRect Element::pixelRect(float s) const {
    Rect r = rect();
    // Rounded outwards so that partly covered pixels count: 10.4 to 20.2 becomes 10 to 21, a width
    // of 11.
    int x0 = int(std::floor(r.x * s)), y0 = int(std::floor(r.y * s));
    int x1 = int(std::ceil((r.x + r.w) * s)), y1 = int(std::ceil((r.y + r.h) * s));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Element::draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Rect r = rect();
    if (color_.a > 0)
        gfx::fillRoundRect(fb, clip, r.x * s, r.y * s, r.w * s, r.h * s, radius_ * s, gfx::toBytes(color_));
    drawOutline(fb, clip, s);
}

gfx::IRect Element::paintBox(float s) const {
    // Only a fill or an outline: a mere container (a sliding panel's frame) paints nothing.
    return paintsShape() ? pixelRect(s) : gfx::IRect{};
}

void Element::inkBoxes(float s, std::vector<gfx::IRect>& out) const {
    const gfx::IRect box = paintBox(s);
    if (!box.empty()) out.push_back(box);
}

gfx::IRect Element::opaqueSpan(const gfx::IRect& band, float s) const {
    return fillSpan(color_, band, s);
}

bool Element::plainFill(const gfx::IRect& part, float s, gfx::RGBA& fill) const {
    return plainFillOf(typeid(Element), color_, part, s, fill);
}

bool Element::plainFillOf(const std::type_info& type, const Color& fill, const gfx::IRect& part, float s,
                          gfx::RGBA& out) const {
    // The exact type is required because a subclass may draw more than this fill; it opts in by
    // passing its own typeid, as Button does. An outline would add a second colour.
    if (typeid(*this) != type || part.empty() || (outline_.a > 0 && outlineWidth_ > 0)) return false;
    out = gfx::toBytes(fill);
    if (!(fill.a > 0)) out.a = 0; // draw() leaves such a fill out
    // An invisible fill changes no pixel, so it is plain even where the shape does not cover the
    // part.
    if (out.a == 0) return true;
    const gfx::IRect span = coverSpan(part, s);
    return span.x == part.x && span.y == part.y && span.w == part.w && span.h == part.h;
}

gfx::IRect Element::fillSpan(const Color& fill, const gfx::IRect& band, float s) const {
    if (band.empty() || gfx::toBytes(fill).a != 255) return {};
    return coverSpan(band, s);
}

namespace {
// The radius of a rounded rectangle as the shape is drawn: a radius under half a pixel is square, and
// never more than half a side.
float drawnRadius(float radius, float w, float h) {
    const float rad = std::clamp(radius, 0.f, std::min(w, h) * 0.5f);
    return rad < 0.5f ? 0 : rad;
}
} // namespace

void Element::coverRows(float s, std::vector<int>& rows) const {
    if (!paintsShape()) return;
    const Rect r = rect();
    const float y0 = r.y * s, y1 = (r.y + r.h) * s;
    // The limits keep the int conversions below in range.
    if (!(y1 > y0) || !std::isfinite(y0 + y1) || std::abs(y0) > 1e8f || std::abs(y1) > 1e8f) return;
    const float rad = drawnRadius(radius_ * s, r.w * s, y1 - y0);
    // For edges 10.5 and 110.2 with radius 20 these are rows 11, 110, 31 and 90: where whole rows
    // start and end, then where the top corners end and the bottom ones begin.
    for (float row : {std::ceil(y0), std::floor(y1), std::ceil(y0 + rad), std::floor(y1 - rad)})
        rows.push_back(int(row));
}

gfx::IRect Element::coverSpan(const gfx::IRect& band, float s) const {
    if (band.empty()) return {};
    const Rect r = rect();
    const float x0 = r.x * s, y0 = r.y * s, x1 = (r.x + r.w) * s, y1 = (r.y + r.h) * s;
    if (!(x1 > x0) || !(y1 > y0) || !std::isfinite(x0 + y0 + x1 + y1)) return {};
    const float rad = drawnRadius(radius_ * s, x1 - x0, y1 - y0);
    // Whole pixels inside the straight edges have coverage 1; corners are left out: the rectangle
    // minus its corner squares is two rectangles, one tall, one wide.
    gfx::IRect best{};
    auto part = [&](float ax0, float ay0, float ax1, float ay1) {
        // The span must hold for every row of the band, so a band reaching past this rectangle's
        // whole rows gets nothing from it.
        if (float(band.y) < std::ceil(ay0) || float(band.y + band.h) > std::floor(ay1)) return;
        const float c0 = std::max(std::ceil(ax0), float(band.x));
        const float c1 = std::min(std::floor(ax1), float(band.x + band.w));
        if (c1 > c0 && int(c1 - c0) > best.w) best = {int(c0), band.y, int(c1 - c0), band.h};
    };
    // For a 100 by 60 shape at 0 with radius 10, a band over rows 0 to 5 fits only the tall
    // rectangle and gets 80 pixels; one over rows 20 to 30 fits both, and the wide one gives 100.
    part(x0 + rad, y0, x1 - rad, y1);
    part(x0, y0 + rad, x1, y1 - rad);
    return best;
}

void Element::drawOutline(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Rect r = rect();
    if (outline_.a > 0 && outlineWidth_ > 0)
        gfx::strokeRoundRect(fb, clip, r.x * s, r.y * s, r.w * s, r.h * s, radius_ * s, outlineWidth_ * s,
                             gfx::toBytes(outline_));
}

} // namespace ui
