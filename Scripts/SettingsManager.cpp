// Settings read when the title screen starts, each written as soon as the group changes it.
#include "Scripts/SettingsManager.h"

#include "platform/services/Services.h"

namespace {
// Keeps the settings in memory, in storage and on the panel's labels in step. Start loads and
// displays them; each change then updates the value in memory, calls its save and redraws through
// Refresh. Labels are written through this helper, which skips a widget that no longer exists.
template <class W> void setText(const ui::Handle<W>& h, const std::string& text) {
    if (auto w = h.lock()) w->setText(text);
}
const char* yesNo(bool on) {
    return on ? "Oui" : "Non";
}
} // namespace

void SettingsManager::Start() {
    settings = GameSettings::Load();
    Refresh();
}

void SettingsManager::OpenSettings() {
    if (auto p = settingsPanel.lock()) p->setActive(true);
}
void SettingsManager::CloseSettings() {
    if (auto p = settingsPanel.lock()) p->setActive(false);
}

void SettingsManager::CountdownShorter() {
    const int32_t next = GameSettings::Shorter(settings.countdown);
    // A step that leaves the length unchanged ends here, with no save or redraw.
    if (next == settings.countdown) return;
    settings.countdown = next;
    settings.SaveCountdown();
    Refresh();
}

void SettingsManager::CountdownLonger() {
    const int32_t next = GameSettings::Longer(settings.countdown);
    if (next == settings.countdown) return;
    settings.countdown = next;
    settings.SaveCountdown();
    Refresh();
}

void SettingsManager::ToggleSound() {
    settings.sound = !settings.sound;
    settings.SaveSound();
    Refresh();
}

void SettingsManager::ToggleVibration() {
    settings.vibration = !settings.vibration;
    settings.SaveVibration();
    Refresh();
}

void SettingsManager::ToggleNoRepeat() {
    settings.noRepeat = !settings.noRepeat;
    settings.SaveNoRepeat();
    Refresh();
}

void SettingsManager::Refresh() {
    setText(countdownValue, std::to_string(settings.countdown) + " s");
    setText(soundValue, yesNo(settings.sound));
    setText(vibrationValue, yesNo(settings.vibration));
    setText(noRepeatValue, yesNo(settings.noRepeat));
    // The rules quote the countdown, so they are rebuilt with it; without a pattern their text is
    // left alone.
    if (!rulesPattern.empty()) setText(rulesText, WithSeconds(rulesPattern, settings.countdown));
}

// Scans once from left to right and never rereads what it inserted. With 7 seconds, "{s} s"
// becomes "7 s": the index jumps from 0 to 3, then copies character by character.
std::string SettingsManager::WithSeconds(const std::string& pattern, int32_t seconds) {
    std::string out;
    const std::string n = std::to_string(seconds);
    for (size_t i = 0; i < pattern.size();) {
        // Near the end, compare sees fewer than three characters and simply finds no match.
        if (pattern.compare(i, 3, "{s}") == 0) {
            out += n;
            i += 3;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}
