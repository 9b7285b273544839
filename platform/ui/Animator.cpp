// The sliding panel's clock: eased in and out by its "on" parameter.
#include "platform/ui/Animator.h"

#include <algorithm>

namespace ui {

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
    // Exact float comparison works because tick() clamps t_ to the target itself instead of
    // stopping near it.
    return t_ == (getBool("on") ? 1.f : 0.f);
}

void Animator::tick(float dt) {
    float target = getBool("on") ? 1.f : 0.f;
    if (t_ == target) return;
    // With zero or negative seconds the whole slide is done in one tick.
    float step = seconds_ > 0 ? dt / seconds_ : 1.f;
    t_ = target > t_ ? std::min(target, t_ + step) : std::max(target, t_ - step);
    apply();
}

void Animator::apply() {
    // At t_ 0.5, e is 0.75, so a quarter of the offset remains: 300 of the default 1200. The panel
    // stays active until t_ is back at 0.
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

} // namespace ui
