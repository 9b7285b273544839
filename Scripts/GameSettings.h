// The house rules a group sets once on this device: countdown length, sound, vibration, the adult
// pack's confirmation and fresh categories. Each is kept in the save file only once it has been
// changed from its default, so the file of a player who never opened the settings stays as it was.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

class GameSettings {
  public:
    static constexpr std::array<int32_t, 5> kCountdownSteps = {5, 7, 10, 15, 20};
    static constexpr int32_t kDefaultCountdown = 7;

    int32_t countdown = kDefaultCountdown; // seconds, one of kCountdownSteps
    bool sound = true;
    bool vibration = true;
    bool adultConfirmed = false; // « No Limit » was confirmed as adults only
    bool noRepeat = false;       // deal categories like a deck that lasts across games

    // Keys of the entries in the save file.
    static constexpr std::string_view kCountdownKey = "countdown";
    static constexpr std::string_view kSoundKey = "sound";
    static constexpr std::string_view kVibrationKey = "vibration";
    static constexpr std::string_view kAdultKey = "adultok";
    static constexpr std::string_view kNoRepeatKey = "norepeat";

    // Every stored entry; a missing one keeps its default, a bad one its default and one log line.
    static GameSettings Load();

    // The neighbour step of the countdown, staying at the ends.
    static int32_t Shorter(int32_t seconds);
    static int32_t Longer(int32_t seconds);

    // Each writes its own entry (a failed save has logged its line; the game goes on).
    void SaveCountdown() const;
    void SaveSound() const;
    void SaveVibration() const;
    void SaveAdultConfirmed() const;
    void SaveNoRepeat() const;
};
