// One player of the roster or of a game in progress.
#pragma once
#include <cstdint>
#include <string>

class PlayerData {
  public:
    PlayerData(std::string new_name, int32_t new_score, int32_t new_times, bool new_coop)
        : name(std::move(new_name)), score(new_score), times(new_times), coop(new_coop) {}

    std::string name;
    int32_t score;
    int32_t times; // turns taken this game; a pair turn counts for both partners
    bool coop;     // drawn as a partner for this round's pair turn
};
