// The narrow interfaces the game calls to reach the platform; each back end implements them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/FileSystem.h"

namespace gfx {
struct Framebuffer;
}

namespace svc {

// What a service call gives back: ok, or an error of code Unsupported (this back end has no such thing)
// or Failed (the call was refused, or the back end tried and could not), with its message.
using Status = base::Status;
using base::Code;

class Log {
  public:
    virtual ~Log() = default;
    virtual void write(std::string_view line) = 0;
};

// Uniform integers in [low, high).
class Random {
  public:
    virtual ~Random() = default;
    virtual int range(int low, int high) = 0;
};

// A sound: mono float samples at a sample rate, with a name for records.
struct Sound {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
};

class Audio {
  public:
    virtual ~Audio() = default;
    virtual Status play(const Sound& sound) = 0;
};

// A short buzz of the device, where it has one.
class Haptics {
  public:
    virtual ~Haptics() = default;
    virtual Status vibrate(int milliseconds) = 0;
};

// What the player asked of the system's look.
class Preferences {
  public:
    virtual ~Preferences() = default;
    virtual bool reducedMotion() = 0;
};

class Links {
  public:
    virtual ~Links() = default;
    virtual Status open(std::string_view url) = 0;
};

struct ShareRequest {
    std::vector<std::string> files;
    std::string subject;
    std::string text;
};

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    virtual Status show(const ShareRequest& request) = 0;
};

class Application {
  public:
    virtual ~Application() = default;
    virtual void quit() = 0;
    // Whether quitting means anything here (a page cannot close itself); the title screen asks.
    virtual bool canQuit() const { return true; }
};

// Keeps the screen on while a game is under way; the play screen asks.
class KeepAwake {
  public:
    virtual ~KeepAwake() = default;
    virtual Status keepAwake(bool on) = 0;
};

// Where files go: saves in the data directory, the shared picture in the cache directory.
class Paths {
  public:
    virtual ~Paths() = default;
    virtual std::string dataDir() = 0;
    virtual std::string cacheDir() = 0;
};

// Encodes a frame (alpha dropped) as PNG and writes it (the web back end uses the browser's encoder).
class Pictures {
  public:
    virtual ~Pictures() = default;
    virtual Status writeFrame(const std::string& path, const gfx::Framebuffer& frame) = 0;
};

// Polled input, kept by the engine and filled by the back end before each frame.
struct InputState {
    bool pointerHeld = false;
    bool returnHeld = false;
};

// The set a back end hands to the engine. Every pointer is set by the back end.
struct Services {
    Log* log = nullptr;
    Random* random = nullptr;
    Audio* audio = nullptr;
    Links* links = nullptr;
    ShareSheet* share = nullptr;
    Application* app = nullptr;
    Paths* paths = nullptr;
    Pictures* pictures = nullptr;       // optional: PNG encoding in this process by default
    Haptics* haptics = nullptr;         // optional: no vibration
    Preferences* preferences = nullptr; // optional: motion allowed
    KeepAwake* keepAwake = nullptr;     // optional: the screen dims as it would
    base::FileSystem* files = nullptr;  // optional: the process's own files (POSIX)
};

// Installs a set for as long as it lives and puts the one before it back afterwards; the input state
// starts afresh with it.
class ScopedServices {
  public:
    explicit ScopedServices(const Services& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

  private:
    Services previous_;
};

// Checked wrappers the game calls.
void log(std::string_view line);
int randomRange(int low, int high);
Status playSound(const Sound& sound);
Status vibrate(int milliseconds);
bool prefersReducedMotion();
Status openUrl(std::string_view url);
Status share(const ShareRequest& request);
void quit();
bool canQuit();
Status keepScreenAwake(bool on);
// The file system saves go through; null: the caller's own default.
base::FileSystem* files();
std::string dataDir();
std::string cacheDir();
// PNG of the frame at `path`, through the pictures service (unsupported without one). The pixels are
// read where they lie: no copy of the frame.
Status writeFramePicture(const std::string& path, const gfx::Framebuffer& frame);
const InputState& input();

// The back end installs its services (through ScopedServices); the engine keeps the input state.
void install(const Services& services);
const Services& installed();
InputState& mutableInput();

// Join a directory and a file name with one separator.
std::string joinPath(std::string_view dir, std::string_view name);

} // namespace svc
