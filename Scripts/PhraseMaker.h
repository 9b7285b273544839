// Owner of the catalogue: every category of the three packs, appended at start-up.
#pragma once
#include <memory>
#include <vector>

#include "Scripts/PhraseData.h"
#include "platform/engine/Engine.h"

class PhraseMaker : public eng::Behaviour {
  public:
    static eng::Instance<PhraseMaker> Instance;
    std::vector<std::shared_ptr<PhraseData>> PhraseList;

    void Awake() override;
    void Start() override;

    void InitializeToutDoux();
    void InitializeNoLimit();
    void InitializeCulture();
};
