// What the game keeps between runs and the calls it uses to keep it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/KeptGame.h"
#include "Scripts/ModeData.h"
#include "platform/store/Error.h"
#include "platform/store/FileSystem.h"
#include "platform/store/ReferenceTable.h"
#include "platform/store/Store.h"

namespace save {

// Keys of the entries.
inline constexpr std::string_view kModeListKey = "ModeList";       // the packs and which are selected
inline constexpr std::string_view kDidRateKey = "didrate";         // the player already rated the game
inline constexpr std::string_view kCounterRateKey = "counterRate"; // games played since the rating prompt

inline constexpr std::string_view kCustomListKey = "CustomList"; // « Mes catégories », once used

// Type tags ("__type" of each entry).
inline constexpr std::string_view kBoolTag = "bool";         // true / false
inline constexpr std::string_view kIntTag = "int";           // 32-bit signed decimal
inline constexpr std::string_view kModeListTag = "ModeList"; // array of ModeData records (ModeDataSaveType)
inline constexpr std::string_view kTextListTag = "TextList"; // array of strings

// The save file, in svc::dataDir().
inline constexpr std::string_view kFileName = "brindel.sav";
std::string filePath();

// False for a missing or unreadable file; hasKeyChecked tells the two apart (an error to log).
bool hasKey(const std::string& key);
store::Result<bool> hasKeyChecked(const std::string& key);

// Errors are values: the caller keeps its defaults on any of them.
store::Result<bool> loadBool(const std::string& key);
store::Result<int32_t> loadInt(const std::string& key);
// A count kept between runs: an integer from 0 to kMaxCounter, anything else a Type error for that key.
inline constexpr int32_t kMaxCounter = 1000000;
store::Result<int32_t> loadCounter(const std::string& key);
// The packs' tiles and ticks are found through `references`, the table of the screen showing them (none:
// they read empty and are written as null).
store::Result<std::vector<std::shared_ptr<ModeData>>>
loadModeList(const std::string& key, const store::ReferenceTable* references = nullptr);
store::Result<std::vector<std::string>> loadTextList(const std::string& key);
// The array of strings the reader stands at, appended to `out`; for entries that hold such a list.
store::Status readTextList(store::Reader& r, std::vector<std::string>& out);

// A failed save logs one line, leaves the old file as it was and returns the error; the game goes on.
store::Status saveBool(const std::string& key, bool value);
store::Status saveInt(const std::string& key, int32_t value);
store::Status saveModeList(const std::string& key, const std::vector<std::shared_ptr<ModeData>>& list,
                           const store::ReferenceTable* references = nullptr);
store::Status saveTextList(const std::string& key, const std::vector<std::string>& list);

// A store of its own in the save file's folder, through the same file calls and atomic write: what
// the game keeps beyond the settings lives there, so the save file stays what the settings make it.
store::Store storeBeside(std::string_view fileName);
// The game in progress lives in a file of its own beside the save file, never in it, so the save file
// stays what the settings make it. Same store, same atomic write.
inline constexpr std::string_view kKeptGameFileName = "brindel-partie.sav";
inline constexpr std::string_view kKeptGameKey = "partie";
inline constexpr std::string_view kKeptGameTag = "KeptGame";
std::string keptGamePath();
// NotFound when no game is kept; any other error means the file is there but cannot be used.
store::Result<KeptGame> loadKeptGame();
store::Status saveKeptGame(const KeptGame& game);
// Removes the kept game; nothing to do when there is none.
void removeKeptGame();
// Moves an unusable kept game to "<file>.corrupt" (replacing an earlier one), out of the way.
void setKeptGameAside();

} // namespace save
