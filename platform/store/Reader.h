// Pull reader over the save file's JSON: checks every byte it passes, skipped values included, and
// refuses nesting past its limit without recursing into it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Colour.h"
#include "platform/store/Error.h"

namespace store {

// Errors: Syntax for input that is not JSON (or breaks the file's own escapes), TooDeep past the nesting
// limit, Type for well-formed input of another kind than asked. After an error the reader is spent.
//
// Text escapes beyond standard JSON: a reverse solidus before U+201C or U+201D stands for that quote.
// Inside strings, the control characters the writer leaves as they are (all but BS, TAB, LF, FF, CR) are
// taken as themselves.
//
// Carrying (for values the game only copies): the JSON structure is checked as strictly, but the
// contents of strings are not judged (invalid UTF-8, lone surrogate escapes), and nesting may go to
// kMaxCarriedDepth. Decoded text then holds U+FFFD for what is not text.
class ReferenceTable;

class Reader {
  public:
    enum class Kind { Object, Array, String, Number, True, False, Null, End, Bad };
    enum class Mode { Strict, Carry };

    // `text` is a whole file or one value cut out of it; `depth` counts the containers open around it.
    explicit Reader(std::string_view text, int depth = 0, Mode mode = Mode::Strict);

    // Kind of the next value, after skipping whitespace (tab, LF, CR, space).
    Kind peek();
    // Skips whitespace; the offset of the next token.
    size_t mark();
    size_t offset() const { return p_; }
    int depth() const { return base_ + int(open_.size()); }
    // The table references read through (none: every reference reads as empty).
    void setReferences(const ReferenceTable* table) { references_ = table; }
    const ReferenceTable* references() const { return references_; }

    Status beginObject();
    // Moves to the next member of the innermost open object: true with its decoded name (when `name` is
    // given) and the reader at its value; false once the object has closed.
    Result<bool> nextMember(std::string* name = nullptr);
    // Raw bytes of the last member name read, quotes included.
    std::string_view lastNameToken() const { return text_.substr(nameBegin_, nameEnd_ - nameBegin_); }
    Status beginArray();
    // True with the reader at the next element; false once the array has closed.
    Result<bool> nextElement();

    // Skips one value of any shape, checking it; no recursion, however deep it goes.
    Status skipValue();
    // Skips the rest of each container open deeper than `depth` and closes it.
    Status closeTo(int depth);
    // Nothing but whitespace is left.
    Status expectEnd();

    // Consumes a null when one stands next.
    Result<bool> readNull();
    Result<std::string> readString();
    // A string, or null for empty text.
    Result<std::string> readText();
    Result<bool> readBool();
    // An integer literal (no fraction, no exponent) in the 32-bit range.
    Result<int32_t> readInt();
    // Four members, each 0..255, taken by position whatever their names.
    Result<Colour> readColour();
    // null (no element) or {"$ref":"<decimal int64>"}.
    Result<std::optional<int64_t>> readReference();

  private:
    const ReferenceTable* references_ = nullptr;
    struct Open {
        bool object;
        bool first;
    };
    Error syntax(const std::string& what) const;
    Error type(const std::string& what) const;
    Status open(bool object);
    Status scanString(std::string* out);
    Status scanEscape(std::string* out);
    Status scanNumber(bool* integral);
    Status scanLiteral(std::string_view word);
    void skipSpace();

    std::string_view text_;
    size_t p_ = 0;
    int base_ = 0;
    Mode mode_ = Mode::Strict;
    int maxDepth_;
    std::vector<Open> open_;
    size_t nameBegin_ = 0, nameEnd_ = 0;
};

} // namespace store
