// Input: touch, mouse and wheel on the canvas, in framebuffer pixels. One finger is followed at a time.
// A press runs a frame at once; a release runs its frame inside the touchend/mouseup handler, so what
// a tap does (focus the name input, unlock audio, share, open a link) happens within the user gesture
// that browsers require for it. Keys: see jsInstallKeys.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/WebBackend.h"

extern "C" EMSCRIPTEN_KEEPALIVE void brindel_web_key(int code, int shift) {
    web::Backend& b = web::Backend::current();
    eng::Engine& engine = b.engine();
    switch (code) {
    case 1:
        engine.keyTab(shift != 0);
        break;
    case 2:
        engine.keyEscape();
        break;
    case 3: // held through one frame, released in the next, as the desktop does
        engine.keyReturn(true);
        b.runFrame();
        engine.keyReturn(false);
        break;
    case 4:
        engine.keySpace();
        break;
    default:
        return;
    }
    b.runFrame();
}

namespace web {
namespace {

constexpr long kNoTouch = -1;
long g_touch = kNoTouch;
bool g_mouseDown = false;

struct Point {
    float x, y;
};

Point toPixels(const Backend& b, double cssX, double cssY) {
    return {float(cssX * b.pixelsPerCssX()), float(cssY * b.pixelsPerCssY())};
}

void press(Backend& b, Point p) {
    b.engine().pointerDown(p.x, p.y);
    b.runFrame();
}

void release(Backend& b, Point p) {
    b.unlockAudio();
    b.engine().pointerUp(p.x, p.y);
    b.runFrame(); // the press had its own frame, so this one delivers the release: the tap happens here
}

void move(Backend& b, Point p) {
    b.engine().pointerMove(p.x, p.y);
    b.requestFrame();
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    Backend& b = Backend::current();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Point p = toPixels(b, t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (g_touch != kNoTouch) continue;
            g_touch = t.identifier;
            press(b, p);
        } else if (t.identifier != g_touch) {
            continue;
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            move(b, p);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
            g_touch = kNoTouch;
            release(b, p);
        } else { // cancelled: released away from everything, so nothing is tapped
            g_touch = kNoTouch;
            b.engine().pointerUp(-1, -1);
            b.runFrame();
        }
    }
    // No emulated mouse events, no scrolling, no double-tap zoom.
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Backend& b = Backend::current();
    Point p = toPixels(b, e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0) return EM_FALSE;
        g_mouseDown = true;
        press(b, p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button != 0 || !g_mouseDown) return EM_FALSE;
        g_mouseDown = false;
        release(b, p);
    } else if (g_mouseDown) {
        move(b, p);
    }
    // Let the browser move focus as usual: a click away from the name input blurs it.
    return EM_FALSE;
}

// clang-format off
// A keyboard on the page (a laptop, a tablet's keyboard): Tab, Escape, Return and Space go to the game,
// as on the desktop. While the name input has the focus, typing and Enter stay its own; Tab and Escape
// still move on or close. Keys meant for other parts of the page are left alone.
EM_JS(void, jsInstallKeys, (), {
    var codes = {"Tab": 1, "Escape": 2, "Enter": 3, " ": 4};
    document.addEventListener("keydown", function(e) {
        if (e.isComposing || e.keyCode === 229 || e.ctrlKey || e.altKey || e.metaKey) return;
        var code = codes[e.key];
        if (!code || (code !== 1 && e.repeat)) return;
        var input = Module.brindelText ? Module.brindelText.input : null;
        var onPage = e.target === document.body || e.target === document.documentElement ||
                     e.target === Module.brindelCanvas;
        if (e.target === input ? code > 2 : !onPage) return;
        e.preventDefault();
        _brindel_web_key(code, e.shiftKey ? 1 : 0);
    });
});
// clang-format on

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    Backend& b = Backend::current();
    Point p = toPixels(b, e->mouse.targetX, e->mouse.targetY);
    // Lines and pages as CSS px, then device pixels.
    double css = e->deltaY * (e->deltaMode == DOM_DELTA_LINE ? 16 : e->deltaMode == DOM_DELTA_PAGE ? 400 : 1);
    b.engine().wheel(p.x, p.y, float(css * b.pixelsPerCssY()));
    b.requestFrame();
    return EM_TRUE; // the page itself does not scroll
}

} // namespace

void Backend::installInput() {
    jsInstallKeys();
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(canvas, nullptr, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_FALSE, onMouse);
    emscripten_set_wheel_callback(canvas, nullptr, EM_FALSE, onWheel);
}

} // namespace web
