// Pool of the selected packs in pack-list order; draws with replacement, or, with fresh categories
// on, from what this device has not shown yet.
#include "Scripts/PhraseManager.h"

#include <map>

#include "Scripts/GameSettings.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/PackNames.h"
#include "Scripts/PhraseMaker.h"
#include "Scripts/TurnManager.h"
#include "platform/services/Services.h"

void PhraseManager::Start() {
    CreateModeList();
}

void PhraseManager::CreateModeList() {
    noRepeat = GameSettings::Load().noRepeat;
    if (noRepeat) history.Load();
    auto tm = TurnManager.lock();
    if (tm && tm->resuming()) {
        if (RestorePool(*tm->resuming())) {
            tm->ResumeKeptGame();
            return;
        }
        // The title screen checked the prompts: this only happens if the catalogue changed under it.
        svc::log("Partie reprise impossible : une catégorie n'existe plus, nouvelle partie");
        ModeList.clear();
    }
    if (MenuSelector::Instance && PhraseMaker::Instance) {
        bool custom = false;
        for (auto& mode : MenuSelector::Instance->ModeList) {
            if (!mode->selected) continue;
            custom = custom || mode->name == packs::Custom;
            for (auto& entry : PhraseMaker::Instance->PhraseList)
                if (entry->category == mode->name) ModeList.push_back(entry);
        }
        // The group's own entries come after every built-in pack's, in the order they were added.
        if (custom)
            ModeList.insert(ModeList.end(), PhraseMaker::Instance->CustomList.begin(),
                            PhraseMaker::Instance->CustomList.end());
    }
    if (tm) tm->Newturn();
}

void PhraseManager::GeneratePhrases() {
    // The screens never start a game without a pack; an empty pool shows no prompt.
    if (ModeList.empty()) {
        if (auto t = text1.lock()) t->setText("");
        return;
    }
    int index = noRepeat ? history.Draw(ModeList) : svc::randomRange(0, int(ModeList.size()));
    int roll = svc::randomRange(1, 101);
    int count = roll <= 65 ? 3 : 4;
    const std::string& phrase = ModeList[index]->phrase;
    svc::log(phrase);
    if (noRepeat) history.Shown(phrase);
    auto tm = TurnManager.lock();
    std::string verb = tm && tm->currentlyInCoop ? "Citez " : "Cite ";
    if (auto t = text1.lock()) t->setText(verb + std::to_string(count) + " " + phrase);
}

// ---- the pool of a kept game ----

namespace {
using Entries = std::vector<std::shared_ptr<PhraseData>>;

// Each pack's entries in catalogue order.
std::map<std::string, Entries> byPack(const Entries& catalogue) {
    std::map<std::string, Entries> packs;
    for (auto& e : catalogue)
        packs[e->category].push_back(e);
    return packs;
}

std::string digestOf(const Entries& entries) {
    std::vector<std::string> phrases;
    for (auto& e : entries)
        phrases.push_back(e->phrase);
    return KeptGame::Digest(phrases);
}

// The catalogue followed by the group's own entries: every record a pool may hold.
Entries everyEntry(const PhraseMaker& maker) {
    Entries all = maker.PhraseList;
    all.insert(all.end(), maker.CustomList.begin(), maker.CustomList.end());
    return all;
}
} // namespace

void PhraseManager::KeepPool(KeptGame& game) const {
    if (keptFor_ != ModeList || keptRuns_.empty()) {
        KeptGame fresh;
        KeepPoolAfresh(fresh);
        keptRuns_ = std::move(fresh.pool);
        keptContents_ = std::move(fresh.contents);
        keptFor_ = ModeList;
    }
    game.pool = keptRuns_;
    game.contents = keptContents_;
}

void PhraseManager::KeepPoolAfresh(KeptGame& game) const {
    if (!PhraseMaker::Instance) return;
    auto packs = byPack(everyEntry(*PhraseMaker::Instance));
    // Where each record stands in its pack.
    std::map<const PhraseData*, int32_t> place;
    for (auto& [name, entries] : packs)
        for (size_t i = 0; i < entries.size(); ++i)
            place.emplace(entries[i].get(), int32_t(i));
    for (auto& e : ModeList) {
        auto it = place.find(e.get());
        if (it == place.end()) continue;
        if (!game.pool.empty() && game.pool.back().pack == e->category &&
            game.pool.back().from + game.pool.back().count == it->second) {
            game.pool.back().count += 1;
        } else {
            game.pool.push_back({e->category, it->second, 1});
        }
    }
    for (auto& run : game.pool) {
        bool listed = false;
        for (auto& c : game.contents)
            listed = listed || c.pack == run.pack;
        if (!listed) {
            const Entries& entries = packs[run.pack];
            game.contents.push_back({run.pack, int32_t(entries.size()), digestOf(entries)});
        }
    }
}

bool PhraseManager::PoolStillThere(const KeptGame& game, const PhraseMaker& maker) {
    auto packs = byPack(everyEntry(maker));
    for (auto& c : game.contents) {
        auto it = packs.find(c.pack);
        if (it == packs.end() || int32_t(it->second.size()) != c.entries || digestOf(it->second) != c.digest)
            return false;
    }
    return !game.pool.empty();
}

bool PhraseManager::RestorePool(const KeptGame& game) {
    if (!PhraseMaker::Instance || !PoolStillThere(game, *PhraseMaker::Instance)) return false;
    auto packs = byPack(everyEntry(*PhraseMaker::Instance));
    ModeList.clear();
    for (auto& run : game.pool) {
        const Entries& entries = packs[run.pack];
        if (run.from < 0 || run.count < 0 || size_t(run.from) + size_t(run.count) > entries.size())
            return false;
        ModeList.insert(ModeList.end(), entries.begin() + run.from, entries.begin() + run.from + run.count);
    }
    return !ModeList.empty();
}
