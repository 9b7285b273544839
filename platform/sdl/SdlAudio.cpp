// Audio: mono float samples queued on an SDL audio device opened at the sound's sample rate, and
// closed again once the sound has played out.
// Limits: one sound at a time (a new sound replaces what is still queued); opening the device on
// each sound costs a few milliseconds before it starts; no device is not an error: it is logged
// once and play() answers Unsupported.
#include <string>

#if BRINDEL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include "platform/sdl/SdlBackend.h"

namespace sdl {

namespace {
constexpr Uint64 kTailMs = 300; // the device's own buffers still play after the queue is empty

#if BRINDEL_HAVE_ALSA
// ALSA prints a line to stderr for each device it probes and fails to open; SDL's error says the same
// in one line, which unavailable() logs. SDL loads the same libasound, so this handler is the one it uses.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif
} // namespace

void Audio::stop() {
    closeDevice();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void Audio::closeDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    drainedAt_ = 0;
}

void Audio::unavailable(const std::string& why) {
    if (saidUnavailable_) return;
    saidUnavailable_ = true;
    log_.write("audio: no sound on this machine (" + why + "); the game goes on silent");
}

void Audio::start() {
    if (started_) return;
    started_ = true;
#if BRINDEL_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    // Apart from video, so a broken sound setup never keeps the window from opening.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        unavailable(SDL_GetError());
        return;
    }
    subsystem_ = true;
    // One try now, so a machine without sound says so at start-up rather than at the first buzzer.
    if (openDevice(44100)) closeDevice();
}

bool Audio::openDevice(int sampleRate) {
    if (device_ && rate_ == sampleRate) return true;
    closeDevice();
    SDL_AudioSpec want{}, got{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    // No changes allowed: SDL converts for the hardware, and the queue takes our format as is.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (!device_) {
        unavailable(SDL_GetError());
        return false;
    }
    rate_ = sampleRate;
    periodMs_ = got.freq > 0 ? int(Uint64(got.samples) * 1000 / Uint64(got.freq)) + 1 : 0;
    return true;
}

svc::Status Audio::play(const svc::Sound& sound) {
    if (sound.sampleRate <= 0)
        return base::fail(base::Code::Failed, "audio: no sample rate for " + sound.name);
    start();
    if (!subsystem_ || !openDevice(sound.sampleRate))
        return base::fail(base::Code::Unsupported, "audio: no sound device");
    if (sound.samples.empty()) return {};
    SDL_ClearQueuedAudio(device_);
    if (SDL_QueueAudio(device_, sound.samples.data(), Uint32(sound.samples.size() * sizeof(float))) != 0) {
        const std::string line = std::string("audio: could not queue ") + sound.name + ": " + SDL_GetError();
        log_.write(line);
        return base::fail(base::Code::Failed, line);
    }
    drainedAt_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

void Audio::settle() {
    if (!device_) return;
    if (SDL_GetQueuedAudioSize(device_) > 0) {
        drainedAt_ = 0;
        return;
    }
    Uint64 now = SDL_GetTicks64();
    if (!drainedAt_)
        drainedAt_ = now;
    else if (now - drainedAt_ >= kTailMs)
        closeDevice();
}

int Audio::settleDueMs() const {
    if (!device_) return -1;
    // Mono floats: the queue holds the sound's own format. The device takes it a period at a time,
    // so the last samples leave the queue up to a period after they would have played.
    const Uint64 queued = SDL_GetQueuedAudioSize(device_);
    if (queued > 0) return int(queued * 1000 / (Uint64(rate_) * sizeof(float))) + periodMs_;
    if (!drainedAt_) return 0;
    const Uint64 since = SDL_GetTicks64() - drainedAt_;
    return since >= kTailMs ? 0 : int(kTailMs - since);
}

} // namespace sdl
