// Lifecycle: the frame clock stops while the page is hidden (a phone call does not end a countdown),
// and the screen stays awake while the game asks for it (taken again when the page is shown again).
// Limits: the wake lock needs a secure context (https or localhost) and a browser that has the API;
// without it the phone may dim during a game, nothing else changes.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/WebBackend.h"

namespace web {
namespace {

// The browser drops the lock whenever the page is hidden; asking again once visible is the caller's.
// clang-format off
EM_JS(void, jsWakeLock, (int want), {
    var w = Module.brindelWake || (Module.brindelWake = {want: false, lock: null, pending: false});
    w.want = !!want;
    if (!navigator.wakeLock) return;
    if (w.want) {
        if (w.lock || w.pending || document.visibilityState !== "visible") return;
        w.pending = true;
        navigator.wakeLock.request("screen").then(function(lock) {
            w.pending = false;
            if (!w.want) {
                lock.release();
                return;
            }
            w.lock = lock;
            lock.addEventListener("release", function() {
                if (w.lock === lock) w.lock = null;
            });
        }, function() { w.pending = false; });
    } else if (w.lock) {
        var held = w.lock;
        w.lock = null;
        held.release();
    }
});
// clang-format on

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Backend::current().visibilityChanged(e->hidden);
    return EM_FALSE;
}

bool g_wantWake = false;

} // namespace

void Backend::installLifecycle() {
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    EmscriptenVisibilityChangeEvent now;
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS) engine_.setPaused(now.hidden);
}

void Backend::visibilityChanged(bool hidden) {
    engine_.setPaused(hidden);
    if (hidden) return;
    jsWakeLock(g_wantWake);
    requestFrame();
}

svc::Status Backend::keepAwake(bool on) {
    g_wantWake = on;
    jsWakeLock(on);
    return {};
}

} // namespace web
