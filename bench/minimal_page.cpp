// The anchor of the phone build's load figure: emscripten's runtime and a main that clears the canvas
// once, at the page's pixel size, and notes when (bench/web_figures.mjs).
#include <emscripten.h>

int main() {
    // clang-format off
    EM_ASM({
        var c = document.getElementById("canvas");
        c.width = Math.round(c.clientWidth * devicePixelRatio);
        c.height = Math.round(c.clientHeight * devicePixelRatio);
        var ctx = c.getContext("2d");
        ctx.fillStyle = "#f5f0ff";
        ctx.fillRect(0, 0, c.width, c.height);
        window.minimalFirstFrameAt = performance.now();
    });
    // clang-format on
    return 0;
}
