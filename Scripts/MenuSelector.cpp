// Toggling packs, restoring the stored selection, and leading to the play screen.
#include "Scripts/MenuSelector.h"

#include <algorithm>

#include "Scripts/AdultGate.h"
#include "Scripts/PackNames.h"
#include "platform/services/Services.h"
#include "save/GameSave.h"

eng::Instance<MenuSelector> MenuSelector::Instance;

namespace {
using Packs = std::vector<std::shared_ptr<ModeData>>;

// A stored list checked against the packs this screen offers: the known packs stay in their stored
// order with their stored state, each on its own tile and tick; null items, unknown names and repeats
// go; packs missing from it come back as authored at the end. Says what it mended ("" when nothing).
std::string mend(Packs& stored, const Packs& authored) {
    std::vector<std::string> notes;
    Packs mended;
    int nulls = 0;
    std::vector<const ModeData*> seen;
    for (auto& mode : stored) {
        if (!mode) {
            ++nulls;
            continue;
        }
        const ModeData* own = nullptr;
        for (auto& a : authored)
            if (a && a->name == mode->name) own = a.get();
        if (!own) {
            notes.push_back("unknown pack \"" + mode->name + "\" dropped");
            continue;
        }
        if (std::find(seen.begin(), seen.end(), own) != seen.end()) {
            notes.push_back("repeated \"" + mode->name + "\" dropped");
            continue;
        }
        seen.push_back(own);
        if (mode->image.lock() != own->image.lock()) {
            mode->image = own->image;
            notes.push_back("tile of \"" + mode->name + "\" restored");
        }
        if (mode->selected_icon.lock() != own->selected_icon.lock()) {
            mode->selected_icon = own->selected_icon;
            notes.push_back("tick of \"" + mode->name + "\" restored");
        }
        mended.push_back(mode);
    }
    if (nulls)
        notes.insert(notes.begin(),
                     std::to_string(nulls) + (nulls == 1 ? " null item" : " null items") + " dropped");
    for (auto& a : authored)
        if (a && std::find(seen.begin(), seen.end(), a.get()) == seen.end()) {
            mended.push_back(a);
            notes.push_back("missing \"" + a->name + "\" added");
        }
    stored = std::move(mended);
    std::string said;
    for (auto& n : notes)
        said += (said.empty() ? "" : ", ") + n;
    return said;
}
} // namespace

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
        auto loaded = save::loadModeList(key, references.get());
        if (loaded.ok()) {
            // Only what the game can play is taken; the next save writes the mended list.
            std::string mended = mend(loaded.value(), ModeList);
            ModeList = std::move(loaded.value());
            svc::log("ModeList loaded");
            if (!mended.empty()) svc::log("ModeList mended: " + mended);
        } else {
            svc::log(std::string("ModeList not loaded (") + store::codeName(loaded.error().code) +
                     "): " + loaded.error().message);
        }
    }
    RefreshPackTiles();
}

void MenuSelector::SaveMode() {
    // A failed save has logged its line; the game goes on with the list in memory.
    (void)save::saveModeList(std::string(save::kModeListKey), ModeList, references.get());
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
