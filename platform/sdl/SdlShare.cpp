// Share: no share sheet on desktop. Copies the message text to the clipboard and opens the picture
// (already written by the game into the cache folder) in the default image viewer, then logs both.
// Limits: the subject is not used; only the first file is opened; whether a viewer exists is up to
// the system (SDL_OpenURL cannot tell).
#include <filesystem>
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace sdl {

std::string fileUrl(std::string_view absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : absolutePath) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

svc::Status Share::show(const svc::ShareRequest& request) {
    bool ok = true;
    if (!request.text.empty()) {
        if (SDL_SetClipboardText(request.text.c_str()) == 0) {
            log_.write("share: message copied to the clipboard");
        } else {
            log_.write(std::string("share: could not copy the message: ") + SDL_GetError());
            ok = false;
        }
    }
    if (!request.files.empty()) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(request.files.front(), ec);
        std::string url = fileUrl(ec ? request.files.front() : p.string());
        if (SDL_OpenURL(url.c_str()) == 0) {
            log_.write("share: opened " + url);
        } else {
            log_.write("share: could not open " + url + ": " + SDL_GetError());
            ok = false;
        }
    }
    if (request.text.empty() && request.files.empty())
        return base::fail(base::Code::Failed, "nothing to share");
    if (!ok) return base::fail(base::Code::Failed, "share: the message or the picture did not go");
    return {};
}

} // namespace sdl
