// The rich text label of the play screen; styling comes from its look, never from the text.
#pragma once
#include "platform/ui/Label.h"

namespace ui {

class RichLabel : public Label {
  public:
    using Label::Label;
    const char* kind() const override { return "richlabel"; }

  protected:
    ElementPtr cloneSelf() const override;
    bool drawsAsLabel() const override { return typeid(*this) == typeid(RichLabel); }
};

} // namespace ui
