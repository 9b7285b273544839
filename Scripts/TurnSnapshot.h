// A turn as it was presented: everything a verdict changes, so the turn can be given back as it was.
// Plain values only, so a kept game can write one out as well.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TurnSnapshot {
  public:
    struct Player {
        std::string name;
        int32_t score = 0;
        int32_t times = 0;
        bool coop = false;
        bool operator==(const Player&) const = default;
    };
    std::vector<Player> players; // in playerList order
    std::string currentPlayer;
    int32_t firstPlayer = 0;
    int32_t secondPlayer = 0;
    int32_t currentRound = 0;
    int32_t numberWhoPlayed = 0;
    int32_t currentIndex = -1;
    bool coop = false;
    bool currentlyInCoop = false;
    std::string prompt;     // the prompt label's text
    std::string hiddenText; // the hidden panel's message
};
