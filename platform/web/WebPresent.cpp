// Present: the framebuffer on the page's <canvas>, whose bitmap has one pixel per device pixel (CSS
// size x devicePixelRatio, exact where the browser reports device-pixel boxes), so text stays crisp.
// Only the rectangle the engine redrew is copied. Follows resizes and rotation.
// Two ways to copy, timed in each engine by bench/web_engines.sh: putImageData of the redrawn rectangle
// on a 2D canvas, and an upload of the redrawn rows into a WebGL texture drawn over those rows. The 2D
// copy is the faster in Chromium, Firefox and WebKit; in WebKit only on a canvas kept in main memory
// ("2d-cpu", willReadFrequently), which copies a 3x frame in a quarter of the time of its GPU canvas and
// changes nothing in the other two. WebGL is the stand-in where no 2D canvas can be had.
// `?present=2d|2d-cpu|webgl` asks for one way (tests, benchmarks); the other is still the fallback.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/web/WebBackend.h"

extern "C" EMSCRIPTEN_KEEPALIVE void brindel_web_resized(int pixelWidth, int pixelHeight, double cssWidth,
                                                         double cssHeight) {
    web::Backend::current().resized(pixelWidth, pixelHeight, cssWidth, cssHeight);
}

// A lost canvas (the GPU reset, the tab long in the background) comes back blank.
extern "C" EMSCRIPTEN_KEEPALIVE void brindel_web_present_restored() {
    web::Backend::current().blitAll();
}

namespace web {
namespace {

// clang-format off
EM_JS(char*, jsInstallPresent, (), {
    var canvas = document.getElementById("canvas");
    Module.brindelCanvas = canvas;
    /* Each way offers copy (a rectangle of the framebuffer at `pixels`), read (what the canvas shows:
       RGBA rows from the top, for the tests) and finish (returns once every copy has landed). */
    function twoD(name, attributes) {
        var ctx = canvas.getContext("2d", attributes);
        if (!ctx) return null;
        /* A view over wasm memory, made again when the framebuffer moves or changes size, and when
           memory grows (the old buffer is then detached). */
        var img = null, at = 0;
        canvas.addEventListener("contextrestored", function() { _brindel_web_present_restored(); });
        return {
            name: name,
            copy: function(pixels, fbw, fbh, x, y, w, h) {
                if (!img || img.width !== fbw || img.height !== fbh || at !== pixels || img.data.buffer !== HEAPU8.buffer) {
                    img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, fbw * fbh * 4), fbw, fbh);
                    at = pixels;
                }
                ctx.putImageData(img, 0, 0, x, y, w, h);
            },
            read: function(x, y, w, h) { return ctx.getImageData(x, y, w, h).data; },
            finish: function() { ctx.getImageData(0, 0, 1, 1); }
        };
    }
    /* The framebuffer as a texture of its size, drawn one texel a pixel; only the redrawn rows are
       uploaded and drawn again (the drawing buffer is kept between frames). */
    function webgl() {
        var gl = canvas.getContext("webgl", {alpha: false, depth: false, stencil: false, antialias: false,
                                             premultipliedAlpha: false, preserveDrawingBuffer: true});
        if (!gl) return null;
        var tw = 0, th = 0, size = null;
        function setUp() {
            function shader(type, text) {
                var s = gl.createShader(type);
                gl.shaderSource(s, text);
                gl.compileShader(s);
                return s;
            }
            var program = gl.createProgram();
            gl.attachShader(program, shader(gl.VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }"));
            /* Texel centres from the pixel's own position: exact at any height with highp. */
            gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
                "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n" +
                "uniform sampler2D frame; uniform vec2 size;\n" +
                "void main() { gl_FragColor = texture2D(frame, vec2(gl_FragCoord.x, size.y - gl_FragCoord.y) / size); }"));
            gl.bindAttribLocation(program, 0, "p");
            gl.linkProgram(program);
            if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
            gl.useProgram(program);
            size = gl.getUniformLocation(program, "size");
            gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
            gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
            gl.enableVertexAttribArray(0);
            gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
            gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
            gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
            gl.enable(gl.SCISSOR_TEST);
            tw = th = 0;
            return true;
        }
        if (!setUp()) return null;
        canvas.addEventListener("webglcontextlost", function(e) { e.preventDefault(); });
        canvas.addEventListener("webglcontextrestored", function() {
            if (setUp()) _brindel_web_present_restored();
        });
        return {
            name: "webgl",
            copy: function(pixels, fbw, fbh, x, y, w, h) {
                if (gl.isContextLost()) return;
                if (tw !== fbw || th !== fbh) {
                    /* A new size: the whole frame, whatever was asked. */
                    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, fbw, fbh, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                                  HEAPU8.subarray(pixels, pixels + fbw * fbh * 4));
                    tw = fbw;
                    th = fbh;
                    gl.viewport(0, 0, fbw, fbh);
                    gl.uniform2f(size, fbw, fbh);
                    y = 0;
                    h = fbh;
                } else {
                    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, y, fbw, h, gl.RGBA, gl.UNSIGNED_BYTE,
                                     HEAPU8.subarray(pixels + y * fbw * 4, pixels + (y + h) * fbw * 4));
                }
                gl.scissor(0, fbh - y - h, fbw, h);
                gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
            },
            read: function(x, y, w, h) {
                var up = new Uint8Array(w * h * 4);
                gl.readPixels(x, canvas.height - y - h, w, h, gl.RGBA, gl.UNSIGNED_BYTE, up);
                var rows = new Uint8Array(w * h * 4);
                for (var r = 0; r < h; ++r) rows.set(up.subarray((h - 1 - r) * w * 4, (h - r) * w * 4), r * w * 4);
                return rows;
            },
            finish: function() { gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4)); }
        };
    }
    var ways = {
        "2d": function() { return twoD("2d", {alpha: false}); },
        "2d-cpu": function() { return twoD("2d-cpu", {alpha: false, willReadFrequently: true}); },
        "webgl": webgl
    };
    /* WebKit (every browser on an iPhone) copies fastest into a canvas kept in main memory. */
    var order = [navigator.vendor === "Apple Computer, Inc." ? "2d-cpu" : "2d", "webgl"];
    var asked = new URLSearchParams(location.search).get("present");
    if (ways[asked]) order = [asked].concat(order.filter(function(n) { return n !== asked; }));
    var present = null;
    for (var i = 0; i < order.length && !present; ++i) present = ways[order[i]]();
    Module.brindelPresent = present;
    Module.brindelReadCanvas = function(x, y, w, h) { return present ? present.read(x, y, w, h) : new Uint8Array(w * h * 4); };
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
    /* The way taken, and the one first wanted when it is another. */
    var said = (present ? present.name : "none") + (present && present.name === order[0] ? "" : " " + order[0]);
    var n = lengthBytesUTF8(said) + 1;
    var p = _malloc(n);
    stringToUTF8(said, p, n);
    return p;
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

// clang-format off
EM_JS(void, jsBlit, (const uint8_t* pixels, int fbw, int fbh, int x, int y, int w, int h), {
    if (Module.brindelPresent) Module.brindelPresent.copy(pixels, fbw, fbh, x, y, w, h);
});
// clang-format on

} // namespace

void Backend::installPresent() {
    char* said = jsInstallPresent();
    const std::string taken(said);
    free(said);
    const auto space = taken.find(' ');
    if (space == std::string::npos) return;
    if (taken.compare(0, space, "none") == 0)
        svc::log("web: neither a 2D nor a WebGL canvas in this browser; nothing can be shown");
    else
        svc::log("web: no " + taken.substr(space + 1) + " canvas in this browser; presenting through " +
                 taken.substr(0, space));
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
