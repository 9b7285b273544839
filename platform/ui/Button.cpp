// A button's taps and its copy.
#include "platform/ui/Button.h"

namespace ui {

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

} // namespace ui
