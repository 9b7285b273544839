// Toggling packs, restoring the stored selection, and leading to the play screen.
#include "Scripts/MenuSelector.h"

#include <algorithm>

#include "Scripts/AdultGate.h"
#include "Scripts/CustomCategories.h"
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
            // A list from before « Mes catégories » existed, or never used it: nothing to say.
            if (a->name != packs::Custom) notes.push_back("missing \"" + a->name + "\" added");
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
    CustomList = LoadCustomList(&customUsed);
    RefreshPackTiles();
    LoadMode();
    // A pack with nothing to draw cannot stay ticked, whatever the stored list says.
    if (CustomList.empty())
        for (auto& mode : ModeList)
            if (mode && mode->name == packs::Custom && mode->selected) {
                mode->selected = false;
                RefreshPackTiles();
            }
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
    if (auto count = customCount.lock())
        count->setText(CustomList.empty() ? "Vide : touche le crayon" : custom::countText(CustomList.size()));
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
    // Until « Mes catégories » is used the stored list is the one of the three built-in packs, as before.
    auto stored = ModeList;
    if (!customUsed) std::erase_if(stored, [](const auto& m) { return m && m->name == packs::Custom; });
    // A failed save has logged its line; the game goes on with the list in memory.
    (void)save::saveModeList(std::string(save::kModeListKey), stored, references.get());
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

// ---- « Mes catégories » ----

std::vector<std::string> MenuSelector::LoadCustomList(bool* found) {
    if (found) *found = false;
    const std::string key(save::kCustomListKey);
    auto has = save::hasKeyChecked(key);
    if (!has.ok() || !has.value()) return {};
    auto loaded = save::loadTextList(key);
    if (!loaded.ok()) {
        svc::log(std::string("CustomList not loaded (") + store::codeName(loaded.error().code) +
                 "): " + loaded.error().message);
        return {};
    }
    if (found) *found = true;
    // What a file holds is cleaned and checked as if it were typed.
    std::vector<std::string> list;
    custom::merge(list, loaded.value());
    return list;
}

void MenuSelector::SaveCustom() {
    customUsed = true;
    (void)save::saveTextList(std::string(save::kCustomListKey), CustomList);
}

void MenuSelector::CustomSelected() {
    // An empty pack has nothing to draw: it cannot be ticked (its tile says how to fill it).
    bool ticking = false;
    for (auto& mode : ModeList)
        if (mode->name == packs::Custom) ticking = !mode->selected;
    if (ticking && CustomList.empty()) {
        EditCustom();
        return;
    }
    Toggle(packs::Custom);
}

void MenuSelector::EditCustom() {
    if (auto p = customPanel.lock()) p->setActive(true);
    if (auto r = customRefusal.lock()) r->setText("");
    customFirst = 0;
    RefreshCustom();
}

void MenuSelector::CloseCustom() {
    if (auto p = customPanel.lock()) p->setActive(false);
    RefreshPackTiles();
}

void MenuSelector::SubmitCustom() {
    if (!svc::input().returnHeld) return;
    const size_t before = CustomList.size();
    AddCustom();
    // Ready for the next entry (on a phone the keyboard stays up), while there is room.
    if (CustomList.size() > before && CustomList.size() < custom::kMaxEntries)
        if (auto input = customInput.lock()) eng::Engine::current().focusField(input);
}

void MenuSelector::AddCustom() {
    auto input = customInput.lock();
    if (!input) return;
    const std::string entry = custom::clean(input->text());
    if (entry.empty()) return;
    const std::string why = custom::refusal(CustomList, entry);
    if (auto r = customRefusal.lock()) r->setText(why);
    if (!why.empty()) return;
    CustomList.push_back(entry);
    SaveCustom();
    input->setText("");
    // The page that shows the new entry.
    customFirst = int(CustomList.size() - 1) / customRows * customRows;
    RefreshCustom();
}

void MenuSelector::DeleteCustom(ui::Element* row) {
    auto container = customEntries.lock();
    if (!container || !row || row->parent() != container.get()) return;
    auto& rows = container->children();
    size_t at = 0;
    while (at < rows.size() && rows[at].get() != row)
        ++at;
    const size_t index = size_t(customFirst) + at;
    if (index >= CustomList.size()) return;
    svc::log("catégorie " + CustomList[index] + " supprimée");
    CustomList.erase(CustomList.begin() + long(index));
    SaveCustom();
    // An emptied pack is no longer ticked: it has nothing left to draw.
    if (CustomList.empty())
        for (auto& mode : ModeList)
            if (mode->name == packs::Custom) mode->selected = false;
    if (customFirst >= int(CustomList.size()) && customFirst > 0) customFirst -= customRows;
    RefreshCustom();
    RefreshPackTiles();
}

void MenuSelector::SetCustomRows(int rows) {
    rows = std::max(1, rows);
    customFirst = customFirst / rows * rows;
    customRows = rows;
    RefreshCustom();
}

void MenuSelector::CustomPreviousPage() {
    if (customFirst == 0) return;
    customFirst = std::max(0, customFirst - customRows);
    RefreshCustom();
}

void MenuSelector::CustomNextPage() {
    if (customFirst + customRows >= int(CustomList.size())) return;
    customFirst += customRows;
    RefreshCustom();
}

void MenuSelector::RefreshCustom() {
    auto container = customEntries.lock();
    auto tmpl = customRow.lock();
    if (!container || !tmpl) return;
    // Rows are rebuilt after the frame's walk: a tap on a row's own delete button starts this.
    std::weak_ptr<MenuSelector> self = std::static_pointer_cast<MenuSelector>(shared_from_this());
    eng::Engine::current().deferToEndOfFrame([self] {
        auto me = self.lock();
        if (!me || me->destroyed()) return;
        auto container = me->customEntries.lock();
        auto tmpl = me->customRow.lock();
        if (!container || !tmpl) return;
        while (!container->children().empty())
            container->children().back()->destroy();
        const int n = int(me->CustomList.size());
        for (int i = me->customFirst; i < n && i < me->customFirst + me->customRows; ++i) {
            auto row = tmpl->clone();
            row->setActive(true);
            if (auto text = row->findAs<ui::Label>("custom_text")) text->setText(me->CustomList[size_t(i)]);
            if (auto del = row->findAs<ui::Button>("DeleteCustom"))
                del->addListener(me, &MenuSelector::DeleteCustom, row.get());
            container->addChild(row);
        }
        if (auto page = me->customPage.lock()) {
            const int pages = std::max(1, (n + me->customRows - 1) / me->customRows);
            page->setText(std::to_string(me->customFirst / me->customRows + 1) + " / " +
                          std::to_string(pages));
        }
    });
}

void MenuSelector::ShareCustom() {
    if (CustomList.empty()) {
        if (auto r = customRefusal.lock()) r->setText("Ajoute d'abord une catégorie à partager.");
        return;
    }
    const std::string link = custom::linkFor(gameUrl, CustomList);
    if (link.size() > custom::kMaxLinkBytes) {
        if (auto r = customRefusal.lock())
            r->setText("Liste trop longue pour un lien : retire quelques catégories.");
        return;
    }
    svc::ShareRequest request;
    request.subject = "Brindel";
    request.text = link;
    (void)svc::share(request);
}
