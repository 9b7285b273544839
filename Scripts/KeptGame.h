// A game in progress as it is kept between runs: enough to bring the play screen back at the turn
// where it stood, or back to its ranking once it has ended.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/ModeData.h"
#include "Scripts/TurnSnapshot.h"

class KeptGame {
  public:
    using Player = TurnSnapshot::Player; // a kept game's players are those of its last turn
    struct Pack {
        std::string name;
        bool selected = false;
        Color32 color{};
        bool operator==(const Pack&) const = default;
    };
    // A stretch of the pool: `count` entries of the pack `pack`, from its `from`-th entry in catalogue
    // order. The pool is a few of these, so the file stays small whatever the packs hold.
    struct Run {
        std::string pack;
        int32_t from = 0;
        int32_t count = 0;
        bool operator==(const Run&) const = default;
    };
    // What a pack held when the game was kept: a game whose packs changed since is not resumed.
    struct PackContent {
        std::string pack;
        int32_t entries = 0;
        std::string digest;
        bool operator==(const PackContent&) const = default;
    };

    std::vector<std::string> roster;   // the title screen's players, in the order they were entered
    std::vector<Pack> packs;           // the pack list the game was started with
    std::vector<Player> players;       // the game's own list: roster order, ranking order once over
    std::vector<Run> pool;             // the prompts the game still draws from, in pool order
    std::vector<PackContent> contents; // of every pack the pool draws from
    int32_t currentRound = 1;
    int32_t maxRound = 0;
    int32_t numberWhoPlayed = 0;
    int32_t firstPlayer = 0;
    int32_t secondPlayer = 0;
    int32_t currentIndex = -1;
    bool coop = false;
    bool currentlyInCoop = false;
    std::string currentPlayer;
    std::string prompt; // the prompt of the turn presented, as shown under the hidden panel
    bool over = false;  // the ranking is up

    bool operator==(const KeptGame&) const = default;

    // Fingerprint of a pack's entries, in order.
    static std::string Digest(const std::vector<std::string>& phrases);

    // Whether the record holds together: 2 to 8 players, indices in range, counts that a game can reach.
    bool consistent() const;
};
