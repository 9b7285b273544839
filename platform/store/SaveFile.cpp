// Splits a save file into entries after checking all of it.
#include "platform/store/SaveFile.h"

#include "platform/store/Format.h"

namespace store {

namespace {
// A well-formed value of the wrong kind where the layout wants an object is a layout break.
Error asLayout(Error e, const std::string& what) {
    // Only Type is turned into Syntax, with the reader's message kept in brackets. Syntax and
    // TooDeep pass through unchanged, so a caller can still tell excessive nesting from a broken
    // layout.
    if (e.code == Code::Type) return fail(Code::Syntax, what + " (" + e.message + ")");
    return e;
}
} // namespace

Result<SaveFile> SaveFile::parse(std::string bytes) {
    SaveFile f;
    f.bytes_ = std::move(bytes);
    // The view must be taken after the move, because it has to point into the buffer that f keeps.
    std::string_view text = f.bytes_;
    const size_t skipped =
        text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    // Entries are only split here: what the game reads is checked strictly when it reads it.
    Reader r(text.substr(skipped), 0, Reader::Mode::Carry);
    if (auto s = r.beginObject(); !s.ok()) return asLayout(s.error(), "the save file is not one object");
    for (;;) {
        Entry e;
        auto more = r.nextMember(&e.key);
        if (!more.ok()) return more.error();
        if (!more.value()) break;
        std::string_view token = r.lastNameToken();
        // The token is a view into bytes_, so the pointer difference is already a file offset.
        // mark() and offset() count from after the byte order mark and need `skipped` added: with
        // a 3-byte mark, reader offset 5 is file offset 8. Entries store offsets rather than
        // views, so they stay valid when the SaveFile is moved.
        e.keyBegin = size_t(token.data() - f.bytes_.data());
        e.keyEnd = e.keyBegin + token.size();
        // mark() skips whitespace first, so the slice starts at the value's own first byte. It has
        // to run before skipValue moves the reader past the value.
        e.valueBegin = skipped + r.mark();
        STORE_TRY(r.skipValue());
        e.valueEnd = skipped + r.offset();
        f.entries_.push_back(std::move(e));
    }
    // Anything but whitespace after the closing brace fails the whole file.
    STORE_TRY(r.expectEnd());
    return f;
}

const SaveFile::Entry* SaveFile::find(std::string_view key) const {
    // When a key stands twice, the earlier entry is the one read.
    for (const Entry& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}

std::string_view SaveFile::keyToken(const Entry& e) const {
    return std::string_view(bytes_).substr(e.keyBegin, e.keyEnd - e.keyBegin);
}

std::string_view SaveFile::value(const Entry& e) const {
    return std::string_view(bytes_).substr(e.valueBegin, e.valueEnd - e.valueBegin);
}

Status SaveFile::openEntry(Reader& r, const Entry& e, std::string_view tag) const {
    const std::string where = "entry '" + e.key + "'";
    if (auto s = r.beginObject(); !s.ok()) return asLayout(s.error(), where + " is not an object");
    std::string name;
    auto more = r.nextMember(&name);
    if (!more.ok()) return more.error();
    // The tag must be the first member and the value the second; an empty object or another order
    // is a Syntax error.
    if (!more.value() || name != kTypeMember)
        return fail(Code::Syntax, where + " does not start with \"__type\"");
    auto stored = r.readString();
    if (!stored.ok()) return asLayout(stored.error(), where + " has a type tag that is not a string");
    more = r.nextMember(&name);
    if (!more.ok()) return more.error();
    if (!more.value() || name != kValueMember)
        return fail(Code::Syntax, where + " has no \"value\" after its tag");
    // The tag is compared only once the value member has been found, so a broken layout is
    // reported as Syntax even when the tag is wrong too. On success the reader stands at the
    // value.
    if (stored.value() != tag)
        return fail(Code::Type,
                    where + " holds a '" + stored.value() + "', not a '" + std::string(tag) + "'");
    return {};
}

Status SaveFile::closeEntry(Reader& r, const Entry& e) const {
    // readEntry starts the reader at depth 1 and the entry's object makes it 2. A callback that
    // leaves an array open stands at 3, and one that closes the entry itself stands at 1.
    if (r.depth() != 2) return fail(Code::Type, "entry '" + e.key + "' was not read to its end");
    auto more = r.nextMember();
    if (!more.ok()) return more.error();
    if (more.value()) return fail(Code::Syntax, "entry '" + e.key + "' has members after \"value\"");
    return r.expectEnd();
}

} // namespace store
