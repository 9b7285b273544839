// « Mes catégories »: the rules an entry of the group's own pack follows, and the link that passes a
// list to another phone (everything in the address's fragment: no server sees it).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace custom {

inline constexpr size_t kMinLength = 3;  // characters, once cleaned
inline constexpr size_t kMaxLength = 60; // characters, once cleaned
inline constexpr size_t kMaxEntries = 200;
inline constexpr size_t kMaxLinkBytes = 16 * 1024;
inline constexpr int kLinkFormat = 1;

// Control and bidirectional-override characters dropped, as in a typed name; spaces at the ends trimmed;
// bytes that are not UTF-8 dropped.
std::string clean(std::string_view text);

// Lower case without accents: two entries that read the same aloud count as one.
std::string foldForComparison(std::string_view text);

// Why the cleaned entry cannot join the list, in one short French line; empty when it can.
std::string refusal(const std::vector<std::string>& list, const std::string& cleaned);

// Adds to `list`, in order, every entry of `incoming` that passes the rules once cleaned and is not
// there yet; returns how many were added.
size_t merge(std::vector<std::string>& list, const std::vector<std::string>& incoming);

// The game's address followed by "#c=<format>.<entries as base64url of their UTF-8, one a line>".
std::string linkFor(std::string_view gameUrl, const std::vector<std::string>& list);

struct LinkContent {
    bool present = false; // the address carries a list at all
    std::vector<std::string> entries;
    std::string problem; // one French line when the list cannot be used; entries are then empty
};
// Reads a list from a link (a whole address, or only its fragment). Nothing from it is trusted: over
// kMaxLinkBytes, not base64url, not UTF-8 or of a newer format gives a problem line and no entries.
LinkContent readLink(std::string_view link);

// The link the program was opened with (a whole address, or a page's fragment), handed over by the entry
// point before the first screen; the title screen takes it once, so no later screen acts on it again.
void setOpeningLink(std::string link);
std::string takeOpeningLink();

// « 12 catégories », « 1 catégorie ».
std::string countText(size_t n);

} // namespace custom
