// Fixed names and limits of the save file's layout (one compact JSON object of typed entries).
#pragma once
#include <string_view>

namespace store {

// Each entry is {"__type":<tag>,"value":<value>}, in that order.
inline constexpr std::string_view kTypeMember = "__type";
inline constexpr std::string_view kValueMember = "value";
// A reference to an element is null or {"$ref":"<signed 64-bit id>"}.
inline constexpr std::string_view kReferenceMember = "$ref";
// Containers open at once, the file's own object included; deeper input is refused, never recursed into.
inline constexpr int kMaxDepth = 64;
// The same for entries the game does not know and only carries: deeper input is still refused.
inline constexpr int kMaxCarriedDepth = 16384;
// Skipped at the start of a file when one stands there; never written.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace store
