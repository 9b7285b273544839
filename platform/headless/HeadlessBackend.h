// Headless back end: no window, no sound card. Records every platform effect, keeps the
// framebuffer for tests, uses a fixed time step that the caller chooses.
// Limits: no share sheet and no browser; requests are recorded, not shown. Text the game's font lacks
// is drawn with pinned Debian fonts (see platform/fonts/FontSource.h); a missing file leaves boxes.
#pragma once
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DesignSize.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PngPictures.h"
#include "platform/fonts/ShapedTextFallback.h"
#include "platform/services/PortableRandom.h"
#include "platform/services/Services.h"

namespace headless {

using SeededRandom = svc::SeededRandom;

class Backend : public svc::Log,
                public svc::Audio,
                public svc::Haptics,
                public svc::Preferences,
                public svc::Links,
                public svc::ShareSheet,
                public svc::Application,
                public svc::Paths,
                public eng::EngineObserver {
  public:
    struct Options {
        uint32_t seed = 1;
        std::string saveDir = ".";
        std::string cacheDir; // defaults to saveDir
        std::string logFile;
        std::string effectsFile;
        bool echoLog = false;
        bool keepRecords = true; // long runs turn this off so memory stays flat
        int width = int(base::kDesignWidth), height = int(base::kDesignHeight);
        bool canVibrate = true;     // a phone; off: a device with no vibrator
        bool reducedMotion = false; // the player's system asks for less motion
        bool canQuit = true;        // off: a platform that cannot quit, such as a browser page
    };
    explicit Backend(const Options& options);
    ~Backend() override;

    eng::Engine& engine() { return engine_; }
    SeededRandom& random() { return random_; }
    void frame(float dt = 1.f / 60) {
        engine_.frame(dt);
        if (afterFrame) afterFrame();
    }
    // Runs after every frame: tests look at the finished picture between frames.
    std::function<void()> afterFrame;

    // What was recorded.
    const std::vector<std::string>& logLines() const { return log_; }
    const std::vector<std::string>& effects() const { return effects_; }
    const std::vector<svc::ShareRequest>& shares() const { return shares_; }
    bool quitRequested() const { return quit_; }

    void write(std::string_view line) override;
    svc::Status play(const svc::Sound& sound) override;
    svc::Status vibrate(int milliseconds) override;
    bool reducedMotion() override { return options_.reducedMotion; }
    // The device the game runs on, changed by tests between frames.
    void setDevice(bool canVibrate, bool reducedMotion) {
        options_.canVibrate = canVibrate;
        options_.reducedMotion = reducedMotion;
    }
    svc::Status open(std::string_view url) override;
    svc::Status show(const svc::ShareRequest& request) override;
    void quit() override;
    bool canQuit() const override { return options_.canQuit; }
    std::string dataDir() override { return options_.saveDir; }
    std::string cacheDir() override {
        return options_.cacheDir.empty() ? options_.saveDir : options_.cacheDir;
    }
    void screenLoaded(const std::string& name) override;

  private:
    void effect(const std::string& line);
    Options options_;
    SeededRandom random_;
    // Pinned fonts: the same pictures on every machine.
    fonts::ShapedTextFallback textFallback_{std::make_unique<fonts::PinnedFonts>()};
    gfx::ScopedTextFallback textFallbackScope_{&textFallback_};
    eng::Engine engine_;
    std::ofstream logOut_, effectsOut_;
    std::vector<std::string> log_, effects_;
    std::vector<svc::ShareRequest> shares_;
    bool quit_ = false;
    eng::PngPictures pictures_;
    std::optional<svc::ScopedServices> services_; // last: gone first
};

} // namespace headless
