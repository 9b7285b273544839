// A save file's bytes checked once as a whole and split into entries, each kept as it stands.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Error.h"
#include "platform/store/Reader.h"

namespace store {

// The file is one JSON object whose members are the entries, after a byte order mark if one stands
// first. Its structure is checked from end to end before any entry is used: a break anywhere (not JSON,
// truncated, nesting past kMaxCarriedDepth) makes the whole file unreadable (Syntax or TooDeep), since
// entry boundaries past a break cannot be trusted. What strings hold is not judged here (an entry the
// game does not know is carried as it stands, odd text and all); the layout and text of one entry's
// value are checked strictly only when that entry is read, so a wrong entry spoils only itself.
class SaveFile {
  public:
    struct Entry {
        std::string key; // decoded
        size_t keyBegin, keyEnd, valueBegin, valueEnd;
    };

    static Result<SaveFile> parse(std::string bytes);

    const std::string& bytes() const { return bytes_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // The first entry under the key, or null.
    const Entry* find(std::string_view key) const;
    // The key token and the value as they stand in the file.
    std::string_view keyToken(const Entry& e) const;
    std::string_view value(const Entry& e) const;

    // Checks the entry's layout ({"__type":<tag>,"value":...}) and its tag, then hands a reader at the
    // stored value to `read`, which must consume exactly that value.
    template <class ReadValue>
    Status readEntry(const Entry& e, std::string_view tag, ReadValue&& read) const {
        Reader r(value(e), 1);
        STORE_TRY(openEntry(r, e, tag));
        STORE_TRY(read(r));
        return closeEntry(r, e);
    }

  private:
    Status openEntry(Reader& r, const Entry& e, std::string_view tag) const;
    Status closeEntry(Reader& r, const Entry& e) const;

    std::string bytes_;
    std::vector<Entry> entries_;
};

} // namespace store
