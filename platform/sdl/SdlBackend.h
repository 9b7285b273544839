// Desktop back end on SDL2: a resizable portrait window, mouse, touch and keyboard, the SDL audio
// queue, the system's browser and clipboard, XDG folders. Each concern lives in its own SdlX.cpp.
// Limits: one pointer (extra fingers are ignored); no share sheet (see SdlShare.cpp). Text the game's
// font lacks goes to platform/fonts with the fonts fontconfig finds.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fonts/ShapedTextFallback.h"

#include "platform/engine/Engine.h"
#include "platform/engine/PngPictures.h"
#include "platform/services/PortableRandom.h"
#include "platform/services/Services.h"

namespace sdl {

// Window and presentation (SdlWindow.cpp).
class Window {
  public:
    // Window size in points; the drawable may be larger on HiDPI screens.
    bool open(int width, int height, std::string& error);
    void close();
    ~Window() { close(); }
    SDL_Window* handle() const { return window_; }
    // Re-reads the window and drawable sizes; true when the drawable size changed.
    bool refreshSize();
    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }
    // Drawable pixels per window point, per axis.
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uploads the changed rectangle (the whole frame when the texture is new) and presents.
    bool present(const gfx::Framebuffer& fb, const gfx::IRect& changed);
    // Shows the last uploaded frame again (after the window was uncovered).
    void represent();
    // The renderer lost its textures; the next present uploads a whole frame.
    void dropTexture();
    const char* rendererName() const { return rendererName_.c_str(); }

  private:
    // Why the renderer draws on the CPU (SDL's software one, or GL on llvmpipe and the like); empty
    // for a GPU.
    std::string drawsOnTheCpu() const;
    // Presents through SDL's window surface instead of the renderer (kept when no surface comes).
    void useWindowSurface(const std::string& why);
    bool presentToSurface(const gfx::Framebuffer& fb, const gfx::IRect& changed);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr; // null: presents go to the window surface
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    SDL_Surface* surface_ = nullptr; // the window surface last shown; SDL owns it
    int surfaceW_ = 0, surfaceH_ = 0;
    int pixelW_ = 0, pixelH_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    std::string rendererName_;
};

// Gives the window the game's icon (SdlIcon.cpp); false when it could not be decoded.
bool setWindowIcon(SDL_Window* window);

// What one SDL event asks of the loop beyond the engine input it fed.
struct EventResult {
    bool quit = false;
    bool resized = false;
    bool exposed = false;
    bool textureLost = false;
    std::optional<bool> paused; // set when visibility changed
};

// Turns SDL events into engine input (SdlEvents.cpp). Knows sizes, not the window, so tests can feed it.
class EventPump {
  public:
    struct Geometry {
        float scaleX = 1, scaleY = 1; // window points to drawable pixels
        int pixelW = 1, pixelH = 1;   // drawable size, for normalised touch positions
    };
    void setGeometry(const Geometry& g) { geo_ = g; }
    // After SDL's events are up: SDL drops mouse motion from then on except while the button is held,
    // so hovering over the window never wakes the loop.
    void start();
    EventResult handle(const SDL_Event& e, eng::Engine& engine);

  private:
    Geometry geo_;
    bool mouseHeld_ = false;
    std::optional<SDL_FingerID> finger_; // the one finger that drives the pointer
};

// Mono float samples through an SDL audio queue (SdlAudio.cpp).
class Audio : public svc::Audio {
  public:
    explicit Audio(svc::Log& log) : log_(log) {}
    ~Audio() override { stop(); }
    // Starts the audio subsystem apart from video; with no device the game goes on silent.
    void start();
    void stop();
    svc::Status play(const svc::Sound& sound) override;
    // A device is open: a sound is playing or has only just ended.
    bool busy() const { return device_ != 0; }
    // Closes the device a moment after its queue ran dry, so a quiet game keeps no sound stream
    // (and no audio thread waking the machine) open. Called from the frame loop.
    void settle();
    // Milliseconds until settle() has something to do: the queue has played out, or the device's
    // own buffers after it; -1 with no device open.
    int settleDueMs() const;

  private:
    bool openDevice(int sampleRate);
    void closeDevice();
    void unavailable(const std::string& why);
    svc::Log& log_;
    bool started_ = false, subsystem_ = false, saidUnavailable_ = false;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    int periodMs_ = 0; // how much the device takes from the queue at a time
    Uint64 drainedAt_ = 0;
};

// Web links only, through the system's browser (SdlLinks.cpp).
class Links : public svc::Links {
  public:
    explicit Links(svc::Log& log) : log_(log) {}
    svc::Status open(std::string_view url) override;

  private:
    svc::Log& log_;
};
// An absolute http or https address with a host and no blanks or control characters.
bool isWebAddress(std::string_view url);

// Clipboard plus the picture in the default viewer (SdlShare.cpp).
class Share : public svc::ShareSheet {
  public:
    explicit Share(svc::Log& log) : log_(log) {}
    svc::Status show(const svc::ShareRequest& request) override;

  private:
    svc::Log& log_;
};
// file:// address of an absolute path, percent-encoding everything but unreserved bytes and '/'.
std::string fileUrl(std::string_view absolutePath);

// Save and cache folders (SdlFiles.cpp).
class Paths : public svc::Paths {
  public:
    // An empty dataDir picks SDL's per-user folder.
    Paths(svc::Log& log, std::string dataDir);
    std::string dataDir() override { return data_; }
    std::string cacheDir() override { return cache_; }

  private:
    std::string data_, cache_;
};
// The XDG cache base: $XDG_CACHE_HOME when absolute, else $HOME/.cache; empty when neither is usable.
std::string xdgCacheBase(const char* xdgCacheHome, const char* home);

// The whole back end: owns the window, the engine and the services; runs the frame loop (SdlBackend.cpp).
class Backend : public svc::Log, public svc::Application, public eng::EngineObserver {
  public:
    struct Options {
        int width = 0, height = 0; // window points; 0: portrait default fitted to the display
        std::string dataDir;       // empty: SDL's per-user folder
        std::string logFile;       // every log line is also appended here
        bool trace = false;        // log the back end's own state changes (text input, pause, screens)
        bool stats = false;        // print presented frame counts at exit; log each wake-up of the loop
        bool exitAfterFirstFrame = false;
        double launchedAt = -1; // seconds on the realtime clock when the launcher started us
    };
    explicit Backend(const Options& options);
    ~Backend() override;
    // False (with the reason logged) when SDL video or the window could not start.
    bool ok() const { return ok_; }
    eng::Engine& engine() { return engine_; }
    // Runs frames until quit; returns the process exit status.
    int run();

    void write(std::string_view line) override;
    void quit() override { quit_ = true; }
    void screenLoaded(const std::string& name) override;

  private:
    void syncGeometry();
    void syncTextInput();
    void firstFramePresented();
    // One line a loop wake-up (stats, to the log file only): what ended the wait, how often the thread
    // slept inside the wait and in the pump, frame and present after it, and whether it presented.
    void logWake(const char* why, long sleptWaiting, long sleptAfter, bool presented);

    Options options_;
    std::ofstream logOut_;
    bool ok_ = false;
    bool quit_ = false;
    bool videoUp_ = false;
    Window window_;
    EventPump events_;
    svc::PortableRandom random_;
    Audio audio_;
    Links links_;
    Share share_;
    std::optional<Paths> paths_;
    // Other scripts and emoji in names, from the user's fonts through fontconfig.
    fonts::ShapedTextFallback textFallback_{std::make_unique<fonts::FontconfigFonts>()};
    gfx::ScopedTextFallback textFallbackScope_{&textFallback_};
    eng::Engine engine_;
    bool paused_ = false;
    long presented_ = 0, presentedAtFirstIdle_ = -1;
    eng::PngPictures pictures_;
    std::optional<svc::ScopedServices> services_; // last: gone first
};

} // namespace sdl
