// The desktop frame loop, log, random and quit: pumps SDL events into the engine, runs one engine
// frame, presents what changed, and sleeps in SDL_WaitEvent whenever nothing moves (waking when a
// sound has played out, to close its device, and when the game asked to be woken: a countdown's
// next digit).
// Limits: frames are paced at 60 per second at most; time spent asleep or hidden is not game time,
// except a wait for a wake the game asked for.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include <sys/resource.h>

#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlX11Errors.h"

namespace sdl {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;

// The portrait default, shrunk to fit the screen's usable area with room for the title bar.
void defaultSize(int& w, int& h) {
    w = 540;
    h = 1200;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    double fit = std::min({1.0, usable.w * 0.95 / w, usable.h * 0.92 / h});
    w = int(w * fit);
    h = int(h * fit);
}

// Times the calling thread has gone to sleep so far (the kernel's voluntary switches); -1 where unknown.
long threadSleeps() {
#ifdef RUSAGE_THREAD
    rusage u{};
    if (getrusage(RUSAGE_THREAD, &u) == 0) return u.ru_nvcsw;
#endif
    return -1;
}

double realtimeSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

Backend::Backend(const Options& options)
    : options_(options), random_(svc::PortableRandom::systemSeed()), audio_(*this), links_(*this),
      share_(*this) {
    if (options_.launchedAt < 0) options_.launchedAt = realtimeSeconds();
    if (!options_.logFile.empty()) logOut_.open(options_.logFile, std::ios::binary);
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only video here: audio starts after the first picture, and joysticks would make SDL poll.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        write(std::string("video: SDL could not start: ") + SDL_GetError());
        return;
    }
    videoUp_ = true;
    // With no display SDL falls back to drivers that show nothing and cannot sleep on events;
    // a window nobody sees is no game. Asking for one by name (SDL_VIDEODRIVER) still works.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcmp(driver, "x11") == 0) ignoreWakeupsToGoneWindows();
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        write(std::string("video: no display to show a window on (SDL fell back to its ") + driver +
              " driver)");
        return;
    }
    int w = options_.width, h = options_.height;
    if (w <= 0 || h <= 0) defaultSize(w, h);
    std::string error;
    if (!window_.open(w, h, error)) {
        write("video: " + error);
        return;
    }
    SDL_StopTextInput(); // SDL starts with text input on; it follows the focused field instead
    events_.start();
    paths_.emplace(*this, options_.dataDir);

    svc::Services s;
    s.log = this;
    s.random = &random_;
    s.audio = &audio_;
    s.links = &links_;
    s.share = &share_;
    s.app = this;
    s.paths = &*paths_;
    s.pictures = &pictures_;
    services_.emplace(s);
    if (options_.trace) engine_.setObserver(this);
    syncGeometry();
    write("video: window " + std::to_string(w) + "x" + std::to_string(h) + " points, " +
          std::to_string(window_.pixelWidth()) + "x" + std::to_string(window_.pixelHeight()) +
          " pixels, renderer " + window_.rendererName());
    ok_ = true;
}

Backend::~Backend() {
    engine_.setObserver(nullptr);
    services_.reset();
    audio_.stop();
    window_.close();
    if (videoUp_) SDL_Quit();
}

void Backend::write(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    if (logOut_) logOut_ << line << '\n' << std::flush;
}

void Backend::screenLoaded(const std::string& name) {
    write("screen: " + name);
}

void Backend::syncGeometry() {
    window_.refreshSize();
    engine_.setPixelSize(window_.pixelWidth(), window_.pixelHeight(), window_.scaleX());
    events_.setGeometry({window_.scaleX(), window_.scaleY(), window_.pixelWidth(), window_.pixelHeight()});
}

void Backend::syncTextInput() {
    auto field = engine_.focusedField();
    bool want = field && field->isShown();
    if (want == bool(SDL_IsTextInputActive())) return;
    if (!want) {
        SDL_StopTextInput();
        if (options_.trace) write("keyboard: text input off");
        return;
    }
    // Tells input methods where the field is, so their candidate box sits next to it.
    if (eng::Scene* scene = engine_.scene()) {
        float s = scene->canvas().scale();
        ui::Rect r = field->rect();
        SDL_Rect box{int(r.x * s / window_.scaleX()), int(r.y * s / window_.scaleY()),
                     int(r.w * s / window_.scaleX()), int(r.h * s / window_.scaleY())};
        SDL_SetTextInputRect(&box);
    }
    SDL_StartTextInput();
    if (options_.trace) write("keyboard: text input on");
}

void Backend::logWake(const char* why, long sleptWaiting, long sleptAfter, bool presented) {
    if (!logOut_) return;
    char line[128];
    const double ms = double(SDL_GetPerformanceCounter()) * 1000 / double(SDL_GetPerformanceFrequency());
    std::snprintf(line, sizeof line, "loop: woke at %.1f ms (%s); sleeps: %ld waiting, %ld after%s", ms, why,
                  sleptWaiting, sleptAfter, presented ? "; presented" : "");
    logOut_ << line << '\n' << std::flush;
}

void Backend::firstFramePresented() {
    double ms = (realtimeSeconds() - options_.launchedAt) * 1000;
    char line[96];
    std::snprintf(line, sizeof line, "first frame presented %.1f ms after launch", ms);
    write(line);
    if (options_.exitAfterFirstFrame) {
        std::printf("first frame: %.3f ms\n", ms);
        std::fflush(stdout);
        quit_ = true;
        return;
    }
    audio_.start();
}

int Backend::run() {
    if (!ok_) return 1;
    const double ticks = double(SDL_GetPerformanceFrequency());
    Uint64 lastFrame = SDL_GetPerformanceCounter();
    auto since = [&](Uint64 t) { return double(SDL_GetPerformanceCounter() - t) / ticks; };
    bool firstDone = false, fullUpload = true, saidPresentFailed = false;
    SDL_Event e;
    while (!quit_) {
        // 1. Wait: for ever when nothing moves (or the window is hidden), else until the next frame's slot.
        bool have = false;
        const char* woke = "frame"; // what ended the wait, for the wake-up log
        char wokeBy[24];
        long sleptWaiting = 0;
        auto wait = [&](int ms) {
            const long before = options_.stats ? threadSleeps() : 0;
            have = (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) == 1;
            if (options_.stats) sleptWaiting += threadSleeps() - before;
            if (have) std::snprintf(wokeBy, sizeof wokeBy, "event %#x", e.type);
            woke = have ? wokeBy : "timer";
        };
        if (engine_.frameCount() > 0) {
            if (paused_ || !engine_.wantsFrames()) {
                if (presentedAtFirstIdle_ < 0) presentedAtFirstIdle_ = presented_;
                const double wake = paused_ ? INFINITY : double(engine_.nextWakeIn());
                const bool timed = std::isfinite(wake);
                // A sound is playing out: wake when it has, to close its device.
                int ms = audio_.settleDueMs();
                if (timed) {
                    // SDL's timeout runs on its millisecond clock and may end up to one early, which
                    // would be a second wake just before the one asked for: one more is on the safe side.
                    const int due = std::max(0, int(std::ceil((wake - since(lastFrame)) * 1000)) + 1);
                    ms = ms < 0 ? due : std::min(ms, due);
                }
                wait(ms);
                if (ms >= 0) {
                    audio_.settle();
                    if (!have && !(timed && since(lastFrame) + 0.001 >= wake)) {
                        if (options_.stats) logWake("timer, nothing due", sleptWaiting, 0, false);
                        continue;
                    }
                }
                lastFrame = SDL_GetPerformanceCounter(); // asleep is not playing
            } else {
                double left = kFrameSeconds - double(SDL_GetPerformanceCounter() - lastFrame) / ticks;
                if (left > 0.001) wait(int(left * 1000));
            }
        }
        const long sleptBefore = options_.stats ? threadSleeps() : 0;

        // 2. Pump everything that is waiting into the engine.
        bool exposed = false, resized = false;
        for (; have || SDL_PollEvent(&e); have = false) {
            EventResult r = events_.handle(e, engine_);
            quit_ = quit_ || r.quit;
            exposed = exposed || r.exposed;
            resized = resized || r.resized;
            if (r.textureLost) {
                window_.dropTexture();
                fullUpload = true;
            }
            if (r.paused && *r.paused != paused_) {
                paused_ = *r.paused;
                engine_.setPaused(paused_);
                if (options_.trace)
                    write(paused_ ? "window: hidden, game paused" : "window: shown, game resumed");
            }
        }
        if (quit_) break;
        if (resized) syncGeometry();

        // 3. One engine frame; the engine turns the clock into the step (clamped, paused, after a sleep).
        Uint64 now = SDL_GetPerformanceCounter();
        lastFrame = now;
        engine_.frameAt(double(now) / ticks);
        syncTextInput();
        audio_.settle();

        // 4. Present what changed (everything when the texture is new), or the old picture when uncovered.
        const gfx::Framebuffer& fb = engine_.framebuffer();
        gfx::IRect changed = fullUpload ? fb.bounds() : engine_.lastRedraw();
        bool shown = !changed.empty() && window_.present(fb, changed);
        if (!changed.empty() && !shown && !saidPresentFailed) {
            saidPresentFailed = true;
            write(std::string("video: could not present a frame: ") + SDL_GetError());
        }
        if (shown) {
            fullUpload = false;
            ++presented_;
            if (!firstDone) {
                firstDone = true;
                firstFramePresented();
            }
        } else if (exposed && firstDone) {
            window_.represent();
            ++presented_;
            shown = true;
        }
        if (options_.stats) logWake(woke, sleptWaiting, threadSleeps() - sleptBefore, shown);
    }
    if (options_.stats) {
        long afterStart = presentedAtFirstIdle_ < 0 ? 0 : presented_ - presentedAtFirstIdle_;
        std::printf("frames presented: %ld (after start-up: %ld), engine frames: %ld\n", presented_,
                    afterStart, engine_.frameCount());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace sdl
