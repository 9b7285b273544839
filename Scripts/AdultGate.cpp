// The adult pack's question: confirmed once per device, kept in the save file from then on.
#include "Scripts/AdultGate.h"

#include "Scripts/GameSettings.h"
#include "Scripts/MenuSelector.h"

void AdultGate::Start() {
    adultConfirmed = GameSettings::Load().adultConfirmed;
}

bool AdultGate::MayTick() {
    if (adultConfirmed) return true;
    if (auto p = adultPanel.lock()) p->setActive(true);
    return false;
}

void AdultGate::ConfirmAdult() {
    if (auto p = adultPanel.lock()) p->setActive(false);
    if (!adultConfirmed) {
        adultConfirmed = true;
        GameSettings settings;
        settings.adultConfirmed = true;
        settings.SaveAdultConfirmed();
    }
    if (auto menu = MenuSelector.lock()) menu->NoLimitSelected();
}

void AdultGate::CancelAdult() {
    if (auto p = adultPanel.lock()) p->setActive(false);
}
