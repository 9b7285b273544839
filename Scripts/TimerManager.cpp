// Countdown steps and the buzzer sound.
#include "Scripts/TimerManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Scripts/GameSettings.h"
#include "Scripts/SettingsManager.h"

// Counts the time down and signals its end. Start copies the settings in, SwitchTimer flips
// between running and stopped, and Update takes the frame time off while running; at 0 it stops
// the count through SwitchTimer, then buzzes or tints the card. The alert has its own state beside
// timer_on, so a flash goes on after the countdown has stopped. Whatever must go on later asks for
// its frames through wakeIn or requestFrames.
void TimerManager::Start() {
    const GameSettings settings = GameSettings::Load();
    currentTimer = float(settings.countdown);
    maxTimer = float(settings.countdown);
    sound = settings.sound;
    vibration = settings.vibration;
    if (auto t = timerText.lock()) t->setText(std::to_string(settings.countdown));
    if (auto t = lengthText.lock(); t && !lengthPattern.empty())
        t->setText(SettingsManager::WithSeconds(lengthPattern, settings.countdown));
}

void TimerManager::Update() {
    if (alert_ == Alert::Flash) {
        alertLeft_ -= eng::Engine::current().deltaTime();
        if (alertLeft_ <= 0)
            EndAlert();
        else
            eng::Engine::current().requestFrames(alertLeft_);
    }
    if (!timer_on) return;
    currentTimer -= eng::Engine::current().deltaTime();
    if (auto t = timerText.lock()) t->setText(Display(currentTimer));
    if (currentTimer <= 0) {
        SwitchTimer();
        if (buzzer && sound) (void)svc::playSound(*buzzer);
        const bool felt = vibration && svc::vibrate(kBuzzMs).ok();
        if (!felt) StartAlert();
        return;
    }
    eng::Engine::current().wakeIn(UntilNextChange(currentTimer));
}

float TimerManager::UntilNextChange(float seconds) {
    // The digit shown goes down half a second before each whole second, and the time is up at 0.
    const float shown = std::floor(seconds + 0.5f);
    // At 6.8 s the label shows 7, so the change is 6.8 - 6.5 = 0.3 s away. Under 0.5 s it shows 0
    // already, and what is left to wait for is the end itself.
    const float next = shown >= 1 ? seconds - (shown - 0.5f) : seconds;
    return std::max(next, 0.f) + 0.002f; // just past the edge, whatever the rounding
}

void TimerManager::SwitchTimer() {
    timer_on = !timer_on;
    svc::log(std::string("timer_on : ") + (timer_on ? "True" : "False"));
    if (!timer_on) {
        // Refilled on stopping, so the next start counts from the full length.
        currentTimer = maxTimer;
        if (auto t = timerText.lock()) t->setText("0");
    } else {
        EndAlert();
        eng::Engine::current().wakeIn(UntilNextChange(currentTimer));
    }
}

void TimerManager::StartAlert() {
    auto c = card.lock();
    if (!c) return;
    // Saved only when no alert is on; otherwise the alert tint would be stored as the card's own
    // colour.
    if (alert_ == Alert::None) cardTint_ = c->tint();
    c->setTint(kAlertTint);
    if (svc::prefersReducedMotion()) {
        alert_ = Alert::Held;
    } else {
        alert_ = Alert::Flash;
        alertLeft_ = kFlashSeconds;
        eng::Engine::current().requestFrames(kFlashSeconds);
    }
}

void TimerManager::EndAlert() {
    if (alert_ == Alert::None) return;
    alert_ = Alert::None;
    if (auto c = card.lock()) c->setTint(cardTint_);
}

std::string TimerManager::Display(float seconds) {
    char buf[40];
    // A float just under a half, such as 6.49999952, becomes 6.500000 here and so shows 7.
    std::snprintf(buf, sizeof buf, "%.6e", double(seconds));
    double rounded = std::round(std::strtod(buf, nullptr));
    // Catches negative zero too, which would print as "-0" when the last frame overshoots the end.
    if (rounded == 0) return "0";
    std::snprintf(buf, sizeof buf, "%.0f", rounded);
    return buf;
}

std::shared_ptr<const svc::Sound> TimerManager::MakeBuzzer() {
    auto s = std::make_shared<svc::Sound>();
    s->name = "buzzer";
    s->sampleRate = 44100;
    const int n = s->sampleRate * 7 / 10;
    s->samples.resize(n);
    const double kPi = 3.14159265358979;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / s->sampleRate;
        // Two detuned low saws with a quick attack and a fading tail: a game-show buzzer.
        double saw1 = 2 * std::fmod(t * 146.8, 1.0) - 1;
        double saw2 = 2 * std::fmod(t * 155.6, 1.0) - 1;
        double wobble = 0.85 + 0.15 * std::sin(2 * kPi * 9 * t);
        // Rises over 10 ms, holds until 0.55 s and reaches 0 at 0.7 s, the sound's length; at
        // 0.625 s it is at half.
        double env = std::min(1.0, t / 0.01) * (t < 0.55 ? 1.0 : std::max(0.0, 1 - (t - 0.55) / 0.15));
        s->samples[i] = float(0.35 * (saw1 + saw2) * 0.5 * wobble * env);
    }
    return s;
}
