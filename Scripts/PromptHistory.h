// The categories already shown on this device, for dealing the pool like a shuffled deck that lasts
// across games: an entry comes back only once every other entry of the selected packs has been shown.
// Kept in a file of its own beside the save file, never in the save file itself.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/PhraseData.h"

class PromptHistory {
  public:
    static constexpr std::string_view kFileName = "brindel-seen.sav";
    static constexpr std::string_view kKey = "seen";
    static constexpr std::string_view kTag = "phrases";

    std::vector<std::string> seen; // phrases shown, oldest first; each once

    // An unreadable history starts afresh with one log line; the next save sets the old file aside.
    void Load();
    void Save() const;

    // Index into `pool` of the next entry to deal. Entries are told apart by their phrase, so a phrase
    // stored twice is dealt once. When every phrase of the pool has been shown, those phrases leave the
    // history (the others stay, for other packs) and the deck starts again.
    int Draw(const std::vector<std::shared_ptr<PhraseData>>& pool);
    // Records a dealt phrase and saves the history.
    void Shown(const std::string& phrase);
};
