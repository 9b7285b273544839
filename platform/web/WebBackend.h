// Web back end: the game as WebAssembly in a phone's browser, one file per concern.
//   present   WebPresent.cpp    canvas sized to CSS px x devicePixelRatio, dirty rectangle by 2D or WebGL
//   input     WebInput.cpp      touch and mouse in framebuffer pixels; taps finish inside the gesture
//   text      WebTextInput.cpp  a real <input> raised over the focused name field
//   audio     WebAudio.cpp      WebAudio unlocked by the first tap; navigator.vibrate; reduced motion
//   files     WebFiles.cpp      saves mirrored into localStorage at each rename (see there why)
//   share     WebShare.cpp      PNG by the browser's encoder; Web Share API, else download + copy
//   links     WebLinks.cpp      window.open in a new tab
//   lifecycle WebLifecycle.cpp  clock paused while hidden, screen wake lock when asked, cannot quit
//   tests     WebTestHooks.cpp  window.brindel: where controls are, what labels read
// Limits: a page cannot close itself (quit goes back to the home screen); no threads.
// The back end knows nothing of the game: apps/WebMain.cpp starts it, then the game, then runs it.
#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/MemoryFileSystem.h"
#include "platform/engine/Engine.h"
#include "platform/services/PortableRandom.h"
#include "platform/services/Services.h"
#include "platform/web/WebTextFallback.h"

namespace web {

// The save store's file calls on files in memory, with every file that lands in the data directory
// copied into localStorage in the same call (WebFiles.cpp).
// The page's own address without query or fragment.
std::string pageAddress();
// The fragment of the page's address (after "#", as the browser gives it), taken off the address bar.
std::string takePageFragment();

class MirroredFileSystem : public base::FileSystem {
  public:
    explicit MirroredFileSystem(std::string dataDir);
    // Makes the directories and copies the mirrored files back into the data directory; false when
    // localStorage is unusable.
    bool restore(const std::string& cacheDir);
    // A file localStorage gave back (called from the page's script during restore()).
    void restored(const std::string& name, std::string bytes);
    base::Result<std::string> readFile(const std::string& path) override;
    base::Result<int> openForWrite(const std::string& path) override;
    base::Result<size_t> write(int file, std::string_view data) override;
    base::Status sync(int file) override;
    base::Status close(int file) override;
    base::Status rename(const std::string& from, const std::string& to) override;
    base::Status makeDirectory(const std::string& path) override;
    base::Status syncDirectory(const std::string& path) override;
    base::Status remove(const std::string& path) override;

  private:
    // The localStorage key of a path in the data directory, empty for any other path.
    std::string keyOf(const std::string& path) const;
    std::string dir_;
    bool usable_ = false;
    base::MemoryFileSystem memory_;
};

class Backend : public svc::Log,
                public svc::Audio,
                public svc::Haptics,
                public svc::Preferences,
                public svc::Links,
                public svc::ShareSheet,
                public svc::Application,
                public svc::Paths,
                public svc::Pictures,
                public svc::KeepAwake {
  public:
    Backend();
    ~Backend() override;
    static Backend& current();

    eng::Engine& engine() { return engine_; }
    // Restores the saves, registers the browser's events and sizes the canvas; then the game loads its
    // first screen and run() draws it and hands over to the browser's events.
    void start();
    void run();

    // The frame: engine frame, blit of the redrawn rectangle, the name input kept over its field,
    // then another animation frame only while something moves, or a timer when only a wake is due.
    void runFrame();
    void requestFrame();
    void animationFrame();
    // No frame asked for, no wake timer set and no frame running: the loop sleeps until the next event.
    bool asleep() const { return !scheduled_ && !wakeTimer_ && !inFrame_; }

    // Present (WebPresent.cpp): measures the canvas now and on every change of size or pixel ratio.
    void installPresent();
    void resized(int pixelWidth, int pixelHeight, double cssWidth, double cssHeight);
    void blit(const gfx::IRect& r);
    void blitAll();
    // Framebuffer pixels per CSS pixel, both axes (the canvas may be rounded to whole pixels).
    double pixelsPerCssX() const { return cssW_ > 0 ? pw_ / cssW_ : 1; }
    double pixelsPerCssY() const { return cssH_ > 0 ? ph_ / cssH_ : 1; }

    // Input (WebInput.cpp, WebTextInput.cpp).
    void installInput();
    void installTextInput();
    void syncTextInput();
    // From the page's <input>: its whole value, Return, and the end of editing without Return.
    std::string textChanged(const std::string& value);
    void textReturn(const std::string& value);
    void textBlurred();

    // Audio (WebAudio.cpp): the context is made or resumed inside a tap.
    void unlockAudio();

    // Lifecycle (WebLifecycle.cpp).
    void installLifecycle();
    // window.brindel for browser tests and the web benchmark (WebTestHooks.cpp).
    void installTestHooks();
    // The draw from here on: `seed`'s sequence, after `values` (the benchmark plays native's states).
    void scriptRandom(uint32_t seed, std::vector<int> values) {
        random_.reseed(seed);
        random_.script(std::move(values));
    }
    // Keeps the rectangle a frame redrew, for the benchmark's replays.
    void noteRedraw(const gfx::IRect& r);
    void visibilityChanged(bool hidden);

    // Services.
    void write(std::string_view line) override;
    svc::Status play(const svc::Sound& sound) override;
    svc::Status vibrate(int milliseconds) override;
    bool reducedMotion() override;
    svc::Status open(std::string_view url) override;
    svc::Status show(const svc::ShareRequest& request) override;
    void quit() override;
    bool canQuit() const override { return false; }
    svc::Status keepAwake(bool on) override;
    std::string dataDir() override { return "/brindel/data"; }
    std::string cacheDir() override { return "/brindel/cache"; }
    svc::Status writeFrame(const std::string& path, const gfx::Framebuffer& frame) override;

  private:
    svc::SeededRandom random_{svc::PortableRandom::systemSeed()};
    CanvasTextFallback textFallback_;
    gfx::ScopedTextFallback textFallbackScope_{&textFallback_};
    eng::Engine engine_;
    MirroredFileSystem files_;
    bool scheduled_ = false;
    long scheduledId_ = 0;
    bool inFrame_ = false;
    bool idle_ = true;
    // A timer stands in for animation frames while only a wake is due.
    long wakeTimer_ = 0;
    int pw_ = 0, ph_ = 0;
    double cssW_ = 0, cssH_ = 0;
    bool inputShown_ = false;
    gfx::IRect inputRect_{};
    std::string inputValue_; // what the raised input holds, as far as the game knows
    bool firstFramePresented_ = false;
    std::optional<svc::ScopedServices> services_; // last: gone first
};

} // namespace web
