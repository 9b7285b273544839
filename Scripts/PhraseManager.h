// Prompt drawing: the pool of the selected packs and one prompt per turn.
#pragma once
#include <memory>
#include <vector>

#include "Scripts/KeptGame.h"
#include "Scripts/PhraseData.h"
#include "Scripts/PromptHistory.h"
#include "platform/engine/Engine.h"

class PhraseMaker;
class TurnManager;

class PhraseManager : public eng::Behaviour {
  public:
    std::vector<std::shared_ptr<PhraseData>> ModeList; // the pool
    std::weak_ptr<::TurnManager> TurnManager;
    ui::Handle<ui::Label> text1;
    // Fresh categories (a setting, off by default): deal from what this device has not shown yet.
    bool noRepeat = false;
    PromptHistory history;

    void Start() override;
    void CreateModeList();
    void GeneratePhrases();

    // The pool as a kept game holds it: stretches of each pack's entries, and what each pack held.
    void KeepPool(KeptGame& game) const;
    // Whether a kept game's pool can be rebuilt from this catalogue (its packs hold what they held).
    static bool PoolStillThere(const KeptGame& game, const PhraseMaker& maker);

  private:
    // The pool of a resumed game, from the catalogue's own records; false when the packs changed.
    bool RestorePool(const KeptGame& game);
    void KeepPoolAfresh(KeptGame& game) const;
    // The kept form of the pool, worked out again only when the pool changes.
    mutable std::vector<std::shared_ptr<PhraseData>> keptFor_;
    mutable std::vector<KeptGame::Run> keptRuns_;
    mutable std::vector<KeptGame::PackContent> keptContents_;
};
