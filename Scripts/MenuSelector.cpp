// Toggling packs, restoring the stored selection, and leading to the play screen.
#include "Scripts/MenuSelector.h"

#include "Scripts/AdultGate.h"
#include "Scripts/PackNames.h"
#include "platform/services/Services.h"
#include "save/GameSave.h"

eng::Instance<MenuSelector> MenuSelector::Instance;

void MenuSelector::Awake() {
    Instance.claim(std::static_pointer_cast<MenuSelector>(shared_from_this()));
}

void MenuSelector::Start() {
    RefreshPackTiles();
    LoadMode();
}

void MenuSelector::Toggle(const char* pack) {
    for (auto& mode : ModeList)
        if (mode->name == pack) mode->selected = !mode->selected;
    RefreshPackTiles();
}

void MenuSelector::ToutDouxSelected() {
    Toggle(packs::ToutDoux);
}
void MenuSelector::CultureSelected() {
    Toggle(packs::CultureG);
}
void MenuSelector::NoLimitSelected() {
    bool ticking = false;
    for (auto& mode : ModeList)
        if (mode->name == packs::NoLimit) ticking = !mode->selected;
    if (auto gate = adultGate.lock(); ticking && gate && !gate->MayTick()) return;
    Toggle(packs::NoLimit);
}

void MenuSelector::RefreshPackTiles() {
    for (auto& mode : ModeList) {
        if (auto tile = std::dynamic_pointer_cast<ui::Image>(mode->image.lock())) tile->setTint(ui::kWhite);
        if (auto tick = mode->selected_icon.lock()) tick->setActive(mode->selected);
    }
}

void MenuSelector::LoadMode() {
    const std::string key(save::kModeListKey);
    auto has = save::hasKeyChecked(key);
    if (!has.ok()) {
        // An unreadable save keeps the authored packs; the next save sets the file aside.
        svc::log(std::string("ModeList not loaded (") + store::codeName(has.error().code) +
                 "): " + has.error().message);
    } else if (has.value()) {
        auto loaded = save::loadModeList(key);
        if (loaded.ok()) {
            ModeList = std::move(loaded.value());
            svc::log("ModeList loaded");
        } else {
            svc::log(std::string("ModeList not loaded (") + store::codeName(loaded.error().code) +
                     "): " + loaded.error().message);
        }
    }
    RefreshPackTiles();
}

void MenuSelector::SaveMode() {
    // A failed save has logged its line; the game goes on with the list in memory.
    (void)save::saveModeList(std::string(save::kModeListKey), ModeList);
}

void MenuSelector::GoToPlay() {
    oneselected = false;
    for (auto& mode : ModeList)
        if (mode->selected) {
            oneselected = true;
            SaveMode();
            eng::Engine::current().loadScreen("Play");
            break;
        }
    if (!oneselected)
        if (auto t = titletext.lock()) t->setText("Selectionnez au moins un pack pour cette partie :");
}

void MenuSelector::GoToTitle() {
    eng::Engine::current().loadScreen("Title");
}
