// Files: the save store works on emscripten's in-memory file system, and every file that the store
// renames into the data directory is copied into localStorage within that same rename call.
//
// Why localStorage and not IDBFS: setItem is synchronous and atomic per key, so when a save returns it
// is kept, whole or not at all; a tab closed, reloaded or killed in the background right after a save
// still has it. IDBFS only writes to IndexedDB when FS.syncfs runs, asynchronously, after the save has
// returned, and it needs an asynchronous load before the first screen may read the save. The save file
// is a few hundred bytes: far below any localStorage quota.
// An unreadable save file is kept aside the same way (the store renames a fresh copy over
// "brindel.sav.corrupt"), so it has a key of its own and is still there after a reload.
// Limits: when localStorage is refused (some private modes, storage blocked), saves last until the page
// closes; one line is logged and the game goes on.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/PosixFileSystem.h"
#include "platform/web/WebBackend.h"

namespace web {
namespace {

constexpr const char* kKeyPrefix = "brindel/data/";

// Bytes are kept as one char code (0-255) each, so any file, even a broken one, comes back identical.
// clang-format off
EM_JS(int, jsStorageSet, (const char* key, const unsigned char* bytes, int size), {
    try {
        var parts = [];
        for (var i = 0; i < size; i += 8192) {
            parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(size, i + 8192))));
        }
        localStorage.setItem(UTF8ToString(key), parts.join(""));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(int, jsStorageRemove, (const char* key), {
    try {
        localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// Writes every mirrored entry under `dir`, through the file system; -1 when localStorage is unusable.
// clang-format off
EM_JS(int, jsStorageRestore, (const char* prefix, const char* dir), {
    var pre = UTF8ToString(prefix);
    var base = UTF8ToString(dir);
    var restored = 0;
    try {
        var keys = [];
        for (var i = 0; i < localStorage.length; ++i) {
            var k = localStorage.key(i);
            if (k && k.indexOf(pre) === 0) keys.push(k);
        }
        for (var j = 0; j < keys.length; ++j) {
            var name = keys[j].substring(pre.length);
            if (!name || name.indexOf("/") >= 0) continue;
            var text = localStorage.getItem(keys[j]);
            var bytes = new Uint8Array(text.length);
            for (var c = 0; c < text.length; ++c) bytes[c] = text.charCodeAt(c) & 255;
            FS.writeFile(base + "/" + name, bytes);
            ++restored;
        }
        return restored;
    } catch (e) {
        return -1;
    }
});
// clang-format on

base::FileSystem& posix() {
    return base::posixFileSystem();
}

} // namespace

MirroredFileSystem::MirroredFileSystem(std::string dataDir) : dir_(std::move(dataDir)) {}

bool MirroredFileSystem::restore() {
    usable_ = jsStorageRestore(kKeyPrefix, dir_.c_str()) >= 0;
    return usable_;
}

std::string MirroredFileSystem::keyOf(const std::string& path) const {
    if (path.size() <= dir_.size() + 1 || path.compare(0, dir_.size(), dir_) != 0 || path[dir_.size()] != '/')
        return {};
    std::string name = path.substr(dir_.size() + 1);
    if (name.find('/') != std::string::npos) return {};
    return kKeyPrefix + name;
}

base::Result<std::string> MirroredFileSystem::readFile(const std::string& path) {
    return posix().readFile(path);
}
base::Result<int> MirroredFileSystem::openForWrite(const std::string& path) {
    return posix().openForWrite(path);
}
base::Result<size_t> MirroredFileSystem::write(int file, std::string_view data) {
    return posix().write(file, data);
}
base::Status MirroredFileSystem::sync(int file) {
    return posix().sync(file);
}
base::Status MirroredFileSystem::close(int file) {
    return posix().close(file);
}
base::Status MirroredFileSystem::makeDirectory(const std::string& path) {
    return posix().makeDirectory(path);
}
base::Status MirroredFileSystem::syncDirectory(const std::string& path) {
    return posix().syncDirectory(path);
}

// The kept copy is replaced first: if localStorage refuses, the rename fails and both copies keep the
// old file, as the store expects of a failed save.
base::Status MirroredFileSystem::rename(const std::string& from, const std::string& to) {
    std::string key = usable_ ? keyOf(to) : std::string();
    if (!key.empty()) {
        auto bytes = posix().readFile(from);
        if (!bytes.ok()) return bytes.error();
        const std::string& b = bytes.value();
        if (!jsStorageSet(key.c_str(), reinterpret_cast<const unsigned char*>(b.data()), int(b.size())))
            return base::fail(base::Code::Io, "cannot keep " + to + ": the browser refused to store it");
    }
    return posix().rename(from, to);
}

base::Status MirroredFileSystem::remove(const std::string& path) {
    std::string key = usable_ ? keyOf(path) : std::string();
    if (!key.empty()) jsStorageRemove(key.c_str());
    return posix().remove(path);
}

} // namespace web
