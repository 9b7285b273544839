// Files: saves in SDL's per-user folder (~/.local/share/Brindel/Brindel on Linux) unless the
// command line names one; the shared picture in the XDG cache folder, under brindel/.
// Limits: when no cache folder can be found or made, the picture goes beside the saves.
#include <filesystem>
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace sdl {
namespace {

std::string withoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool makeFolder(const std::string& dir, svc::Log& log, const char* what) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        log.write(std::string("files: could not make the ") + what + " folder " + dir);
        return false;
    }
    return true;
}

} // namespace

std::string xdgCacheBase(const char* xdgCacheHome, const char* home) {
    // Relative values are invalid for XDG variables and are ignored.
    if (xdgCacheHome && xdgCacheHome[0] == '/') return withoutTrailingSlash(xdgCacheHome);
    if (home && home[0] == '/') return withoutTrailingSlash(home) + "/.cache";
    return {};
}

Paths::Paths(svc::Log& log, std::string dataDir) {
    if (dataDir.empty()) {
        if (char* pref = SDL_GetPrefPath("Brindel", "Brindel")) {
            data_ = withoutTrailingSlash(pref);
            SDL_free(pref);
        } else {
            log.write(std::string("files: no per-user folder (") + SDL_GetError() +
                      "); saving in the current folder");
            data_ = std::string(".");
        }
    } else {
        data_ = withoutTrailingSlash(std::move(dataDir));
        if (!makeFolder(data_, log, "save")) data_ = std::string(".");
    }
    std::string base = xdgCacheBase(SDL_getenv("XDG_CACHE_HOME"), SDL_getenv("HOME"));
    if (!base.empty()) {
        cache_ = std::move(base);
        cache_.append("/brindel");
    }
    if (cache_.empty() || !makeFolder(cache_, log, "cache")) cache_ = data_;
}

} // namespace sdl
