// The one UTF-8 codec: strict checks for the save file, lenient decoding for drawing and typing.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when the bytes there are not
// one (overlong forms, surrogates, past U+10FFFF, cut short, or i past the end).
size_t utf8SequenceLength(std::string_view s, size_t i);
// The same, and the code point it holds.
size_t decodeUtf8At(std::string_view s, size_t i, char32_t& codePoint);

// Never fails: each byte that is not part of a well-formed sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view s);

// Values that are not Unicode scalar values (surrogates, past U+10FFFF) become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
std::string encodeUtf8(std::u32string_view s);

} // namespace base
