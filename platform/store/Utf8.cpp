// Strict UTF-8 sequence checks (RFC 3629 table of well-formed byte sequences).
#include "platform/store/Utf8.h"

namespace store {

size_t utf8SequenceLength(std::string_view s, size_t i) {
    auto at = [&](size_t k) -> unsigned {
        // Past the end this gives 0x100, which is outside every byte range below, so a sequence
        // cut short fails without a separate length check.
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0x100;
    };
    auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return at(k) >= lo && at(k) <= hi; };
    unsigned c = at(0);
    if (c < 0x80) return 1;
    // Lead bytes C0 and C1 could only encode values below 0x80, which belong in one byte; they
    // fall through to 0, as do stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    // The raised lower bound refuses overlong forms: E0 80 80 would spell a value below U+0800. F0
    // likewise needs at least 90, and F4 stops at 8F to stay within U+10FFFF.
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0; // no UTF-16 surrogates
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// The code point is not checked; the caller must pass one up to U+10FFFF that is no surrogate.
// U+201C takes the three-byte branch and gives E2 80 9C.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace store
