// Present: the framebuffer on the page's <canvas>, whose bitmap has one pixel per device pixel (CSS
// size x devicePixelRatio, exact where the browser reports device-pixel boxes), so text stays crisp.
// Only the rectangle the engine redrew is copied. Follows resizes and rotation.
#include <emscripten.h>

#include "platform/web/WebBackend.h"

extern "C" EMSCRIPTEN_KEEPALIVE void brindel_web_resized(int pixelWidth, int pixelHeight, double cssWidth,
                                                         double cssHeight) {
    web::Backend::current().resized(pixelWidth, pixelHeight, cssWidth, cssHeight);
}

namespace web {
namespace {

// clang-format off
EM_JS(void, jsInstallPresent, (), {
    var canvas = document.getElementById("canvas");
    Module.brindelCanvas = canvas;
    Module.brindelCtx = canvas.getContext("2d", {alpha: false});
    /* What the canvas shows, for the tests and the share: RGBA rows from the top. */
    Module.brindelReadCanvas = function(x, y, w, h) { return Module.brindelCtx.getImageData(x, y, w, h).data; };
    var exact = null; /* device pixels, from the observer when the browser gives them */
    function report() {
        var r = canvas.getBoundingClientRect();
        var ratio = window.devicePixelRatio || 1;
        var w = Math.round(r.width * ratio);
        var h = Math.round(r.height * ratio);
        /* The observer's device pixels avoid rounding blur; trusted only when they agree with the
           ratio (some emulated devices report CSS pixels there). */
        if (exact && Math.abs(exact[0] - r.width * ratio) < 1.5 && Math.abs(exact[1] - r.height * ratio) < 1.5) {
            w = exact[0];
            h = exact[1];
        }
        _brindel_web_resized(Math.max(1, w), Math.max(1, h), r.width, r.height);
    }
    Module.brindelMeasure = report;
    if (typeof ResizeObserver !== "undefined") {
        var observer = new ResizeObserver(function(entries) {
            var box = entries[entries.length - 1].devicePixelContentBoxSize;
            exact = box && box[0] ? [box[0].inlineSize, box[0].blockSize] : null;
            report();
        });
        /* Browsers without device-pixel boxes refuse the option: observe the CSS box then. */
        try {
            observer.observe(canvas, {box: "device-pixel-content-box"});
        } catch (e) {
            observer.observe(canvas);
        }
    } else {
        window.addEventListener("resize", report);
        window.addEventListener("orientationchange", report);
    }
    report();
});
// clang-format on

// Setting the size clears the bitmap; the caller draws the whole frame right after, in the same task.
// clang-format off
EM_JS(void, jsSetCanvasSize, (int w, int h), {
    var canvas = Module.brindelCanvas;
    canvas.width = w;
    canvas.height = h;
});
// clang-format on

// The ImageData is a view over wasm memory: it is made again when the framebuffer moves or
// changes size, and when memory grows (the old buffer is then detached).
// clang-format off
EM_JS(void, jsBlit, (const uint8_t* pixels, int fbw, int fbh, int x, int y, int w, int h), {
    var ctx = Module.brindelCtx;
    if (!ctx) return;
    var img = Module.brindelImage;
    if (!img || img.width !== fbw || img.height !== fbh || Module.brindelImageAt !== pixels ||
        img.data.buffer !== HEAPU8.buffer) {
        img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, fbw * fbh * 4), fbw, fbh);
        Module.brindelImage = img;
        Module.brindelImageAt = pixels;
    }
    ctx.putImageData(img, 0, 0, x, y, w, h);
});
// clang-format on

} // namespace

void Backend::installPresent() {
    jsInstallPresent();
}

void Backend::resized(int pixelWidth, int pixelHeight, double cssWidth, double cssHeight) {
    cssW_ = cssWidth;
    cssH_ = cssHeight;
    if (pixelWidth == pw_ && pixelHeight == ph_) {
        syncTextInput(); // the canvas may have moved without changing size
        return;
    }
    pw_ = pixelWidth;
    ph_ = pixelHeight;
    jsSetCanvasSize(pw_, ph_);
    engine_.setPixelSize(pw_, ph_, float(pixelsPerCssX()));
    if (engine_.scene()) runFrame();
}

void Backend::blit(const gfx::IRect& r) {
    const gfx::Framebuffer& fb = engine_.framebuffer();
    if (r.empty() || fb.width <= 0 || fb.height <= 0 || fb.pixels.empty()) return;
    gfx::IRect clip = gfx::intersect(r, fb.bounds());
    if (clip.empty()) return;
    jsBlit(fb.pixels.data(), fb.width, fb.height, clip.x, clip.y, clip.w, clip.h);
}

void Backend::blitAll() {
    blit(engine_.framebuffer().bounds());
}

} // namespace web
