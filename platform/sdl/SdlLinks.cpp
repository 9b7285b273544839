// Links: opens web addresses in the system's browser through SDL_OpenURL.
// Limits: only http and https; anything else (file:, javascript:, a bare word) is refused, since
// the desktop opener would happily launch local files or programs.
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace sdl {

bool isWebAddress(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    size_t rest;
    if (startsWithNoCase("https://"))
        rest = 8;
    else if (startsWithNoCase("http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false; // no host
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

svc::Status Links::open(std::string_view url) {
    if (!isWebAddress(url)) {
        std::string shown(url.substr(0, 200));
        for (char& c : shown)
            if ((unsigned char)c < 0x20 || c == 0x7f) c = '?'; // one log line, whatever was asked
        const std::string line = "links: refused to open \"" + shown + "\" (not an http or https address)";
        log_.write(line);
        return base::fail(base::Code::Failed, line);
    }
    std::string u(url);
    if (SDL_OpenURL(u.c_str()) != 0) {
        const std::string line = "links: could not open " + u + ": " + SDL_GetError();
        log_.write(line);
        return base::fail(base::Code::Failed, line);
    }
    log_.write("links: opened " + u);
    return {};
}

} // namespace sdl
