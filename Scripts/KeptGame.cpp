// Checks that a kept game read back is one the play screen can go on with.
#include "Scripts/KeptGame.h"

bool KeptGame::consistent() const {
    const int n = int(players.size());
    if (n < 2 || n > 8 || roster.size() != players.size() || pool.empty()) return false;
    if (maxRound < 1 || maxRound > 8 || currentRound < 1 || currentRound > maxRound + 1) return false;
    if (numberWhoPlayed < 0 || numberWhoPlayed > n) return false;
    for (int32_t i : {firstPlayer, secondPlayer})
        if (i < 0 || i >= n) return false;
    if (currentIndex < -1 || currentIndex >= n) return false;
    if (currentlyInCoop && firstPlayer == secondPlayer) return false;
    for (const Player& p : players)
        if (p.score < 0 || p.times < 0 || p.times > maxRound) return false;
    bool anySelected = false;
    for (const Pack& p : packs)
        anySelected = anySelected || p.selected;
    return anySelected;
}
