// window.brindel: what browser tests and the web benchmark need to see from outside the canvas, which
// has no DOM controls: where a control is (CSS px, the same lookup as the scripted runner's), what a
// label reads, what reached WebAudio, and whether the canvas shows exactly the framebuffer; and a
// scripted draw, so the benchmark reaches the very states the native one times.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/web/WebBackend.h"

namespace {

std::string g_reply;

// clang-format off
EM_JS(void, jsFinishCopies, (), {
    if (Module.brindelPresent) Module.brindelPresent.finish();
});
EM_JS(void, jsNoteRedraw, (int x, int y, int w, int h), {
    var kept = Module.brindelRedraws || (Module.brindelRedraws = []);
    kept.push({at: performance.now(), rect: [x, y, w, h]});
    if (kept.length > 64) kept.shift();
});
// clang-format on

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// Framebuffer pixels of an element's rectangle.
void appendRect(std::string& out, ui::Element& e, float scale) {
    ui::Rect r = e.rect();
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.2f,%.2f,%.2f,%.2f]", r.x * scale, r.y * scale, r.w * scale,
                  r.h * scale);
    out += buf;
}

eng::Scene* scene() {
    return web::Backend::current().engine().scene();
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* brindel_web_screen() {
    g_reply = web::Backend::current().engine().screenName();
    return g_reply.c_str();
}

// Visible controls called `name`: buttons by operation, buttons, fields and tap-blocking panels by name.
EMSCRIPTEN_KEEPALIVE const char* brindel_web_controls(const char* name) {
    g_reply = "[";
    if (eng::Scene* s = scene()) {
        const std::string wanted = name;
        const float scale = s->canvas().scale();
        for (ui::Element* e : ui::controlsNamed(s->root(), wanted)) {
            if (g_reply.size() > 1) g_reply += ',';
            appendRect(g_reply, *e, scale);
        }
    }
    g_reply += "]";
    return g_reply.c_str();
}

// Every element called `name`, shown or not, with its kind and text.
EMSCRIPTEN_KEEPALIVE const char* brindel_web_elements(const char* name) {
    g_reply = "[";
    if (eng::Scene* s = scene()) {
        const std::string wanted = name;
        const float scale = s->canvas().scale();
        for (ui::Element* e : ui::elementsNamed(s->root(), wanted)) {
            if (g_reply.size() > 1) g_reply += ',';
            g_reply += "{\"kind\":";
            appendJsonString(g_reply, e->kind());
            g_reply += ",\"shown\":";
            g_reply += e->isShown() ? "true" : "false";
            g_reply += ",\"text\":";
            appendJsonString(g_reply, ui::textOf(*e));
            if (auto* l = dynamic_cast<ui::Label*>(e)) // characters drawn as a box
                g_reply += ",\"nodraw\":" + std::to_string(l->fit().nodraw);
            g_reply += ",\"rect\":";
            appendRect(g_reply, *e, scale);
            g_reply += '}';
        }
    }
    g_reply += "]";
    return g_reply.c_str();
}

EMSCRIPTEN_KEEPALIVE double brindel_web_frames() {
    return double(web::Backend::current().engine().frameCount());
}

EMSCRIPTEN_KEEPALIVE int brindel_web_asleep() {
    return web::Backend::current().asleep() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* brindel_web_fb_pixels() {
    return web::Backend::current().engine().framebuffer().pixels.data();
}
EMSCRIPTEN_KEEPALIVE int brindel_web_fb_width() {
    return web::Backend::current().engine().framebuffer().width;
}
EMSCRIPTEN_KEEPALIVE int brindel_web_fb_height() {
    return web::Backend::current().engine().framebuffer().height;
}

// The draw from now on: the generator started again from `seed`, after the `count` values at `values`.
EMSCRIPTEN_KEEPALIVE void brindel_web_script_random(uint32_t seed, const int* values, int count) {
    web::Backend::current().scriptRandom(seed, std::vector<int>(values, values + std::max(count, 0)));
}

// Milliseconds for `count` frames that redraw and copy the pixel rectangle x, y, w, h, as a frame once
// did (a full frame when w is 0): part 0 both, 1 the redraw only, 2 the copy only. The redraw is the
// canvas's alone, as the native figures time it: no game step runs, so the picture stays the same. The
// time includes waiting for the last copy to land, since some ways of copying only queue the work.
EMSCRIPTEN_KEEPALIVE double brindel_web_bench_frames(int count, int part, int x, int y, int w, int h) {
    web::Backend& b = web::Backend::current();
    eng::Engine& engine = b.engine();
    if (!engine.scene() || count <= 0) return 0;
    const gfx::IRect rect = w > 0 ? gfx::IRect{x, y, w, h} : engine.framebuffer().bounds();
    ui::Canvas& canvas = engine.scene()->canvas();
    double start = emscripten_get_now();
    for (int i = 0; i < count; ++i) {
        if (part != 2) {
            canvas.markDirtyPixels(rect);
            canvas.draw(engine.framebuffer());
        }
        if (part != 1) b.blit(rect);
    }
    if (part != 1) jsFinishCopies();
    return emscripten_get_now() - start;
}
}

namespace web {
namespace {

// clang-format off
EM_JS(void, jsInstallTestHooks, (), {
    function withString(text, f) {
        var n = lengthBytesUTF8(text) + 1;
        var p = _malloc(n);
        stringToUTF8(text, p, n);
        try {
            return UTF8ToString(f(p));
        } finally {
            _free(p);
        }
    }
    /* Framebuffer pixels to CSS pixels of the page. */
    function toCss(r) {
        var c = Module.brindelCanvas;
        var box = c.getBoundingClientRect();
        var kx = box.width / c.width;
        var ky = box.height / c.height;
        return {x: box.left + r[0] * kx, y: box.top + r[1] * ky, width: r[2] * kx, height: r[3] * ky};
    }
    var hooks = {
        screen: function() { return UTF8ToString(_brindel_web_screen()); },
        controls: function(name) { return JSON.parse(withString(name, _brindel_web_controls)).map(toCss); },
        rectOf: function(name, n) {
            var all = hooks.controls(name);
            var r = all[(n || 1) - 1];
            return r || null;
        },
        elements: function(name) {
            return JSON.parse(withString(name, _brindel_web_elements)).map(function(e) {
                e.rect = toCss(e.rect);
                return e;
            });
        },
        text: function(name) {
            var all = hooks.elements(name);
            return all.length ? all[0].text : null;
        },
        soundsPlayed: function() { return Module.brindelPlayed || 0; },
        audioState: function() { return Module.brindelAudio ? Module.brindelAudio.state : "none"; },
        downloads: function() { return Module.brindelDownloads || 0; },
        wakeLockHeld: function() { return !!(Module.brindelWake && Module.brindelWake.lock); },
        log: function() { return (Module.brindelLog || []).slice(); },
        firstFrameAt: function() { return Module.brindelFirstFrameAt || 0; },
        frames: function() { return _brindel_web_frames(); },
        asleep: function() { return _brindel_web_asleep() === 1; },
        pixelSize: function() { return [_brindel_web_fb_width(), _brindel_web_fb_height()]; },
        /* Pixels where the canvas differs from the framebuffer (0: every blit landed). */
        canvasMismatches: function() {
            var c = Module.brindelCanvas;
            var w = _brindel_web_fb_width();
            var h = _brindel_web_fb_height();
            if (c.width !== w || c.height !== h) return -1;
            var shown = Module.brindelReadCanvas(0, 0, w, h);
            var fb = HEAPU8.subarray(_brindel_web_fb_pixels(), _brindel_web_fb_pixels() + w * h * 4);
            var bad = 0;
            for (var i = 0; i < w * h * 4; i += 4) {
                if (shown[i] !== fb[i] || shown[i + 1] !== fb[i + 1] || shown[i + 2] !== fb[i + 2]) ++bad;
            }
            return bad;
        },
        /* RGBA of a rectangle of the canvas, in canvas pixels, as base64 (compact over any driver). */
        canvasPixels: function(x, y, w, h) {
            var bytes = Module.brindelReadCanvas(x, y, w, h);
            var s = "";
            for (var i = 0; i < bytes.length; i += 0x8000) {
                s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            }
            return btoa(s);
        },
        /* The way frames reach the canvas (WebPresent.cpp): "2d", "2d-cpu" or "webgl". */
        presentPath: function() { return Module.brindelPresent ? Module.brindelPresent.name : "none"; },
        /* The last frames' redrawn rectangles (framebuffer pixels), each with its time. */
        redraws: function() { return (Module.brindelRedraws || []).slice(); },
        benchFrames: function(count, part, rect) {
            var r = rect || [0, 0, 0, 0];
            return _brindel_web_bench_frames(count, part || 0, r[0], r[1], r[2], r[3]);
        },
        benchFullFrames: function(count, part) { return hooks.benchFrames(count, part); },
        /* The draw from now on: `seed`'s sequence (as headless --seed), after the given values. */
        scriptRandom: function(seed, values) {
            var list = values || [];
            var p = _malloc(list.length * 4 + 4);
            try {
                HEAP32.set(list, p >> 2);
                _brindel_web_script_random(seed >>> 0, p, list.length);
            } finally {
                _free(p);
            }
        },
        /* 32-bit FNV-1a of the canvas's red, green and blue bytes, row by row (as StatesBench's). */
        canvasFingerprint: function() {
            var c = Module.brindelCanvas;
            var rgba = Module.brindelReadCanvas(0, 0, c.width, c.height);
            var h = 0x811c9dc5;
            for (var i = 0; i < rgba.length; i += 4) {
                h = Math.imul(h ^ rgba[i], 0x01000193);
                h = Math.imul(h ^ rgba[i + 1], 0x01000193);
                h = Math.imul(h ^ rgba[i + 2], 0x01000193);
            }
            return ("0000000" + (h >>> 0).toString(16)).slice(-8);
        }
    };
    window.brindel = hooks;
    window.dispatchEvent(new Event("brindel-ready"));
});
// clang-format on

} // namespace

void Backend::installTestHooks() {
    jsInstallTestHooks();
}

void Backend::noteRedraw(const gfx::IRect& r) {
    jsNoteRedraw(r.x, r.y, r.w, r.h);
}

} // namespace web
