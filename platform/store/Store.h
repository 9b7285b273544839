// The key-value save store: one JSON file of typed entries, read tolerantly, replaced atomically.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/Error.h"
#include "platform/store/FileSystem.h"
#include "platform/store/Reader.h"
#include "platform/store/RecordSaveType.h"
#include "platform/store/Writer.h"

namespace store {

// File: {"<key>":{"__type":"<tag>","value":<value>},...} with nothing between tokens.
//
// Reading: a missing file or key is NotFound; a file whose structure is broken anywhere (not JSON,
// truncated, nesting past kMaxCarriedDepth) fails every key with Syntax or TooDeep, never a partial
// result; an entry whose own layout, tag, text or value is wrong fails only that key, and an entry the
// game does not read is never judged on its text. A leading byte order mark is skipped. A left-over
// temporary file is never read.
//
// Saving writes "<file>.tmp.<process id>", created afresh (never through a link, never shared with
// another copy of the game), with the saved entry first and every other entry copied byte for byte in
// file order, flushes it, renames it over the file and flushes the directory. Any failure leaves the old
// file as it was and removes the temporary file where it can. An unreadable old file is first kept
// aside as "<file>.corrupt" (the same way: a fresh temporary file renamed over an earlier copy), then
// replaced by a file holding just the new entry. Something other than a regular file at the save path
// (a link, a FIFO, a directory) is Refused before any blocking open, and neither read nor replaced.
class ReferenceTable;

class Store {
  public:
    explicit Store(std::string path, FileSystem& fs = posixFileSystem());
    const std::string& path() const { return path_; }

    // True when the file holds an entry under the key; false when the file or the key is missing;
    // an error when the file cannot be read.
    Result<bool> hasKey(std::string_view key) const;

    Result<bool> loadBool(std::string_view key, std::string_view tag) const;
    Result<int32_t> loadInt(std::string_view key, std::string_view tag) const;
    // An ordered list of records (null items allowed) through the registered serializer of T.
    template <class T>
    Result<std::vector<std::shared_ptr<T>>> loadRecords(std::string_view key, std::string_view tag) const;

    Status saveBool(std::string_view key, std::string_view tag, bool value);
    Status saveInt(std::string_view key, std::string_view tag, int32_t value);
    template <class T>
    Status saveRecords(std::string_view key, std::string_view tag,
                       const std::vector<std::shared_ptr<T>>& list);

    // General forms. `read` gets a reader at the stored value and must consume exactly it; `write` must
    // write exactly one value.
    Status load(std::string_view key, std::string_view tag, const std::function<Status(Reader&)>& read) const;
    Status save(std::string_view key, std::string_view tag, const std::function<Status(Writer&)>& write);

    // The table record references are read and written through (none: they read empty, write null).
    void setReferences(const ReferenceTable* table) { references_ = table; }

  private:
    // Writes a temporary file of this process's own beside the save file and renames it over `path`.
    Status replaceFile(const std::string& path, std::string_view bytes);

    std::string path_;
    FileSystem* fs_;
    const ReferenceTable* references_ = nullptr;
};

template <class T>
Result<std::vector<std::shared_ptr<T>>> Store::loadRecords(std::string_view key, std::string_view tag) const {
    const RecordSaveType<T>* saveType = saveTypeFor<T>();
    if (!saveType) return fail(Code::NoSaveType, "no serializer registered for this record type");
    std::vector<std::shared_ptr<T>> list;
    STORE_TRY(load(key, tag, [&](Reader& r) -> Status {
        STORE_TRY(r.beginArray());
        for (;;) {
            auto more = r.nextElement();
            if (!more.ok()) return more.error();
            if (!more.value()) return {};
            auto isNull = r.readNull();
            if (!isNull.ok()) return isNull.error();
            if (isNull.value()) {
                list.push_back(nullptr);
                continue;
            }
            const int depth = r.depth();
            STORE_TRY(r.beginObject());
            auto record = saveType->read(r);
            if (!record.ok()) return record.error();
            STORE_TRY(r.closeTo(depth)); // a serializer that stopped early leaves the rest unread
            list.push_back(std::move(record.value()));
        }
    }));
    return list;
}

template <class T>
Status Store::saveRecords(std::string_view key, std::string_view tag,
                          const std::vector<std::shared_ptr<T>>& list) {
    const RecordSaveType<T>* saveType = saveTypeFor<T>();
    if (!saveType) return fail(Code::NoSaveType, "no serializer registered for this record type");
    return save(key, tag, [&](Writer& w) -> Status {
        w.beginArray();
        for (const auto& record : list) {
            if (!record) {
                w.null();
                continue;
            }
            w.beginObject();
            saveType->write(*record, w);
            w.endObject();
        }
        w.endArray();
        return {};
    });
}

} // namespace store
