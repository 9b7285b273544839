// Checks that a kept game read back is one the play screen can go on with.
#include "Scripts/KeptGame.h"

#include <cstdio>

// Fingerprints a pack's entries and checks that a kept record holds together. Digest mixes a
// newline in after each entry, so {"ab", "c"} and {"a", "bc"} hash different bytes; consistent
// only reads the record and stops at the first broken rule.
std::string KeptGame::Digest(const std::vector<std::string>& phrases) {
    uint64_t h = 1469598103934665603ull; // FNV-1a, 64 bits
    for (auto& p : phrases) {
        for (unsigned char c : p)
            h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0x0A) * 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

bool KeptGame::consistent() const {
    const int n = int(players.size());
    if (n < 2 || n > 8 || roster.size() != players.size() || pool.empty()) return false;
    for (const Run& r : pool) {
        const PackContent* c = nullptr;
        for (auto& pc : contents)
            if (pc.pack == r.pack) c = &pc;
        // Written as a subtraction so from + count cannot overflow: with 10 entries and a count of
        // 4, from may reach 6.
        if (!c || r.from < 0 || r.count < 1 || r.from > c->entries - r.count) return false;
    }
    // currentRound may stand one past the last round.
    if (maxRound < 1 || maxRound > 8 || currentRound < 1 || currentRound > maxRound + 1) return false;
    if (numberWhoPlayed < 0 || numberWhoPlayed > n) return false;
    for (int32_t i : {firstPlayer, secondPlayer})
        if (i < 0 || i >= n) return false;
    // -1 is the field's starting value.
    if (currentIndex < -1 || currentIndex >= n) return false;
    if (currentlyInCoop && firstPlayer == secondPlayer) return false;
    for (const Player& p : players)
        if (p.score < 0 || p.times < 0 || p.times > maxRound) return false;
    bool anySelected = false;
    for (const Pack& p : packs)
        anySelected = anySelected || p.selected;
    return anySelected;
}
