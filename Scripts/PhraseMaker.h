// Owner of the catalogue: every category of the three packs, appended at start-up.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Scripts/PhraseData.h"
#include "platform/engine/Engine.h"

class PhraseMaker : public eng::Behaviour {
  public:
    static eng::Instance<PhraseMaker> Instance;
    std::vector<std::shared_ptr<PhraseData>> PhraseList;
    // The entries of « Mes catégories », in the order they were added: the group's own, not the catalogue.
    std::vector<std::shared_ptr<PhraseData>> CustomList;

    void Awake() override;
    void Start() override;

    void InitializeToutDoux();
    void InitializeNoLimit();
    void InitializeCulture();
    void InitializeCustom(const std::vector<std::string>& entries);
};
