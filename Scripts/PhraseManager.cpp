// Pool of the selected packs in pack-list order; draws with replacement, or, with fresh categories
// on, from what this device has not shown yet.
#include "Scripts/PhraseManager.h"

#include <unordered_map>

#include "Scripts/GameSettings.h"
#include "Scripts/MenuSelector.h"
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
        if (RestorePool(tm->resuming()->pool)) {
            tm->ResumeKeptGame();
            return;
        }
        // The title screen checked the prompts: this only happens if the catalogue changed under it.
        svc::log("Partie reprise impossible : une catégorie n'existe plus, nouvelle partie");
        ModeList.clear();
    }
    if (MenuSelector::Instance && PhraseMaker::Instance)
        for (auto& mode : MenuSelector::Instance->ModeList) {
            if (!mode->selected) continue;
            for (auto& entry : PhraseMaker::Instance->PhraseList)
                if (entry->category == mode->name) ModeList.push_back(entry);
        }
    if (tm) tm->Newturn();
}

bool PhraseManager::RestorePool(const std::vector<KeptGame::Prompt>& kept) {
    if (!PhraseMaker::Instance) return false;
    std::unordered_map<std::string, std::shared_ptr<PhraseData>> byText;
    auto keyOf = [](const std::string& category, const std::string& phrase) {
        return category + '\0' + phrase;
    };
    for (auto& e : PhraseMaker::Instance->PhraseList)
        byText.emplace(keyOf(e->category, e->phrase), e);
    ModeList.clear();
    for (auto& p : kept) {
        auto it = byText.find(keyOf(p.category, p.phrase));
        if (it == byText.end()) return false;
        ModeList.push_back(it->second);
    }
    return !ModeList.empty();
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
