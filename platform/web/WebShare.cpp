// Share: the picture is encoded by the browser (canvas.toDataURL, synchronous, so the share that follows
// stays inside the tap's user gesture) and written to the files in memory; the share sheet is the
// Web Share API with the PNG file and the message. Where files cannot be shared (desktop browsers, old
// phones) the picture is downloaded and the message copied to the clipboard, with a short notice.
// A share of a message alone (an address to pass on) goes to the share sheet as text, else to the
// clipboard with a notice.
// Limits: the subject is not sent: a Web Share title is not a mail subject everywhere, and some
// targets show it as an extra line over the message.
#include <emscripten.h>

#include <cstdlib>

#include "platform/base/PosixFileSystem.h"
#include "platform/web/WebBackend.h"

namespace web {
namespace {

// The PNG's bytes (malloc'd, *size of them), or 0.
// clang-format off
EM_JS(uint8_t*, jsEncodePicture, (const uint8_t* rgba, int width, int height, int* size), {
    try {
        var canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        var ctx = canvas.getContext("2d");
        var img = ctx.createImageData(width, height);
        var d = img.data;
        d.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
        for (var o = 3; o < d.length; o += 4) d[o] = 255; // the picture is opaque whatever the frame holds
        ctx.putImageData(img, 0, 0);
        var url = canvas.toDataURL("image/png");
        var comma = url.indexOf(",");
        if (url.indexOf("data:image/png") !== 0 || comma < 0) return 0;
        var bin = atob(url.substring(comma + 1));
        var at = _malloc(Math.max(1, bin.length));
        for (var j = 0; j < bin.length; ++j) HEAPU8[at + j] = bin.charCodeAt(j);
        HEAP32[size >> 2] = bin.length;
        return at;
    } catch (e) {
        console.warn("picture: " + e);
        return 0;
    }
});
// clang-format on

// 1: the share sheet opened, 2: downloaded and copied instead, 0: failed.
// clang-format off
EM_JS(int, jsShare, (const char* png, int size, const char* fileName, const char* text, const char* notice), {
    var message = UTF8ToString(text);
    var name = UTF8ToString(fileName);
    var file;
    try {
        file = new File([HEAPU8.slice(png, png + size)], name, {type: "image/png"});
    } catch (e) {
        console.warn("share: " + e);
        return 0;
    }
    var noticeText = UTF8ToString(notice);
    function fallback() {
        var url = URL.createObjectURL(file);
        var a = document.createElement("a");
        a.href = url;
        a.download = name;
        a.style.display = "none";
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(message).catch(function() {});
        }
        var box = document.getElementById("notice");
        if (box) {
            box.textContent = noticeText;
            box.classList.add("shown");
            clearTimeout(Module.brindelNoticeTimer);
            Module.brindelNoticeTimer = setTimeout(function() { box.classList.remove("shown"); }, 3500);
        }
        Module.brindelDownloads = (Module.brindelDownloads || 0) + 1;
    }
    var data = {files: [file], text: message};
    if (navigator.share && navigator.canShare && navigator.canShare(data)) {
        navigator.share(data).catch(function(e) {
            /* Closing the sheet is the player saying no; any other refusal falls back. */
            if (!e || e.name !== "AbortError") fallback();
        });
        return 1;
    }
    fallback();
    return 2;
});
// clang-format on

// 1: the share sheet opened, 2: copied instead.
// clang-format off
EM_JS(int, jsShareText, (const char* text, const char* notice), {
    var message = UTF8ToString(text);
    var noticeText = UTF8ToString(notice);
    function fallback() {
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(message).catch(function() {});
        }
        var box = document.getElementById("notice");
        if (box) {
            box.textContent = noticeText;
            box.classList.add("shown");
            clearTimeout(Module.brindelNoticeTimer);
            Module.brindelNoticeTimer = setTimeout(function() { box.classList.remove("shown"); }, 3500);
        }
    }
    var data = {text: message};
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
        navigator.share(data).catch(function(e) {
            if (!e || e.name !== "AbortError") fallback();
        });
        return 1;
    }
    fallback();
    return 2;
});
// clang-format on

} // namespace

svc::Status Backend::writeFrame(const std::string& path, const gfx::Framebuffer& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < std::size_t(frame.width) * std::size_t(frame.height) * 4)
        return base::fail(base::Code::Failed, "web: no picture for " + path);
    int size = 0;
    uint8_t* png = jsEncodePicture(frame.pixels.data(), frame.width, frame.height, &size);
    if (!png) return base::fail(base::Code::Failed, "web: the browser could not encode " + path);
    std::string bytes(reinterpret_cast<const char*>(png), std::size_t(size));
    std::free(png);
    // Under a name of its own and renamed, like every picture the game writes.
    return base::replaceFile(files_, path, bytes, path + ".tmp");
}

svc::Status Backend::show(const svc::ShareRequest& request) {
    if (request.files.empty()) {
        if (request.text.empty()) return base::fail(base::Code::Failed, "web: nothing to share");
        if (!jsShareText(request.text.c_str(), "Message copié : colle-le où tu veux !"))
            return base::fail(base::Code::Failed, "web: the message could not be shared");
        return {};
    }
    auto png = files_.readFile(request.files.front());
    if (!png.ok()) return png.error();
    int r =
        jsShare(reinterpret_cast<const char*>(png.value().data()), int(png.value().size()), "shared img.png",
                request.text.c_str(), "Image téléchargée, message copié : colle-le où tu veux !");
    if (!r) return base::fail(base::Code::Failed, "web: the picture could not be shared");
    return {};
}

} // namespace web
