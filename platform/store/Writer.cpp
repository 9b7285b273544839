// Writes the save file's compact JSON.
#include "platform/store/Writer.h"

#include "platform/base/Utf8.h"
#include "platform/store/Format.h"

namespace store {

void Writer::appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        switch (c) {
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '"':
        case '/':
        case '\\':
            out += '\\';
            out += c;
            ++i;
            continue;
        // Other control characters reach this point and are written raw, as Reader accepts them
        // inside strings.
        default:
            break;
        }
        size_t len = base::utf8SequenceLength(s, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so valid text right after a bad byte survives. A lone E2
            // 80 at the end therefore becomes two U+FFFD.
            ++i;
            continue;
        }
        std::string_view seq = s.substr(i, len);
        // A curly quote gets a reverse solidus before its three bytes, an escape beyond standard
        // JSON that Reader undoes.
        if (seq == "\xE2\x80\x9C" || seq == "\xE2\x80\x9D") out += '\\';
        out.append(seq);
        i += len;
    }
    out += '"';
}

void Writer::beforeValue() {
    // A value after a member name follows its colon, and member() has already placed any comma.
    // Only array elements need one here; at the top level the stack is empty and nothing is added.
    if (named_) {
        named_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

void Writer::beginObject() {
    beforeValue();
    out_ += '{';
    // Each open container has a flag that stays true until its first item. The parent's flag was
    // already updated by beforeValue, so the end calls only pop their own.
    first_.push_back(true);
}

void Writer::endObject() {
    out_ += '}';
    // Needs a matching beginObject, since popping an empty stack is undefined.
    first_.pop_back();
}

void Writer::beginArray() {
    beforeValue();
    out_ += '[';
    first_.push_back(true);
}

void Writer::endArray() {
    out_ += ']';
    first_.pop_back();
}

void Writer::member(std::string_view name) {
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
    appendQuoted(out_, name);
    out_ += ':';
    // Makes the next value skip its comma: members "r" and "g" holding 1 and 2 come out as
    // {"r":1,"g":2}.
    named_ = true;
}

void Writer::string(std::string_view s) {
    beforeValue();
    appendQuoted(out_, s);
}

void Writer::text(std::string_view s) {
    // Both branches call beforeValue themselves; calling it here as well would add a second comma
    // inside an array.
    if (s.empty())
        null();
    else
        string(s);
}

void Writer::boolean(bool b) {
    beforeValue();
    out_ += b ? "true" : "false";
}

void Writer::int32(int32_t v) {
    beforeValue();
    out_ += std::to_string(v);
}

void Writer::null() {
    beforeValue();
    out_ += "null";
}

void Writer::colour(Colour c) {
    // The member order is part of the format, because readColour takes the four values by position
    // and ignores their names.
    beginObject();
    member("r");
    int32(c.r);
    member("g");
    int32(c.g);
    member("b");
    int32(c.b);
    member("a");
    int32(c.a);
    endObject();
}

void Writer::reference(std::optional<int64_t> id) {
    if (!id) {
        null();
        return;
    }
    beginObject();
    member(kReferenceMember);
    // The id is written as a decimal string, so 7 gives {"$ref":"7"}. A JSON tool that holds
    // numbers as doubles would round ids above 2^53.
    string(std::to_string(*id));
    endObject();
}

} // namespace store
