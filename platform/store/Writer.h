// Compact JSON writer for the save file: nothing between tokens, the file's own text escapes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Colour.h"

namespace store {

// Text escapes: BS, TAB, LF, FF, CR as \b \t \n \f \r; the quotation mark, solidus, reverse solidus and
// the curly quotes U+201C and U+201D as a reverse solidus followed by the character itself. Everything
// else is written as it is; bytes that are not UTF-8 become U+FFFD so the file always reads back.
class ReferenceTable;

class Writer {
  public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Names the next value inside an object.
    void member(std::string_view name);

    void string(std::string_view s);
    // Text as a string, except empty text, written as null.
    void text(std::string_view s);
    void boolean(bool b);
    void int32(int32_t v);
    void null();
    // {"r":..,"g":..,"b":..,"a":..}
    void colour(Colour c);
    // null, or {"$ref":"<id>"}.
    void reference(std::optional<int64_t> id);

    const std::string& bytes() const { return out_; }
    std::string take() { return std::move(out_); }
    // The table references are written through (none: every reference is written as null).
    void setReferences(const ReferenceTable* table) { references_ = table; }
    const ReferenceTable* references() const { return references_; }

    // `s` as a quoted JSON string with the escapes above.
    static void appendQuoted(std::string& out, std::string_view s);

  private:
    const ReferenceTable* references_ = nullptr;
    void beforeValue();
    std::string out_;
    std::vector<bool> first_; // per open container: nothing written in it yet
    bool named_ = false;      // a member name was just written
};

} // namespace store
