// Drives an element in and out with boolean parameters ("on": slides in when true).
#pragma once
#include <map>
#include <string>

#include "platform/ui/Element.h"

namespace ui {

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

} // namespace ui
