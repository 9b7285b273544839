// Prompt drawing: the pool of the selected packs and one prompt per turn.
#pragma once
#include <memory>
#include <vector>

#include "Scripts/PhraseData.h"
#include "platform/engine/Engine.h"

class TurnManager;

class PhraseManager : public eng::Behaviour {
  public:
    std::vector<std::shared_ptr<PhraseData>> ModeList; // the pool
    std::weak_ptr<::TurnManager> TurnManager;
    ui::Handle<ui::Label> text1;

    void Start() override;
    void CreateModeList();
    void GeneratePhrases();
};
