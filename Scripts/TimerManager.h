// The countdown started by the reveal (7 seconds unless the settings say otherwise); the buzzer
// sounds, and the phone buzzes, when it runs out.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/services/Services.h"

class TimerManager : public eng::Behaviour {
  public:
    ui::Handle<ui::RichLabel> timerText;
    float currentTimer = 7.0f;
    float maxTimer = 7.0f;
    bool timer_on = false;
    std::shared_ptr<const svc::Sound> buzzer;
    // From the settings at start-up.
    bool sound = true;
    bool vibration = true;
    // A text that says the countdown's length: "{s}" stands for the seconds.
    ui::Handle<ui::Label> lengthText;
    std::string lengthPattern;
    static constexpr int kBuzzMs = 200;

    void Start() override;
    void Update() override;
    void SwitchTimer();

    // Whole seconds shown for a time left: 7 significant digits, then half away from zero.
    static std::string Display(float seconds);
    // The buzzer: a short synthesized honk.
    static std::shared_ptr<const svc::Sound> MakeBuzzer();
};
