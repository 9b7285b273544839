// Canvas 2D drawing of the runs the game's font lacks; see WebTextFallback.h.
#include "platform/web/WebTextFallback.h"

#include <emscripten.h>

#include <string>

namespace web {
namespace {
// clang-format off
EM_JS(double, jsTextMeasure, (const char* text, int len, double em), {
    const c = Module.__textCanvas || (Module.__textCanvas = (typeof OffscreenCanvas !== "undefined")
        ? new OffscreenCanvas(1, 1) : document.createElement("canvas"));
    const ctx = c.getContext("2d");
    if (!ctx) return 0;
    ctx.font = "bold " + em + "px sans-serif";
    ctx.direction = "ltr";
    return ctx.measureText(UTF8ToString(text, len)).width;
});

// Draws the run on the shared canvas and keeps its pixels for jsTextCopy; writes width, height,
// baseline and pen column to out[0..3] and the advance to adv.
EM_JS(int, jsTextDraw, (const char* text, int len, double em, int r, int g, int b, int a, int* out,
                        double* adv), {
    const c = Module.__textCanvas || (Module.__textCanvas = (typeof OffscreenCanvas !== "undefined")
        ? new OffscreenCanvas(1, 1) : document.createElement("canvas"));
    let ctx = c.getContext("2d", { willReadFrequently: true });
    if (!ctx) return 0;
    const s = UTF8ToString(text, len), font = "bold " + em + "px sans-serif";
    ctx.font = font;
    ctx.direction = "ltr";
    const m = ctx.measureText(s);
    const left = Math.ceil(Math.max(0, m.actualBoundingBoxLeft || 0)) + 1;
    const right = Math.ceil(Math.max(m.width, m.actualBoundingBoxRight || 0)) + 1;
    const up = Math.ceil(m.actualBoundingBoxAscent || em) + 1;
    const down = Math.ceil(m.actualBoundingBoxDescent || 0) + 1;
    const w = left + right, h = up + down;
    if (!(w > 0 && h > 0) || w * h > 16e6) return 0;
    c.width = w;
    c.height = h; // also resets the context's state
    ctx.font = font;
    ctx.direction = "ltr";
    ctx.textBaseline = "alphabetic";
    ctx.fillStyle = "rgba(" + r + "," + g + "," + b + "," + (a / 255) + ")";
    ctx.clearRect(0, 0, w, h);
    ctx.fillText(s, left, up);
    Module.__textPixels = ctx.getImageData(0, 0, w, h).data;
    HEAP32[(out >> 2) + 0] = w;
    HEAP32[(out >> 2) + 1] = h;
    HEAP32[(out >> 2) + 2] = up;
    HEAP32[(out >> 2) + 3] = left;
    HEAPF64[adv >> 3] = m.width;
    return 1;
});

// Second half of the hand-over from jsTextDraw: the buffer's size is known only once the run is
// drawn, so the pixels wait in Module.__textPixels while C++ makes room. They are copied only if
// the byte count matches exactly, and dropped either way, so each draw can be copied once.
EM_JS(void, jsTextCopy, (unsigned char* dst, int bytes), {
    const px = Module.__textPixels;
    if (px && px.length === bytes) HEAPU8.set(px, dst);
    Module.__textPixels = null;
});
// clang-format on
} // namespace

// Uses the same bold font string as jsTextDraw, so the width agrees with the advance render
// reports. Without a 2D context the width is 0.
float CanvasTextFallback::measure(std::string_view utf8, float em) {
    const std::string s(utf8);
    return float(jsTextMeasure(s.data(), int(s.size()), double(em)));
}

// Draw, size the buffer, then copy, in that order, with no other draw in between since the pixels
// wait in a single shared slot.
bool CanvasTextFallback::render(std::string_view utf8, float em, gfx::RGBA color, gfx::RunImage& out) {
    const std::string s(utf8);
    int dims[4] = {0, 0, 0, 0};
    double advance = 0;
    // Cleared before drawing, so a failed draw leaves an empty image and not the previous run's.
    out = {};
    // Fails without a 2D context, or when the bitmap would exceed 16e6 pixels: 8000 x 2001 is
    // refused.
    if (!jsTextDraw(s.data(), int(s.size()), double(em), color.r, color.g, color.b, color.a, dims, &advance))
        return false;
    out.width = dims[0];
    out.height = dims[1];
    out.baseline = dims[2];
    // The pen's column inside the image, not zero: ink reaching 2.3 px left of the pen gives
    // ceil(2.3) + 1 = 4.
    out.originX = dims[3];
    out.advance = float(advance);
    // Four bytes per pixel, the length jsTextCopy insists on: 30 x 20 gives 2400. The pixel limit
    // in jsTextDraw keeps the size within the int passed below.
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    jsTextCopy(out.rgba.data(), int(out.rgba.size()));
    return true;
}

} // namespace web
