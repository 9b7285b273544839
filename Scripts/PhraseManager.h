// Prompt drawing: the pool of the selected packs and one prompt per turn.
#pragma once
#include <memory>
#include <vector>

#include "Scripts/KeptGame.h"
#include "Scripts/PhraseData.h"
#include "Scripts/PromptHistory.h"
#include "platform/engine/Engine.h"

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

  private:
    // The pool of a resumed game, from the catalogue's own records; false when a prompt is missing.
    bool RestorePool(const std::vector<KeptGame::Prompt>& kept);
};
