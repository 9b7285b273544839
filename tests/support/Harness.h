// In-process game on the headless back end, with a fresh save directory per test.
#pragma once
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/runner/ScriptRunner.h"
#include "scenes/Scenes.h"

namespace testing_support {

std::string freshDir(const std::string& tag);
// Runs the headless program on a script with a save directory; returns its exit status (output on failure).
int runProgram(const std::string& dir, const std::string& script, const std::string& options = {});

// Every link address set to a page of example.org for the life of the object (the build sets none by
// default); what was there comes back after.
class LinkAddresses {
  public:
    LinkAddresses();
    ~LinkAddresses();
    LinkAddresses(const LinkAddresses&) = delete;
    LinkAddresses& operator=(const LinkAddresses&) = delete;

  private:
    std::vector<std::string> saved_;
    std::string page_;
};

class Game {
  public:
    explicit Game(const std::string& tag, uint32_t seed = 1, int width = 1080, int height = 2400);
    ~Game();

    // Starts on "Play" with this roster and these packs (empty packs: the authored selection).
    void play(const std::vector<std::string>& players, const std::vector<std::string>& packs = {});
    void title();

    headless::Backend& backend() { return *backend_; }
    eng::Engine& engine() { return backend_->engine(); }
    runner::ScriptRunner& run() { return *runner_; }
    // Runs script lines; fails the test with the runner's message on a non-zero status.
    void script(const std::string& text);
    std::string text(const std::string& label);
    bool shown(const std::string& element);
    template <class T> std::shared_ptr<T> object(const std::string& name) {
        return std::dynamic_pointer_cast<T>(engine().find(name));
    }
    std::vector<std::string> log() const { return backend_->logLines(); }
    const std::string& saveDir() const { return dir_; }

  private:
    std::string dir_;
    std::unique_ptr<headless::Backend> backend_;
    std::ostringstream out_, err_;
    std::unique_ptr<runner::ScriptRunner> runner_;
};

} // namespace testing_support
