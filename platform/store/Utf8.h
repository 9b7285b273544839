// UTF-8 checks shared by the reader (refuses bad text) and the writer (never writes bad text).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0 when the bytes there are not
// one (overlong forms, surrogates, past U+10FFFF, cut short).
size_t utf8SequenceLength(std::string_view s, size_t i);

void appendUtf8(std::string& out, uint32_t codePoint);

} // namespace store
