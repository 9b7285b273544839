// Files: the save store works on files kept in memory (base::MemoryFileSystem), and every file that
// the store renames into the data directory is copied into localStorage within that same rename call.
//
// Why localStorage and not IndexedDB: setItem is synchronous and atomic per key, so when a save returns
// it is kept, whole or not at all; a tab closed, reloaded or killed in the background right after a save
// still has it. IndexedDB writes only after the save has returned, asynchronously, and needs an
// asynchronous load before the first screen may read the save. The save file is a few hundred bytes:
// far below any localStorage quota. No emscripten file system: the program's loader stays small.
// An unreadable save file is kept aside the same way (the store renames a fresh copy over
// "brindel.sav.corrupt"), so it has a key of its own and is still there after a reload.
// Limits: when localStorage is refused (some private modes, storage blocked), saves last until the page
// closes; one line is logged and the game goes on.
#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/web/WebBackend.h"

extern "C" EMSCRIPTEN_KEEPALIVE void brindel_web_restored(void* files, const char* name, const char* bytes,
                                                          int size) {
    static_cast<web::MirroredFileSystem*>(files)->restored(name, std::string(bytes, std::size_t(size)));
}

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

// Hands every mirrored entry to brindel_web_restored; -1 when localStorage is unusable.
// clang-format off
EM_JS(int, jsStorageRestore, (const char* prefix, void* files), {
    var pre = UTF8ToString(prefix);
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
            var n = lengthBytesUTF8(name) + 1;
            var at = _malloc(n + text.length);
            stringToUTF8(name, at, n);
            for (var c = 0; c < text.length; ++c) HEAPU8[at + n + c] = text.charCodeAt(c) & 255;
            _brindel_web_restored(files, at, at + n, text.length);
            _free(at);
            ++restored;
        }
        return restored;
    } catch (e) {
        return -1;
    }
});
// clang-format on

} // namespace

MirroredFileSystem::MirroredFileSystem(std::string dataDir) : dir_(std::move(dataDir)) {}

bool MirroredFileSystem::restore(const std::string& cacheDir) {
    for (const std::string& dir : {dir_, cacheDir}) {
        for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
            auto made = memory_.makeDirectory(dir.substr(0, slash));
            if (!made.ok()) svc::log("web: " + made.error().message);
            if (slash == std::string::npos) break;
        }
    }
    usable_ = jsStorageRestore(kKeyPrefix, this) >= 0;
    return usable_;
}

void MirroredFileSystem::restored(const std::string& name, std::string bytes) {
    if (auto put = memory_.put(dir_ + "/" + name, std::move(bytes)); !put.ok())
        svc::log("web: " + put.error().message);
}

std::string MirroredFileSystem::keyOf(const std::string& path) const {
    if (path.size() <= dir_.size() + 1 || path.compare(0, dir_.size(), dir_) != 0 || path[dir_.size()] != '/')
        return {};
    std::string name = path.substr(dir_.size() + 1);
    if (name.find('/') != std::string::npos) return {};
    return kKeyPrefix + name;
}

base::Result<std::string> MirroredFileSystem::readFile(const std::string& path) {
    return memory_.readFile(path);
}
base::Result<int> MirroredFileSystem::openForWrite(const std::string& path) {
    return memory_.openForWrite(path);
}
base::Result<size_t> MirroredFileSystem::write(int file, std::string_view data) {
    return memory_.write(file, data);
}
base::Status MirroredFileSystem::sync(int file) {
    return memory_.sync(file);
}
base::Status MirroredFileSystem::close(int file) {
    return memory_.close(file);
}
base::Status MirroredFileSystem::makeDirectory(const std::string& path) {
    return memory_.makeDirectory(path);
}
base::Status MirroredFileSystem::syncDirectory(const std::string& path) {
    return memory_.syncDirectory(path);
}

// The kept copy is replaced first: if localStorage refuses, the rename fails and both copies keep the
// old file, as the store expects of a failed save.
base::Status MirroredFileSystem::rename(const std::string& from, const std::string& to) {
    std::string key = usable_ ? keyOf(to) : std::string();
    if (!key.empty()) {
        auto bytes = memory_.readFile(from);
        if (!bytes.ok()) return bytes.error();
        const std::string& b = bytes.value();
        if (!jsStorageSet(key.c_str(), reinterpret_cast<const unsigned char*>(b.data()), int(b.size())))
            return base::fail(base::Code::Io, "cannot keep " + to + ": the browser refused to store it");
    }
    return memory_.rename(from, to);
}

base::Status MirroredFileSystem::remove(const std::string& path) {
    std::string key = usable_ ? keyOf(path) : std::string();
    if (!key.empty()) jsStorageRemove(key.c_str());
    return memory_.remove(path);
}

} // namespace web
