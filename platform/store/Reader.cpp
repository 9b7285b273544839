// The save file's JSON reader: strict about JSON, tolerant only of whitespace between tokens.
#include "platform/store/Reader.h"

#include "platform/base/Utf8.h"
#include "platform/store/Format.h"

namespace store {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

// The mode fixes the nesting limit for the reader's whole life: carried entries may nest far
// deeper than those the game reads itself.
Reader::Reader(std::string_view text, int depth, Mode mode)
    : text_(text), base_(depth), mode_(mode), maxDepth_(mode == Mode::Carry ? kMaxCarriedDepth : kMaxDepth) {}

Error Reader::syntax(const std::string& what) const {
    return fail(Code::Syntax, what + " at byte " + std::to_string(p_));
}

// For a value of the wrong kind, shape or range, where syntax is for text that is not valid JSON.
// The offset is where the cursor stands now, which for a number out of range is just past its
// digits.
Error Reader::type(const std::string& what) const {
    return fail(Code::Type, what + " at byte " + std::to_string(p_));
}

void Reader::skipSpace() {
    while (p_ < text_.size()) {
        char c = text_[p_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++p_;
    }
}

// Whitespace goes first, so the offset is that of the next token itself and can serve as the start
// of a slice.
size_t Reader::mark() {
    skipSpace();
    return p_;
}

// Judges by the first byte and consumes nothing but whitespace. True for a 't' is only a guess
// until scanLiteral has compared the whole word.
Reader::Kind Reader::peek() {
    skipSpace();
    if (p_ >= text_.size()) return Kind::End;
    char c = text_[p_];
    switch (c) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
        return Kind::True;
    case 'f':
        return Kind::False;
    case 'n':
        return Kind::Null;
    default:
        return c == '-' || isDigit(c) ? Kind::Number : Kind::Bad;
    }
}

// Truncated or malformed text is told apart from a sound value of another kind, so the caller can
// test the code. The depth check comes before the cursor moves, so its message points at the
// bracket.
Status Reader::open(bool object) {
    Kind k = peek();
    if (k == Kind::End) return syntax("truncated");
    if (k == Kind::Bad) return syntax("not a value");
    if (k != (object ? Kind::Object : Kind::Array)) return type(object ? "not an object" : "not an array");
    if (depth() >= maxDepth_)
        return fail(Code::TooDeep,
                    "nesting deeper than " + std::to_string(maxDepth_) + " at byte " + std::to_string(p_));
    ++p_;
    // The second field says that no member or element has been read yet, so no comma is due.
    open_.push_back({object, true});
    return {};
}

Status Reader::beginObject() {
    return open(true);
}
Status Reader::beginArray() {
    return open(false);
}

// On true the cursor stands after the colon, and the caller must consume the value before calling
// again. On false the closing brace has been consumed and the object popped. A null name still has
// its syntax checked.
Result<bool> Reader::nextMember(std::string* name) {
    if (open_.empty() || !open_.back().object) return syntax("no open object");
    skipSpace();
    if (p_ >= text_.size()) return syntax("truncated object");
    Open& top = open_.back();
    if (text_[p_] == '}') {
        ++p_;
        open_.pop_back();
        return false;
    }
    // The closing brace was looked for before the comma, so {"a":1,} gets past here and fails at
    // the member name.
    if (!top.first) {
        if (text_[p_] != ',') return syntax("expected ',' or '}'");
        ++p_;
        skipSpace();
    }
    if (p_ >= text_.size()) return syntax("truncated object");
    if (text_[p_] != '"') return syntax("expected a member name");
    // With nameEnd_ this spans the name as written, quotes and escapes included.
    nameBegin_ = p_;
    // scanString appends, so a name left from the previous member has to go first.
    if (name) name->clear();
    STORE_TRY(scanString(name));
    nameEnd_ = p_;
    skipSpace();
    if (p_ >= text_.size()) return syntax("truncated object");
    if (text_[p_] != ':') return syntax("expected ':'");
    ++p_;
    top.first = false;
    return true;
}

// Works as nextMember does: true means a value must be read next, false means the array has been
// closed and popped.
Result<bool> Reader::nextElement() {
    if (open_.empty() || open_.back().object) return syntax("no open array");
    skipSpace();
    if (p_ >= text_.size()) return syntax("truncated array");
    Open& top = open_.back();
    if (text_[p_] == ']') {
        ++p_;
        open_.pop_back();
        return false;
    }
    if (!top.first) {
        if (text_[p_] != ',') return syntax("expected ',' or ']'");
        ++p_;
        skipSpace();
        // Without this test [1,] would return true here and fail only at the next read, as "not a
        // value".
        if (p_ < text_.size() && text_[p_] == ']') return syntax("trailing ','");
    }
    top.first = false;
    return true;
}

// Checks the value's syntax in full while discarding it. It loops over open_ instead of calling
// itself, so deep nesting does not use up the call stack. For [1,{}] it opens the array, scans 1,
// opens the object, then closes both in the inner loop and returns at the starting depth.
Status Reader::skipValue() {
    const int outer = depth();
    for (;;) {
        switch (peek()) {
        case Kind::Object:
            STORE_TRY(beginObject());
            break;
        case Kind::Array:
            STORE_TRY(beginArray());
            break;
        case Kind::String:
            STORE_TRY(scanString(nullptr));
            break;
        case Kind::Number: {
            bool integral;
            STORE_TRY(scanNumber(&integral));
            break;
        }
        case Kind::True:
            STORE_TRY(scanLiteral("true"));
            break;
        case Kind::False:
            STORE_TRY(scanLiteral("false"));
            break;
        case Kind::Null:
            STORE_TRY(scanLiteral("null"));
            break;
        case Kind::End:
            return syntax("truncated");
        case Kind::Bad:
            return syntax("not a value");
        }
        // On to the next value inside what is open, closing every container that ends here.
        for (;;) {
            // A scalar at the outer level ends here at once; a container ends here after its
            // closing bracket has been popped.
            if (depth() == outer) return {};
            auto more = open_.back().object ? nextMember() : nextElement();
            if (!more.ok()) return more.error();
            if (more.value()) break;
        }
    }
}

// Skips whatever is left in each container, innermost first, until the given depth is reached. The
// cursor must stand between members or elements: after a member name whose value is unread,
// nextMember would find no comma and fail.
Status Reader::closeTo(int depth) {
    while (this->depth() > depth) {
        bool object = open_.back().object;
        for (;;) {
            auto more = object ? nextMember() : nextElement();
            if (!more.ok()) return more.error();
            if (!more.value()) break;
            STORE_TRY(skipValue());
        }
    }
    return {};
}

// Reading one value does not look at what follows it, so trailing bytes go unnoticed unless this
// is called.
Status Reader::expectEnd() {
    skipSpace();
    if (p_ != text_.size()) return syntax("unexpected bytes after the value");
    return {};
}

// Compares only the word's own length: "truex" passes, and the x is left for the next call to
// refuse.
Status Reader::scanLiteral(std::string_view word) {
    if (text_.substr(p_, word.size()) != word) return syntax("bad literal");
    p_ += word.size();
    return {};
}

// Checks the grammar and moves past the number without computing it. integral goes by spelling, so
// 1.0 and 1e2 do not count as integers though their values are whole. Reading past the end yields
// a null byte, which matches no branch.
Status Reader::scanNumber(bool* integral) {
    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    auto at = [&](size_t i) { return i < text_.size() ? text_[i] : '\0'; };
    *integral = true;
    if (at(p_) == '-') ++p_;
    // A leading zero stands alone: for 01 the scan stops after the 0, and the 1 is left over as an
    // unexpected byte.
    if (at(p_) == '0') {
        ++p_;
    } else if (isDigit(at(p_))) {
        while (isDigit(at(p_)))
            ++p_;
    } else {
        return syntax("bad number");
    }
    if (at(p_) == '.') {
        ++p_;
        *integral = false;
        if (!isDigit(at(p_))) return syntax("bad number");
        while (isDigit(at(p_)))
            ++p_;
    }
    if (at(p_) == 'e' || at(p_) == 'E') {
        ++p_;
        *integral = false;
        if (at(p_) == '+' || at(p_) == '-') ++p_;
        if (!isDigit(at(p_))) return syntax("bad number");
        while (isDigit(at(p_)))
            ++p_;
    }
    return {};
}

// The cursor must be on the opening quote. Decoded text is appended to out; with a null out the
// string is checked and skipped only.
Status Reader::scanString(std::string* out) {
    ++p_; // opening quote
    for (;;) {
        if (p_ >= text_.size()) return syntax("truncated string");
        unsigned char c = static_cast<unsigned char>(text_[p_]);
        if (c == '"') {
            ++p_;
            return {};
        }
        if (c == '\\') {
            STORE_TRY(scanEscape(out));
            continue;
        }
        if (c == '\b' || c == '\t' || c == '\n' || c == '\f' || c == '\r')
            return syntax("unescaped control character in a string");
        size_t len = base::utf8SequenceLength(text_, p_);
        // Carried text is not refused for bad bytes: the byte at the cursor becomes U+FFFD, and
        // scanning resumes one byte later, where a sound sequence may begin.
        if (len == 0 && mode_ == Mode::Carry) {
            if (out) base::appendUtf8(*out, 0xFFFD);
            ++p_;
            continue;
        }
        if (len == 0) return syntax("invalid UTF-8 in a string");
        // A sequence is copied whole, so out does not end in the middle of a character.
        if (out) out->append(text_.substr(p_, len));
        p_ += len;
    }
}

Status Reader::scanEscape(std::string* out) {
    ++p_; // reverse solidus
    if (p_ >= text_.size()) return syntax("truncated escape");
    char e = text_[p_];
    char simple = 0;
    switch (e) {
    case '"':
        simple = '"';
        break;
    case '\\':
        simple = '\\';
        break;
    case '/':
        simple = '/';
        break;
    case 'b':
        simple = '\b';
        break;
    case 'f':
        simple = '\f';
        break;
    case 'n':
        simple = '\n';
        break;
    case 'r':
        simple = '\r';
        break;
    case 't':
        simple = '\t';
        break;
    default:
        break;
    }
    // Zero means that no one-character escape matched, since none of them stands for a null byte.
    if (simple) {
        if (out) *out += simple;
        ++p_;
        return {};
    }
    if (e == 'u') {
        auto hex4 = [&](size_t at) -> int {
            // Four digits must remain in the text; running out gives the same -1 as a digit that
            // is not hexadecimal.
            if (at + 4 > text_.size()) return -1;
            int v = 0;
            for (size_t i = 0; i < 4; ++i) {
                int h = hexValue(text_[at + i]);
                if (h < 0) return -1;
                v = v * 16 + h;
            }
            return v;
        };
        int unit = hex4(p_ + 1);
        if (unit < 0) return syntax("bad \\u escape");
        // Past the u and its four digits, so a second escape, if there is one, starts at the
        // cursor.
        p_ += 5;
        uint32_t cp = uint32_t(unit);
        const bool carry = mode_ == Mode::Carry;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (!carry) return syntax("lone low surrogate");
            cp = 0xFFFD;
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            int low = p_ + 1 < text_.size() && text_[p_] == '\\' && text_[p_ + 1] == 'u' ? hex4(p_ + 2) : -1;
            if ((low < 0xDC00 || low > 0xDFFF) && carry) {
                if (out) base::appendUtf8(*out, 0xFFFD);
                return {}; // what follows is read on its own
            }
            if (low < 0xDC00 || low > 0xDFFF) return syntax("lone high surrogate");
            p_ += 6;
            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200, which
            // is U+1F600.
            cp = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
        }
        if (out) base::appendUtf8(*out, cp);
        return {};
    }
    // The file's own escapes: a reverse solidus before a curly double quote (U+201C, U+201D).
    if (text_.substr(p_, 3) == "\xE2\x80\x9C" || text_.substr(p_, 3) == "\xE2\x80\x9D") {
        // The quote's three bytes are kept and the reverse solidus is dropped.
        if (out) out->append(text_.substr(p_, 3));
        p_ += 3;
        return {};
    }
    return syntax("bad escape");
}

// False leaves the value unread, so the caller can go on to read it as something else. Truncated
// or bad text also gives false, and that next read reports it.
Result<bool> Reader::readNull() {
    if (peek() != Kind::Null) return false;
    STORE_TRY(scanLiteral("null"));
    return true;
}

Result<std::string> Reader::readString() {
    Kind k = peek();
    if (k == Kind::End) return syntax("truncated");
    if (k == Kind::Bad) return syntax("not a value");
    if (k != Kind::String) return type("not a string");
    std::string s;
    STORE_TRY(scanString(&s));
    return s;
}

// A null and an empty string both come back as "", so the caller cannot tell them apart.
Result<std::string> Reader::readText() {
    auto isNull = readNull();
    if (!isNull.ok()) return isNull.error();
    if (isNull.value()) return std::string();
    return readString();
}

Result<bool> Reader::readBool() {
    switch (peek()) {
    case Kind::True:
        STORE_TRY(scanLiteral("true"));
        return true;
    case Kind::False:
        STORE_TRY(scanLiteral("false"));
        return false;
    case Kind::End:
        return syntax("truncated");
    case Kind::Bad:
        return syntax("not a value");
    default:
        return type("not a boolean");
    }
}

Result<int32_t> Reader::readInt() {
    Kind k = peek();
    if (k == Kind::End) return syntax("truncated");
    if (k == Kind::Bad) return syntax("not a value");
    if (k != Kind::Number) return type("not a number");
    size_t begin = p_;
    bool integral;
    STORE_TRY(scanNumber(&integral));
    if (!integral) return type("not an integer");
    std::string_view digits = text_.substr(begin, p_ - begin);
    bool negative = digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        // Tested after each digit, so v stays small enough that the next multiplication cannot
        // overflow 64 bits. The bound is 2^31, not 2^31 - 1, to let the digits of -2147483648
        // through.
        if (v > int64_t(1) << 31) return type("integer out of the 32-bit range");
    }
    if (negative) v = -v;
    // Refuses 2147483648 without a minus, which the bound in the loop admits.
    if (v > INT32_MAX) return type("integer out of the 32-bit range");
    return int32_t(v);
}

// Member names are checked as strings but not compared: the first four values become r, g, b and a
// in the order they stand.
Result<Colour> Reader::readColour() {
    STORE_TRY(beginObject());
    uint8_t channel[4];
    for (int i = 0; i < 4; ++i) {
        auto more = nextMember();
        if (!more.ok()) return more.error();
        if (!more.value()) return type("a colour needs four channels");
        auto v = readInt();
        if (!v.ok()) return v.error();
        if (v.value() < 0 || v.value() > 255) return type("colour channel outside 0..255");
        channel[i] = uint8_t(v.value());
    }
    // This call also consumes the closing brace, without which the object would stay open for the
    // next read.
    auto more = nextMember();
    if (!more.ok()) return more.error();
    if (more.value()) return type("a colour has four channels, not more");
    return Colour{channel[0], channel[1], channel[2], channel[3]};
}

// Null gives an empty optional, which is a success and distinct from an error. The identifier is a
// string in the file, so a bare number is refused.
Result<std::optional<int64_t>> Reader::readReference() {
    auto isNull = readNull();
    if (!isNull.ok()) return isNull.error();
    if (isNull.value()) return std::optional<int64_t>();
    STORE_TRY(beginObject());
    std::string name;
    auto more = nextMember(&name);
    if (!more.ok()) return more.error();
    if (!more.value() || name != kReferenceMember) return type("a reference holds one \"$ref\" member");
    auto id = readString();
    if (!id.ok()) return id.error();
    // Decimal digits with an optional leading minus, within the signed 64-bit range.
    std::string_view s = id.value();
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    // INT64_MAX has 19 digits. Leading zeros count towards the length, so a longer spelling of a
    // small number is refused too.
    if (s.empty() || s.size() > 19) return type("bad reference identifier");
    uint64_t magnitude = 0;
    for (char c : s) {
        if (!isDigit(c)) return type("bad reference identifier");
        magnitude = magnitude * 10 + uint64_t(c - '0'); // 19 digits cannot wrap 64 bits
    }
    // The negative side reaches one further: 9223372036854775808 is accepted only with a minus.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (magnitude > limit) return type("reference identifier out of range");
    // Negated while still unsigned, because the magnitude of INT64_MIN does not fit a signed
    // 64-bit integer.
    int64_t value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    more = nextMember();
    if (!more.ok()) return more.error();
    if (more.value()) return type("a reference holds one member only");
    return std::optional<int64_t>(value);
}

} // namespace store
