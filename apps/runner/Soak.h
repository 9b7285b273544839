// Long nights: many whole games in one process, with the invariants checked after each.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace runner {

struct SoakOptions {
    int games = 100;
    uint32_t seed = 1;
    std::string saveDir = "."; // the program hands a fresh temporary folder when none is given
    bool draw = false;         // drawing costs most of the time and checks nothing here
    int reportEvery = 0;       // print a progress line every N games (0: only the summary)
};

struct SoakResult {
    int games = 0;
    int failures = 0;
    double seconds = 0;
    long rssAt100Kb = 0; // 0 when the night was shorter than 100 games
    long rssAtEndKb = 0, peakRssKb = 0;
    std::string firstFailure;
};

SoakResult soak(const SoakOptions& options, std::ostream& out);

} // namespace runner
