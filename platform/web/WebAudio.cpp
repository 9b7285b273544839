// Audio: WebAudio. Browsers keep sound off until a user gesture, so the AudioContext is made (or
// resumed, after a phone call for instance) inside every tap's release. A sound's samples become an
// AudioBuffer once, kept by name. Vibration: navigator.vibrate where the browser has it (not iOS).
// A sound counts as played only once the context runs; until then it is dropped, with one log line.
// Limits: nothing plays before the first tap (the game makes no sound before one anyway).
#include <emscripten.h>

#include "platform/web/WebBackend.h"

namespace web {
namespace {

// clang-format off
EM_JS(void, jsUnlockAudio, (), {
    var ctx = Module.brindelAudio;
    if (!ctx) {
        var Ctor = window.AudioContext || window.webkitAudioContext;
        if (!Ctor) return;
        ctx = Module.brindelAudio = new Ctor();
        Module.brindelSounds = {};
        /* Older iOS unlocks only once something has played inside the gesture: a silent sample. */
        var silent = ctx.createBuffer(1, 1, 22050);
        var src = ctx.createBufferSource();
        src.buffer = silent;
        src.connect(ctx.destination);
        src.start(0);
    }
    if (ctx.state !== "running" && ctx.resume) {
        var resumed = ctx.resume();
        if (resumed && resumed.catch) resumed.catch(function() {});
    }
});
// clang-format on

// 1: played, 0: no audio here, -1: the context refused.
// clang-format off
EM_JS(int, jsVibrate, (int ms), {
    if (!navigator.vibrate) return 0;
    try {
        navigator.vibrate(ms);
        /* What reached the vibrator, for the browser tests. */
        Module.brindelVibrated = (Module.brindelVibrated || 0) + 1;
        return 1;
    } catch (e) {
        return -1;
    }
});
// clang-format on

// 1: played, 0: no audio here (before the first tap, or no WebAudio), -1: the context refused,
// -2: the context is not running (Firefox without a sound device stays "suspended" for good).
// clang-format off
EM_JS(int, jsPlaySound, (const char* name, const float* samples, int count, int rate), {
    var ctx = Module.brindelAudio;
    if (!ctx) return 0;
    if (ctx.state !== "running") {
        /* Asked again for the next sound; this one would only pile up behind a context that may never run. */
        if (ctx.resume) {
            var resumed = ctx.resume();
            if (resumed && resumed.catch) resumed.catch(function() {});
        }
        return -2;
    }
    try {
        var key = UTF8ToString(name) + "/" + count + "/" + rate;
        var buffer = Module.brindelSounds[key];
        if (!buffer) {
            buffer = ctx.createBuffer(1, count, rate);
            buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
            Module.brindelSounds[key] = buffer;
        }
        var src = ctx.createBufferSource();
        src.buffer = buffer;
        src.connect(ctx.destination);
        src.start(0);
        /* What reached a running WebAudio, for the browser tests. */
        Module.brindelPlayed = (Module.brindelPlayed || 0) + 1;
        return 1;
    } catch (e) {
        console.warn("audio: " + e);
        return -1;
    }
});
// clang-format on

// clang-format off
EM_JS(int, jsReducedMotion, (), {
    return window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});
// clang-format on

} // namespace

bool Backend::reducedMotion() {
    return jsReducedMotion() != 0;
}

void Backend::unlockAudio() {
    jsUnlockAudio();
}

svc::Status Backend::play(const svc::Sound& sound) {
    if (sound.samples.empty() || sound.sampleRate <= 0)
        return base::fail(base::Code::Failed, "web: no samples to play for " + sound.name);
    int r =
        jsPlaySound(sound.name.c_str(), sound.samples.data(), int(sound.samples.size()), sound.sampleRate);
    if (r > 0) return {};
    if (r == 0) {
        static bool said = false;
        if (!said) svc::log("web: no audio before the first tap, or no WebAudio in this browser");
        said = true;
        return base::fail(base::Code::Unsupported, "web: no audio before the first tap, or no WebAudio");
    }
    if (r == -2) {
        // One line for the evening, not one per buzzer: the game goes on without sound.
        static bool said = false;
        if (!said) svc::log("web: sound not played: the browser's audio is not running");
        said = true;
    }
    return base::fail(base::Code::Failed, "web: sound not played: " + sound.name);
}

svc::Status Backend::vibrate(int milliseconds) {
    int r = jsVibrate(milliseconds);
    if (r > 0) return {};
    if (r == 0) {
        static bool said = false;
        if (!said) svc::log("web: no vibration in this browser");
        said = true;
        return base::fail(base::Code::Unsupported, "web: no vibration in this browser");
    }
    return base::fail(base::Code::Failed, "web: the browser refused to vibrate");
}

} // namespace web
