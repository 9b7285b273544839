// Widget tree behaviour: placement, shown state, cloning, hit testing and partial redraw.
#include "platform/ui/Element.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ui {
namespace {
Color mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
gfx::RGBA bytes(const Color& c) {
    return gfx::toBytes(c);
}
} // namespace

// ---- Element ----

void Element::setActive(bool on) {
    if (active_ == on) return;
    if (!on) markDirty();
    active_ = on;
    if (on) markDirty();
}

bool Element::isShown() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->active_) return false;
    return true;
}

void Element::setPlacement(const Placement& p) {
    markDirty();
    placement_ = p;
    markDirty();
}

void Element::setShift(float dx, float dy) {
    if (shift_[0] == dx && shift_[1] == dy) return;
    markDirty();
    shift_[0] = dx;
    shift_[1] = dy;
    markDirty();
}

void Element::setLayout(Layout l, float spacing, int columns) {
    layout_ = l;
    spacing_ = spacing;
    columns_ = columns < 1 ? 1 : columns;
    markDirty();
}

void Element::setScale(float sx, float sy, float sz) {
    scale_[0] = sx;
    scale_[1] = sy;
    scale_[2] = sz;
    markDirty();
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

Rect Element::rect() const {
    Rect p;
    if (!parent_) {
        p = canvas_ ? canvas_->designRect() : Rect{0, 0, 1080, 2400};
    } else {
        p = parent_->rect();
    }
    const Placement& pl = placement_;
    Rect r;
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
            if (++k % cols == 0) {
                y += rowH + gap;
                rowH = 0;
            }
        }
        float h = (pl.bottom - pl.top) * scale_[1];
        if (cols > 1) {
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
    return r;
}

void Element::addChild(const ElementPtr& child) {
    if (Canvas* c = canvas()) c->checkEditable("adding an element");
    if (child->parent_) throw std::logic_error("element '" + child->name_ + "' already has a parent");
    child->parent_ = this;
    children_.push_back(child);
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
    auto self = shared_from_this(); // keep alive until detached
    auto& kids = p->children_;
    kids.erase(std::remove(kids.begin(), kids.end(), self), kids.end());
    parent_ = nullptr;
}

Element* Element::find(const std::string& name) {
    if (name_ == name) return this;
    for (auto& c : children_)
        if (Element* e = c->find(name)) return e;
    return nullptr;
}

ElementPtr Element::clone() const {
    ElementPtr copy = cloneSelf();
    for (auto& c : children_) {
        ElementPtr cc = c->clone();
        cc->parent_ = copy.get();
        copy->children_.push_back(cc);
    }
    return copy;
}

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
    if (c && isShown()) c->markDirty(rect());
}

gfx::IRect Element::pixelRect(float s) const {
    Rect r = rect();
    int x0 = int(std::floor(r.x * s)), y0 = int(std::floor(r.y * s));
    int x1 = int(std::ceil((r.x + r.w) * s)), y1 = int(std::ceil((r.y + r.h) * s));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Element::draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Rect r = rect();
    if (color_.a > 0)
        gfx::fillRoundRect(fb, clip, r.x * s, r.y * s, r.w * s, r.h * s, radius_ * s, bytes(color_));
    drawOutline(fb, clip, s);
}

void Element::drawOutline(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Rect r = rect();
    if (outline_.a > 0 && outlineWidth_ > 0)
        gfx::strokeRoundRect(fb, clip, r.x * s, r.y * s, r.w * s, r.h * s, radius_ * s, outlineWidth_ * s,
                             bytes(outline_));
}

// ---- Image ----

void Image::setIcon(gfx::Icon icon, const Color& iconColor, float inset) {
    hasIcon_ = true;
    icon_ = icon;
    iconColor_ = iconColor;
    iconInset_ = inset;
    markDirty();
}

void Image::setTint(const Color& c) {
    tint_ = c;
    markDirty();
}

void Image::draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Rect r = rect();
    Color fill = mul(color(), tint_);
    if (fill.a > 0)
        gfx::fillRoundRect(fb, clip, r.x * s, r.y * s, r.w * s, r.h * s, radius() * s, bytes(fill));
    drawOutline(fb, clip, s);
    if (hasIcon_) {
        float in = std::min(r.w, r.h) * iconInset_;
        gfx::drawIcon(fb, clip, (r.x + in) * s, (r.y + in) * s, (r.w - 2 * in) * s, (r.h - 2 * in) * s, icon_,
                      bytes(mul(iconColor_, tint_)));
    }
}

void Image::copyImageTo(Image& o) const {
    copyBaseTo(o);
    o.hasIcon_ = hasIcon_;
    o.icon_ = icon_;
    o.iconColor_ = iconColor_;
    o.iconInset_ = iconInset_;
    o.tint_ = tint_;
}

ElementPtr Image::cloneSelf() const {
    auto e = std::make_shared<Image>(name());
    copyImageTo(*e);
    return e;
}

// ---- Label ----

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    markDirty();
}

void Label::setLook(const TextLook& look) {
    look_ = look;
    markDirty();
}

static gfx::TextStyle styleOf(const TextLook& l, float s) {
    gfx::TextStyle st;
    st.size = l.size * s;
    st.minSize = l.minSize * s;
    st.color = gfx::toBytes(l.color);
    st.halign = l.halign;
    st.valign = l.valign;
    st.wrap = l.wrap;
    return st;
}

gfx::TextFit Label::fit() const {
    Rect r = rect();
    Canvas* c = canvas();
    float s = c ? c->scale() : 1.f;
    float p = look_.padding;
    return gfx::measureText(text_, (r.w - 2 * p) * s, (r.h - 2 * p) * s, styleOf(look_, s));
}

void Label::draw(gfx::Framebuffer& fb, const gfx::IRect& clip, float s) const {
    Element::draw(fb, clip, s);
    if (text_.empty()) return;
    Rect r = rect();
    float p = look_.padding;
    gfx::IRect box = gfx::intersect(clip, pixelRect(s));
    gfx::drawText(fb, box, (r.x + p) * s, (r.y + p) * s, (r.w - 2 * p) * s, (r.h - 2 * p) * s, text_,
                  styleOf(look_, s));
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

ElementPtr RichLabel::cloneSelf() const {
    auto e = std::make_shared<RichLabel>(name());
    copyLabelTo(*e);
    return e;
}

// ---- Button ----

void Button::click() const {
    if (!interactable_) return;
    // Handlers may destroy this button (a row's delete button does): run copies.
    auto authored = authored_;
    auto runtime = runtime_;
    for (auto& h : authored)
        h();
    for (auto& h : runtime)
        h();
}

ElementPtr Button::cloneSelf() const {
    auto e = std::make_shared<Button>(name());
    copyImageTo(*e);
    e->authored_ = authored_;
    e->interactable_ = interactable_;
    e->operation_ = operation_;
    return e;
}

// ---- TextField ----

void TextField::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    markDirty();
}

namespace {
// Decodes one UTF-8 sequence; returns its length, or 0 when the bytes are not valid UTF-8.
size_t decode(std::string_view s, size_t i, char32_t& cp) {
    unsigned char c = s[i];
    size_t n;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char cc = s[i + k];
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool droppedFromNames(char32_t cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true; // control characters
    if (cp >= 0x202A && cp <= 0x202E) return true;            // bidi embeddings and overrides
    if (cp >= 0x2066 && cp <= 0x2069) return true;            // bidi isolates
    return false;
}
} // namespace

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t len = decode(s, i, cp);
        i += len ? len : 1;
        ++n;
    }
    return n;
}

std::string utf8Sanitize(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t len = decode(s, i, cp);
        if (len) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

void TextField::insert(std::string_view in) {
    std::string t = text_;
    size_t count = utf8Length(t);
    for (size_t i = 0; i < in.size();) {
        char32_t cp;
        size_t len = decode(in, i, cp);
        if (!len) { // invalid bytes never reach a name
            ++i;
            continue;
        }
        if (!droppedFromNames(cp)) {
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
    setFocused(false);
    if (!was) return;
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
        l.color.a *= 0.45f;
    }
    if (focused_) shown += "|";
    gfx::drawText(fb, box, (r.x + p) * s, (r.y + p) * s, (r.w - 2 * p) * s, (r.h - 2 * p) * s, shown,
                  styleOf(l, s));
}

ElementPtr TextField::cloneSelf() const {
    auto e = std::make_shared<TextField>(name());
    copyImageTo(*e);
    e->text_ = text_;
    e->placeholder_ = placeholder_;
    e->look_ = look_;
    e->limit_ = limit_;
    return e;
}

// ---- Animator ----

bool Animator::getBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

void Animator::setBool(const std::string& name, bool value) {
    params_[name] = value;
}

void Animator::setSlide(float dx, float dy, float seconds) {
    dx_ = dx;
    dy_ = dy;
    seconds_ = seconds;
    apply();
}

bool Animator::settled() const {
    return t_ == (getBool("on") ? 1.f : 0.f);
}

void Animator::tick(float dt) {
    float target = getBool("on") ? 1.f : 0.f;
    if (t_ == target) return;
    float step = seconds_ > 0 ? dt / seconds_ : 1.f;
    t_ = target > t_ ? std::min(target, t_ + step) : std::max(target, t_ - step);
    apply();
}

void Animator::apply() {
    float e = 1 - (1 - t_) * (1 - t_); // ease out
    setShift((1 - e) * dx_, (1 - e) * dy_);
    setActive(t_ > 0);
}

ElementPtr Animator::cloneSelf() const {
    auto e = std::make_shared<Animator>(name());
    copyBaseTo(*e);
    e->params_ = params_;
    e->dx_ = dx_;
    e->dy_ = dy_;
    e->seconds_ = seconds_;
    e->t_ = t_;
    return e;
}

// ---- Canvas ----

Canvas::Canvas() : root_(std::make_shared<Element>("root")) {
    root_->canvas_ = this;
    root_->setPlacement(Placement::fill());
}

Canvas::~Canvas() {
    root_->canvas_ = nullptr;
}

void Canvas::setPixelSize(int w, int h) {
    pw_ = std::max(1, w);
    ph_ = std::max(1, h);
    scale_ = pw_ / 1080.f;
    dw_ = 1080;
    dh_ = ph_ / scale_;
    if (dh_ < 1600) { // a landscape window: keep a usable height, widen instead
        scale_ = ph_ / 1600.f;
        dh_ = 1600;
        dw_ = pw_ / scale_;
    }
    markAllDirty();
}

namespace {
Element* hitIn(Element& e, float x, float y) {
    if (!e.active()) return nullptr;
    auto& kids = e.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Element* h = hitIn(**it, x, y)) return h;
    if (e.raycastTarget() && e.rect().contains(x, y)) return &e;
    return nullptr;
}

void drawIn(const Element& e, gfx::Framebuffer& fb, const gfx::IRect& clip, float s) {
    if (!e.active()) return;
    e.draw(fb, clip, s);
    for (auto& c : e.children())
        drawIn(*c, fb, clip, s);
}

void collectAnimators(Element& e, std::vector<Animator*>& out) {
    if (auto* a = dynamic_cast<Animator*>(&e)) out.push_back(a);
    for (auto& c : e.children())
        collectAnimators(*c, out);
}
} // namespace

Element* Canvas::hit(float x, float y) {
    WalkGuard g(*this);
    return hitIn(*root_, x, y);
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

gfx::IRect Canvas::draw(gfx::Framebuffer& fb) {
    if (fb.width != pw_ || fb.height != ph_) {
        fb.resize(pw_, ph_);
        markAllDirty();
    }
    gfx::IRect clip = gfx::intersect(dirtyPx_, fb.bounds());
    dirtyPx_ = {};
    if (clip.empty()) return {};
    WalkGuard g(*this);
    gfx::clear(fb, clip, background);
    drawIn(*root_, fb, clip, scale_);
    return clip;
}

void Canvas::checkEditable(const char* what) const {
    if (walking_ > 0)
        throw std::logic_error(std::string(what) +
                               " while the widget tree is being walked; do it in a deferred step instead");
}

std::vector<Animator*> Canvas::animators() {
    std::vector<Animator*> out;
    collectAnimators(*root_, out);
    return out;
}

} // namespace ui
