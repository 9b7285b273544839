// The roster row of the title screen: the name label and its delete button.
#pragma once
#include "platform/ui/Widgets.h"

class playerpanel : public ui::Element {
  public:
    using ui::Element::Element;
    ui::Handle<ui::Label> player_name;
    ui::Handle<ui::Button> delete_button;

  protected:
    ui::ElementPtr cloneSelf() const override;
};
