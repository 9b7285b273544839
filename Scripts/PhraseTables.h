// The three fixed tables of categories, in the order the catalogue appends them, with the theme of
// every entry and the themes each pack states it covers.
#pragma once
#include <span>

namespace phrases {

struct Theme {
    const char* tag;   // what an entry's theme names
    const char* label; // in French, for people reading the shares
};

// One pack's table: `tags[i]` is the theme of `phrases[i]`; `themes` is the list the pack states.
struct Table {
    std::span<const char* const> phrases;
    std::span<const char* const> tags;
    std::span<const Theme> themes;
};

std::span<const char* const> toutDoux();
std::span<const char* const> noLimit();
std::span<const char* const> culture();

const Table& toutDouxTable();
const Table& noLimitTable();
const Table& cultureTable();

} // namespace phrases
