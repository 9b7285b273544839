// A button: taps call its handlers in order.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/Image.h"

namespace ui {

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
    // A button draws as an image.
    bool plainFill(const gfx::IRect& part, float scale, gfx::RGBA& fill) const override {
        return imageFill(typeid(Button), part, scale, fill);
    }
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

} // namespace ui
