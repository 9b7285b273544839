// The 7-second countdown started by the reveal; the buzzer sounds when it runs out.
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

    void Start() override;
    void Update() override;
    void SwitchTimer();

    // Whole seconds shown for a time left: 7 significant digits, then half away from zero.
    static std::string Display(float seconds);
    // The buzzer: a short synthesized honk.
    static std::shared_ptr<const svc::Sound> MakeBuzzer();
};
