// The pack-selection screen's manager: the pack list, its tiles and ticks, and the way on.
#pragma once
#include <memory>
#include <vector>

#include "Scripts/ModeData.h"
#include "platform/engine/Engine.h"
#include "platform/store/ReferenceTable.h"

class AdultGate;

class MenuSelector : public eng::Behaviour {
  public:
    static eng::Instance<MenuSelector> Instance;
    std::vector<std::shared_ptr<ModeData>> ModeList; // authored with the screen, or restored
    bool oneselected = false;
    ui::Handle<ui::Label> titletext;
    // Asks before « No Limit » is ticked for the first time on this device (none: never asks).
    std::weak_ptr<AdultGate> adultGate;
    // The screen's tiles and ticks by identifier, for the saved pack list (none: saved as null).
    std::shared_ptr<store::ReferenceTable> references;

    void Awake() override;
    void Start() override;

    void ToutDouxSelected();
    void CultureSelected();
    void NoLimitSelected();
    void RefreshPackTiles();
    void LoadMode();
    void SaveMode();
    void GoToPlay();
    void GoToTitle();

  private:
    void Toggle(const char* pack);
};
