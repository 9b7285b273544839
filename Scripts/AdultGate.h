// Asks, the first time « No Limit » is ticked on this device, that the group confirms it is adult.
#pragma once
#include <memory>

#include "platform/engine/Engine.h"

class MenuSelector;

class AdultGate : public eng::Behaviour {
  public:
    bool adultConfirmed = false;
    ui::Handle<ui::Element> adultPanel;
    std::weak_ptr<::MenuSelector> MenuSelector;

    void Start() override;
    // True when « No Limit » may be ticked now; otherwise the question is shown and false returned.
    bool MayTick();
    void ConfirmAdult();
    void CancelAdult();
};
