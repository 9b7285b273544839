// UTF-8 after the RFC 3629 table of well-formed byte sequences.
#include "platform/base/Utf8.h"

namespace base {

// Checks, decodes and encodes UTF-8, with one function deciding what is well formed.
// utf8SequenceLength() judges the bytes at an index, decodeUtf8At() takes the code point out of a
// sequence that passed, and decodeUtf8() walks a whole string with it. appendUtf8() goes the other
// way, one code point at a time.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    auto at = [&](size_t k) -> unsigned {
        // Past the end gives 0x100, above every range tested below, so a sequence cut short fails
        // without a separate length check.
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0x100;
    };
    auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return at(k) >= lo && at(k) <= hi; };
    unsigned c = at(0);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    // A second byte below 0xA0 would spell a value under 0x800, which fits in two bytes.
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0; // no UTF-16 surrogates
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

size_t decodeUtf8At(std::string_view s, size_t i, char32_t& cp) {
    const size_t len = utf8SequenceLength(s, i);
    if (len == 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    // Indexed by length, it keeps the lead byte's payload bits. E2 82 AC: 0xE2 & 0x0F is 2, then
    // 0x82, then 0x20AC.
    static constexpr unsigned kLead[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    cp = p[0] & kLead[len];
    for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (p[k] & 0x3Fu);
    return len;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t len = decodeUtf8At(s, i, cp);
        // E2 82 41 gives two replacements and then "A".
        if (len == 0) { // one replacement per bad byte; the next byte gets its own chance
            out.push_back(kReplacement);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then 6, then 6.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        appendUtf8(out, c);
    return out;
}

} // namespace base
