// The web back end's core: services installed, the browser's events wired, and the frame loop, which
// runs on animation frames only while the engine wants them and sleeps until the next event, or until
// the wake the game asked for (a countdown's next digit) on a timer.
#include "platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <stdexcept>

namespace web {
namespace {
Backend* g_backend = nullptr;

EM_BOOL onAnimationFrame(double /*time*/, void* /*user*/) {
    Backend::current().animationFrame();
    return EM_FALSE; // runFrame schedules the next one itself, when wanted
}

void onWakeTimer(void* /*user*/) {
    Backend::current().runFrame();
}

// clang-format off
EM_JS(void, jsConsoleLog, (const char* line), {
    var text = UTF8ToString(line);
    var keep = Module.brindelLog || (Module.brindelLog = []);
    keep.push(text);
    if (keep.length > 500) keep.shift();
    console.log(text);
});
// clang-format on

// clang-format off
EM_JS(char*, jsPageAddress, (), {
    var url = location.origin + location.pathname;
    var n = lengthBytesUTF8(url) + 1;
    var p = _malloc(n);
    stringToUTF8(url, p, n);
    return p;
});
// clang-format on

// The fragment the page was opened with ("" without one), then taken off the address bar so that a
// reload does not bring it back.
// clang-format off
EM_JS(char*, jsTakeFragment, (), {
    var fragment = location.hash ? location.hash.substring(1) : "";
    Module.brindelFragment = fragment; // for a reload before the first frame
    if (location.hash) {
        try {
            history.replaceState(history.state, "", location.pathname + location.search);
        } catch (e) {}
    }
    var n = lengthBytesUTF8(fragment) + 1;
    var p = _malloc(n);
    stringToUTF8(fragment, p, n);
    return p;
});
// clang-format on

// clang-format off
EM_JS(void, jsFirstFramePresented, (), {
    Module.brindelFirstFrameAt = performance.now();
    var splash = document.getElementById("splash");
    if (splash) splash.remove();
    if (Module.brindelFirstFrame) Module.brindelFirstFrame();
});
// clang-format on
} // namespace

std::string pageAddress() {
    char* address = jsPageAddress();
    std::string out = address ? address : "";
    std::free(address);
    return out;
}

std::string takePageFragment() {
    char* fragment = jsTakeFragment();
    std::string out = fragment ? fragment : "";
    std::free(fragment);
    return out;
}

Backend::Backend() : files_(dataDir()) {
    if (g_backend) throw std::logic_error("one web back end per page");
    g_backend = this;
    svc::Services s;
    s.log = this;
    s.random = &random_;
    s.audio = this;
    s.haptics = this;
    s.preferences = this;
    s.links = this;
    s.share = this;
    s.app = this;
    s.paths = this;
    s.pictures = this;
    s.keepAwake = this;
    s.files = &files_;
    services_.emplace(s);
}

Backend::~Backend() {
    services_.reset();
    g_backend = nullptr;
}

Backend& Backend::current() {
    if (!g_backend) throw std::logic_error("no web back end");
    return *g_backend;
}

void Backend::start() {
    if (!files_.restore(cacheDir()))
        svc::log("web: localStorage is not available here; saves last until the page closes");
    installLifecycle();
    installInput();
    installTextInput();
    // Sizing before the first screen loads, so it is laid out at the real size from its first frame.
    installPresent();
}

void Backend::run() {
    runFrame();
    installTestHooks();
}

void Backend::requestFrame() {
    if (scheduled_) return;
    scheduled_ = true;
    scheduledId_ = emscripten_request_animation_frame(onAnimationFrame, nullptr);
}

void Backend::animationFrame() {
    scheduled_ = false;
    runFrame();
}

void Backend::runFrame() {
    // An event fired from inside a frame (a blur while the input hides) waits for the next one.
    if (inFrame_) {
        requestFrame();
        return;
    }
    inFrame_ = true;
    if (wakeTimer_) emscripten_clear_timeout(wakeTimer_), wakeTimer_ = 0;
    engine_.frameAt(emscripten_get_now() / 1000);
    blit(engine_.lastRedraw());
    if (!engine_.lastRedraw().empty()) noteRedraw(engine_.lastRedraw());
    syncTextInput();
    if (!firstFramePresented_ && !engine_.lastRedraw().empty()) {
        firstFramePresented_ = true;
        jsFirstFramePresented();
    }
    idle_ = !engine_.wantsFrames();
    inFrame_ = false;
    if (!idle_) {
        requestFrame(); // the one already asked for, if any, is that frame
        return;
    }
    if (scheduled_) {
        // A frame run at once for an event did what the frame asked for before it would have done.
        emscripten_cancel_animation_frame(scheduledId_);
        scheduled_ = false;
    }
    if (const float wake = engine_.nextWakeIn(); std::isfinite(wake) && !engine_.paused()) {
        // Nothing moves until then: a timer, not sixty animation frames a second.
        wakeTimer_ = emscripten_set_timeout(onWakeTimer, double(wake) * 1000, nullptr);
    }
}

void Backend::write(std::string_view line) {
    jsConsoleLog(std::string(line).c_str());
}

// A page cannot close itself: quitting goes back to the start of the application.
void Backend::quit() {
    engine_.loadScreen(engine_.homeScreen());
}

} // namespace web
