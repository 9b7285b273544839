// The countdown started by the reveal (7 seconds unless the settings say otherwise); the buzzer
// sounds, and the phone buzzes, when it runs out. Where no buzz is felt (no vibrator, or vibration
// off) the play card flashes once instead, or changes colour until the next reveal when the player's
// system asks for less motion.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"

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
    // The play card, and how long its time-out flash lasts.
    ui::Handle<ui::Image> card;
    static constexpr float kFlashSeconds = 0.4f;
    static constexpr ui::Color kAlertTint{0.78f, 0.16f, 0.16f, 1};

    void Start() override;
    void Update() override;
    void SwitchTimer();
    // The card's colour is the time-out's (a flash running or held).
    bool Alerting() const { return alert_ != Alert::None; }

  private:
    enum class Alert { None, Flash, Held };
    void StartAlert();
    void EndAlert();
    Alert alert_ = Alert::None;
    float alertLeft_ = 0;
    ui::Color cardTint_;

  public:
    // Whole seconds shown for a time left: 7 significant digits, then half away from zero.
    static std::string Display(float seconds);
    // Seconds until the shown digit changes (or the time runs out): the next frame the countdown needs.
    static float UntilNextChange(float seconds);
    // The buzzer: a short synthesized honk.
    static std::shared_ptr<const svc::Sound> MakeBuzzer();
};
