// The web back end's core: services installed, the title screen loaded, and the frame loop, which
// runs on animation frames only while the engine wants them and sleeps until the next event.
#include "platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <stdexcept>
#include <sys/stat.h>

#include "save/GameSave.h"
#include "scenes/Scenes.h"
#include "scenes/Settings.h"

namespace web {
namespace {
Backend* g_backend = nullptr;

// After a sleep the first frame counts no more than one display frame: nothing ran meanwhile.
constexpr double kWakeStepMs = 1000.0 / 60;
// A stalled tab (debugger, slow phone) must not make animations jump.
constexpr double kLongestStepMs = 250;

EM_BOOL onAnimationFrame(double /*time*/, void* /*user*/) {
    Backend& b = Backend::current();
    b.runFrame();
    return EM_FALSE; // runFrame schedules the next one itself, when wanted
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

// The page's own address without query or fragment: a shared message brings friends to the game.
// clang-format off
EM_JS(char*, jsPageAddress, (), {
    var url = location.origin + location.pathname;
    var n = lengthBytesUTF8(url) + 1;
    var p = _malloc(n);
    stringToUTF8(url, p, n);
    return p;
});
// clang-format on

// clang-format off
EM_JS(void, jsFirstFramePresented, (), {
    Module.brindelFirstFrameAt = performance.now();
    var splash = document.getElementById("splash");
    if (splash) splash.remove();
});
// clang-format on
} // namespace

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
    svc::install(s);
    svc::mutableInput() = {};
    engine_.setObserver(this);
}

Backend::~Backend() {
    engine_.setObserver(nullptr);
    save::setFileSystem(nullptr);
    svc::install({});
    g_backend = nullptr;
}

Backend& Backend::current() {
    if (!g_backend) throw std::logic_error("no web back end");
    return *g_backend;
}

void Backend::start() {
    ::mkdir("/brindel", 0755);
    ::mkdir(dataDir().c_str(), 0755);
    ::mkdir(cacheDir().c_str(), 0755);
    if (!files_.restore())
        svc::log("web: localStorage is not available here; saves last until the page closes");
    save::setFileSystem(&files_);

    char* address = jsPageAddress();
    settings::setPageUrl(address ? address : "");
    std::free(address);

    installLifecycle();
    installInput();
    installTextInput();
    // Sizing first, so the title screen is laid out at the real size from its first frame.
    installPresent();
    scenes::registerAll(engine_);
    engine_.loadScreen("Title");
    runFrame();
    installTestHooks();
}

void Backend::requestFrame() {
    if (scheduled_) return;
    scheduled_ = true;
    emscripten_request_animation_frame(onAnimationFrame, nullptr);
}

void Backend::runFrame() {
    // An event fired from inside a frame (a blur while the input hides) waits for the next one.
    if (inFrame_) {
        requestFrame();
        return;
    }
    inFrame_ = true;
    scheduled_ = false;
    double now = emscripten_get_now();
    double step = lastFrameMs_ > 0 ? now - lastFrameMs_ : 0;
    if (idle_ && step > kWakeStepMs) step = kWakeStepMs;
    if (step > kLongestStepMs) step = kLongestStepMs;
    if (step < 0) step = 0;
    lastFrameMs_ = now;

    engine_.frame(float(step / 1000));
    blit(engine_.lastRedraw());
    syncTextInput();
    if (!firstFramePresented_ && !engine_.lastRedraw().empty()) {
        firstFramePresented_ = true;
        jsFirstFramePresented();
    }
    idle_ = !engine_.wantsFrames();
    inFrame_ = false;
    if (!idle_) requestFrame();
}

void Backend::write(std::string_view line) {
    jsConsoleLog(std::string(line).c_str());
}

// A page cannot close itself: quitting goes back to the start of the game.
void Backend::quit() {
    engine_.loadScreen("Title");
}

} // namespace web
