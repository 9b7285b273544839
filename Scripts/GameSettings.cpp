// Reading and writing the house rules, entry by entry, with the tolerance of the other entries.
#include "Scripts/GameSettings.h"

#include <algorithm>
#include <string>

#include "platform/services/Services.h"
#include "save/GameSave.h"

namespace {

// A stored value when there is a readable one; otherwise `field` stays and a failure is one log line.
template <class T, class Loader> bool load(std::string_view key, Loader loader, T& field) {
    const std::string k(key);
    // Tells a failed lookup, which is logged, from a missing key, which is the normal state of a
    // setting never changed and stays silent.
    auto has = save::hasKeyChecked(k);
    if (!has.ok()) {
        svc::log(k + " not loaded: " + has.error().message);
        return false;
    }
    if (!has.value()) return false;
    // field is assigned only after a successful read, so its default survives a failure.
    auto v = loader(k);
    if (!v.ok()) {
        svc::log(k + " not loaded: " + v.error().message);
        return false;
    }
    field = v.value();
    return true;
}

// Accepts exact steps only: 10 passes, 8 does not.
bool isStep(int32_t seconds) {
    const auto& steps = GameSettings::kCountdownSteps;
    return std::find(steps.begin(), steps.end(), seconds) != steps.end();
}

} // namespace

GameSettings GameSettings::Load() {
    GameSettings s;
    // Read into a local first, so a stored 8 is logged and never reaches s.countdown.
    int32_t countdown = kDefaultCountdown;
    if (load(kCountdownKey, save::loadInt, countdown)) {
        if (isStep(countdown))
            s.countdown = countdown;
        else
            svc::log(std::string(kCountdownKey) + " not loaded: " + std::to_string(countdown) +
                     " is not a countdown length");
    }
    // The result can be ignored, since a failed load leaves the default in the field.
    load(kSoundKey, save::loadBool, s.sound);
    load(kVibrationKey, save::loadBool, s.vibration);
    load(kAdultKey, save::loadBool, s.adultConfirmed);
    load(kNoRepeatKey, save::loadBool, s.noRepeat);
    return s;
}

// lower_bound finds the first step not below seconds, and the one before it is the answer: 10
// gives 7, 8 gives 7, 5 stays 5. kCountdownSteps must stay in ascending order.
int32_t GameSettings::Shorter(int32_t seconds) {
    const auto& steps = kCountdownSteps;
    auto it = std::lower_bound(steps.begin(), steps.end(), seconds);
    return it == steps.begin() ? steps.front() : *(it - 1);
}

// upper_bound finds the first step above seconds: 10 gives 15, 8 gives 10, 20 stays 20.
int32_t GameSettings::Longer(int32_t seconds) {
    const auto& steps = kCountdownSteps;
    auto it = std::upper_bound(steps.begin(), steps.end(), seconds);
    return it == steps.end() ? steps.back() : *it;
}

void GameSettings::SaveCountdown() const {
    (void)save::saveInt(std::string(kCountdownKey), countdown);
}
void GameSettings::SaveSound() const {
    (void)save::saveBool(std::string(kSoundKey), sound);
}
void GameSettings::SaveVibration() const {
    (void)save::saveBool(std::string(kVibrationKey), vibration);
}
// Touches only its own key, so AdultGate can call it on a fresh GameSettings without overwriting
// the other rules.
void GameSettings::SaveAdultConfirmed() const {
    (void)save::saveBool(std::string(kAdultKey), adultConfirmed);
}
void GameSettings::SaveNoRepeat() const {
    (void)save::saveBool(std::string(kNoRepeatKey), noRepeat);
}
