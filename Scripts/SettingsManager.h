// The title screen's settings panel: countdown length, sound, vibration and fresh categories.
#pragma once
#include <string>

#include "Scripts/GameSettings.h"
#include "platform/engine/Engine.h"

class SettingsManager : public eng::Behaviour {
  public:
    GameSettings settings;
    ui::Handle<ui::Element> settingsPanel;
    ui::Handle<ui::Label> countdownValue; // « 7 s »
    ui::Handle<ui::Label> soundValue;     // « Oui » / « Non » on each switch
    ui::Handle<ui::Label> vibrationValue;
    ui::Handle<ui::Label> noRepeatValue;
    // Texts that say the countdown's length: "{s}" stands for the seconds.
    ui::Handle<ui::Label> rulesText;
    std::string rulesPattern;

    void Start() override;

    void OpenSettings();
    void CloseSettings();
    void CountdownShorter();
    void CountdownLonger();
    void ToggleSound();
    void ToggleVibration();
    void ToggleNoRepeat();

    // `pattern` with every "{s}" replaced by the seconds.
    static std::string WithSeconds(const std::string& pattern, int32_t seconds);

  private:
    void Refresh();
};
