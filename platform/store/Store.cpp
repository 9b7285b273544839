// Loads read the whole file and check it before use; saves compose the new file in memory, check it
// reads back, and only then touch the disk.
#include "platform/store/Store.h"

#include <unistd.h>

#include "platform/store/Format.h"
#include "platform/store/SaveFile.h"

namespace store {

namespace {
// Two copies of the game on one folder each write a temporary file of their own.
std::string temporaryName(const std::string& path) {
    // The name extends the save path, so the temporary file lies in the same directory and the
    // rename stays within one file system. Process 4211 saving "game.json" writes
    // "game.json.tmp.4211".
    return path + ".tmp." + std::to_string(long(::getpid()));
}
} // namespace

Store::Store(std::string path, FileSystem& fs) : path_(std::move(path)), fs_(&fs) {}

Result<bool> Store::hasKey(std::string_view key) const {
    auto bytes = fs_->readFile(path_);
    if (!bytes.ok()) {
        // Only a missing file counts as "no such key"; other read failures are passed on, so a
        // caller does not take an unreadable save for an empty one.
        if (bytes.error().code == Code::NotFound) return false;
        return bytes.error();
    }
    auto file = SaveFile::parse(std::move(bytes.value()));
    if (!file.ok()) return file.error();
    return file->find(key) != nullptr;
}

Status Store::load(std::string_view key, std::string_view tag,
                   const std::function<Status(Reader&)>& read) const {
    auto bytes = fs_->readFile(path_);
    if (!bytes.ok()) return bytes.error();
    auto file = SaveFile::parse(std::move(bytes.value()));
    if (!file.ok()) return file.error();
    // `entry` points into `file`, and the reader views its bytes, so both are usable only until
    // load returns. A callback must copy out whatever it wants to keep.
    const SaveFile::Entry* entry = file->find(key);
    if (!entry) return fail(Code::NotFound, "no entry '" + std::string(key) + "'");
    return file->readEntry(*entry, tag, [&](Reader& r) {
        // The table is set before the callback runs, since references read without one come back
        // empty.
        r.setReferences(references_);
        return read(r);
    });
}

Result<bool> Store::loadBool(std::string_view key, std::string_view tag) const {
    bool value = false;
    STORE_TRY(load(key, tag, [&](Reader& r) -> Status {
        auto v = r.readBool();
        if (!v.ok()) return v.error();
        // This can be set and the load still fail, when closeEntry finds members after the value.
        // STORE_TRY then returns the error and the value is dropped.
        value = v.value();
        return {};
    }));
    return value;
}

Result<int32_t> Store::loadInt(std::string_view key, std::string_view tag) const {
    int32_t value = 0;
    STORE_TRY(load(key, tag, [&](Reader& r) -> Status {
        auto v = r.readInt();
        if (!v.ok()) return v.error();
        value = v.value();
        return {};
    }));
    return value;
}

Status Store::saveBool(std::string_view key, std::string_view tag, bool value) {
    return save(key, tag, [&](Writer& w) -> Status {
        w.boolean(value);
        return {};
    });
}

Status Store::saveInt(std::string_view key, std::string_view tag, int32_t value) {
    return save(key, tag, [&](Writer& w) -> Status {
        w.int32(value);
        return {};
    });
}

Status Store::save(std::string_view key, std::string_view tag, const std::function<Status(Writer&)>& write) {
    Writer w;
    w.setReferences(references_);
    w.beginObject();
    w.member(kTypeMember);
    w.string(tag);
    w.member(kValueMember);
    // A failing callback ends the save here, before any file is read or written.
    STORE_TRY(write(w));
    w.endObject();

    // The new entry goes first, which lets each carried entry simply put a comma before itself.
    // Saving "b" over a file holding "a" and "b" gives {"b":new,"a":old}.
    std::string out = "{";
    Writer::appendQuoted(out, key);
    out += ':';
    out += w.bytes();

    auto old = fs_->readFile(path_);
    if (old.ok()) {
        // parse gets a copy, because the original bytes are still needed for the ".corrupt" file
        // if parsing fails.
        auto file = SaveFile::parse(old.value());
        if (file.ok()) {
            for (const SaveFile::Entry& e : file->entries()) {
                // Decoded keys are compared, so an old entry is replaced even if its key was
                // escaped differently. Every duplicate of the key is dropped too.
                if (e.key == key) continue;
                out += ',';
                // The raw key token and value are copied without decoding, so entries holding text
                // the strict reader would refuse come through unchanged.
                out += file->keyToken(e);
                out += ':';
                out += file->value(e);
            }
        } else {
            // Keep what cannot be read, then start afresh with the new entry alone.
            if (auto s = replaceFile(path_ + ".corrupt", old.value()); !s.ok())
                return fail(Code::Io, "unreadable save file (" + file.error().message +
                                          ") could not be kept aside: " + s.error().message);
        }
    } else if (old.error().code != Code::NotFound) {
        // A file that exists but could not be read must not be replaced, as its other entries
        // would be lost.
        return old.error();
    }
    out += '}';

    // Never write what would not read back (a value nested too deep, a serializer writing two values).
    auto check = SaveFile::parse(out);
    Status strict = check.ok() ? Status() : Status(check.error());
    if (check.ok()) {
        // parse uses Carry mode, which does not judge text, so the new value is walked again with
        // a strict reader. front() exists because the new entry is first in `out`. Carried entries
        // are left out of this pass; otherwise odd text in one of them would block every save.
        // Depth 1 stands for the file's outer object.
        Reader r(check->value(check->entries().front()), 1);
        strict = r.skipValue();
        if (strict.ok()) strict = r.expectEnd();
    }
    if (!strict.ok())
        return fail(Code::Type,
                    "the value of '" + std::string(key) + "' cannot be stored: " + strict.error().message);
    return replaceFile(path_, out);
}

Status Store::replaceFile(const std::string& path, std::string_view bytes) {
    // The temporary name comes from path_ even when the target is the ".corrupt" copy. The two
    // writes of one save run one after the other, so they can share it.
    return base::replaceFile(*fs_, path, bytes, temporaryName(path_));
}

} // namespace store
