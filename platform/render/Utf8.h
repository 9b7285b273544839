// UTF-8 decoding that never fails: every byte that is not part of a valid sequence becomes U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace gfx {

constexpr char32_t kReplacement = 0xFFFD;

// Rejects overlong forms, surrogates and values past U+10FFFF; never reads past the end.
std::u32string decodeUtf8(std::string_view s);
// Code points to UTF-8; values that are not scalar values become U+FFFD.
std::string encodeUtf8(std::u32string_view s);

} // namespace gfx
